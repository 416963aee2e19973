#pragma once
// The user's default browser, for tests: handed an address, it loads it on a
// thread of its own, follows redirects (Google's consent page sends it to the
// loopback callback), and keeps every response byte for byte.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace glimmet::fakes {

struct BrowserVisit {
  std::string url;
  // Everything the server wrote before closing; empty when it closed
  // without answering.
  std::string raw_response;
  int status = 0;  // 0 when there was no status line
};

class FakeBrowser {
 public:
  FakeBrowser() = default;
  ~FakeBrowser();
  FakeBrowser(const FakeBrowser&) = delete;
  FakeBrowser& operator=(const FakeBrowser&) = delete;

  // Starts loading `url` and answers true at once, as a system opener does.
  bool open(const std::string& url);
  // Before following a redirect to another origin, ask it for /favicon.ico.
  void fetch_icon_before_redirect(bool fetch);

  // Blocks until every page it was asked to load has finished loading.
  void wait_until_idle();
  std::vector<BrowserVisit> visits() const;

 private:
  void load(std::string url);

  mutable std::mutex mutex_;
  bool fetch_icon_ = false;
  std::vector<BrowserVisit> visits_;
  std::vector<std::thread> loads_;
};

// One GET over a fresh connection, read until the server closes it.
BrowserVisit http_get(const std::string& url);

}  // namespace glimmet::fakes
