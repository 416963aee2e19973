/*
 * Runs a small HTTPS server on a background thread. The constructor makes a certificate, loads it
 * into the TLS context and writes it to a PEM file, then starts an accept loop that gives each
 * connection its own coroutine. That coroutine counts the handshake and answers requests until one
 * asks to close or an error ends it. The coroutines share one thread; the counters are atomic
 * because callers read them from another.
 */
#include "core/net/tests/tls_peer.hpp"

#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <boost/asio/ssl.hpp>
#include <cstdio>
#include <stdexcept>

#include "core/net/asio.hpp"

namespace glimmet::net::testing {
namespace ssl = boost::asio::ssl;

namespace {

// Issuer and subject are both `cert`, since it signs itself. X509_add_ext stores a copy, so the
// local extension is still ours to free.
void add_extension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A self-signed P-256 certificate for IP 127.0.0.1, valid for an hour.
void make_identity(ssl::context& tls, const std::filesystem::path& pem) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The field counts from zero: 2 means X.509 version 3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  add_extension(cert, NID_subject_alt_name, "IP:127.0.0.1");
  add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
  // The signature covers the fields and extensions, so it comes after all of them are set.
  X509_sign(cert, key, EVP_sha256());
  // The context takes its own references, so the certificate and key can be freed below.
  SSL_CTX_use_certificate(tls.native_handle(), cert);
  SSL_CTX_use_PrivateKey(tls.native_handle(), key);
  FILE* out = std::fopen(pem.c_str(), "w");
  PEM_write_X509(out, cert);
  std::fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
}

}  // namespace

struct TlsPeer::Impl {
  asio::io_context io{1};
  ssl::context tls{ssl::context::tls_server};
  // Port 0 lets the system choose a free port; base_url() reads it back from the acceptor.
  tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
};

TlsPeer::TlsPeer()
    : impl_(std::make_unique<Impl>()),
      ca_file_(std::filesystem::temp_directory_path() /
               ("glimmet-tls-peer-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pem")) {
  make_identity(impl_->tls, ca_file_);
  auto serve = [this](tcp::socket socket) -> awaitable<void> {
    ssl::stream<tcp::socket> stream(std::move(socket), impl_->tls);
    boost::system::error_code ec;
    co_await stream.async_handshake(ssl::stream_base::server,
                                    asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    ++handshakes_;
    if (SSL_session_reused(stream.native_handle())) ++resumed_;
    // Lives outside the loop because a read may take in bytes of the following request, which the
    // next round needs.
    beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> request;
      co_await http::async_read(stream, buffer, request,
                                asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      http::response<http::string_body> response{http::status::ok, 11};
      response.body() = "ok";
      response.prepare_payload();
      response.keep_alive(request.keep_alive());
      co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
      if (ec || !request.keep_alive()) co_return;
    }
  };
  // The accept coroutine keeps its own copy of `serve`: connection coroutines use the `this`
  // captured in that lambda, long after the constructor has returned.
  asio::co_spawn(
      impl_->io,
      [this, serve]() -> awaitable<void> {
        for (;;) {
          auto socket = co_await impl_->acceptor.async_accept(asio::use_awaitable);
          asio::co_spawn(impl_->io, serve(std::move(socket)), asio::detached);
        }
      },
      asio::detached);
  // Started once the accept loop is queued, as run() returns immediately when it has no work.
  thread_ = std::thread([this] { impl_->io.run(); });
}

TlsPeer::~TlsPeer() {
  // The accept loop has no end of its own, so join() would wait forever without this stop.
  impl_->io.stop();
  thread_.join();
  std::error_code ec;
  std::filesystem::remove(ca_file_, ec);
}

std::string TlsPeer::base_url() const {
  return "https://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port());
}

}  // namespace glimmet::net::testing
