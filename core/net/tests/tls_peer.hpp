#pragma once
// A TLS peer on the loopback for the client's tests: a certificate for
// 127.0.0.1 made at start (its PEM file is the client's extra trust anchor),
// "ok" answered to every request, connections kept open, and a count of its
// handshakes and of those that resumed an earlier session.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace glimmet::net::testing {

class TlsPeer {
 public:
  TlsPeer();
  ~TlsPeer();
  TlsPeer(const TlsPeer&) = delete;
  TlsPeer& operator=(const TlsPeer&) = delete;

  std::string base_url() const;
  const std::filesystem::path& ca_file() const { return ca_file_; }
  int handshakes() const { return handshakes_; }
  int resumed() const { return resumed_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::filesystem::path ca_file_;
  std::atomic<int> handshakes_{0};
  std::atomic<int> resumed_{0};
  std::thread thread_;
};

}  // namespace glimmet::net::testing
