/*
 * Loads each opened address on its own thread, fetching page after page while redirects lead on
 * and appending every visit to a shared list. The mutex guards that list, the icon setting and the
 * thread list, but is never held during network traffic. Call wait_until_idle before visits to see
 * complete results.
 */
#include "tests/fakes/fake_browser.hpp"

#include <strings.h>

#include "core/net/asio.hpp"
#include "core/net/url.hpp"

namespace glimmet::fakes {

namespace {

// Looks at the header block only, so text in the body cannot match, and starts after the first
// line break, which skips the status line. Without a Location header the result is "", which ends
// the redirect chain.
std::string location_of(const std::string& response) {
  auto head = std::string_view(response).substr(0, response.find("\r\n\r\n"));
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string_view::npos) {
    at += 2;
    // On the last header find gives npos; the count is then larger than what is left, and substr
    // stops at the end.
    auto line = head.substr(at, head.find("\r\n", at) - at);
    if (line.size() > 9 && strncasecmp(line.data(), "Location:", 9) == 0) {
      auto value = line.substr(9);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return std::string(value);
    }
  }
  return {};
}

std::string origin_of(const std::string& url) {
  auto parsed = net::parse_url(url);
  return parsed ? parsed->scheme + "://" + parsed->host_header() : std::string();
}

}  // namespace

BrowserVisit http_get(const std::string& url) {
  BrowserVisit visit{url, "", 0};
  auto parsed = net::parse_url(url);
  if (!parsed) return visit;
  net::asio::io_context io;
  net::tcp::socket socket(io);
  boost::system::error_code ec;
  net::tcp::resolver resolver(io);
  auto endpoints = resolver.resolve(parsed->host, parsed->port, ec);
  if (ec) return visit;
  net::asio::connect(socket, endpoints, ec);
  if (ec) return visit;
  std::string request = "GET " + parsed->target + " HTTP/1.1\r\nHost: " + parsed->host_header() +
                        "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64) FakeBrowser/1.0"
                        "\r\nAccept: text/html,*/*;q=0.8\r\nConnection: close\r\n\r\n";
  net::asio::write(socket, net::asio::buffer(request), ec);
  if (ec) return visit;
  char buffer[4096];
  // The request asks for Connection: close, so the server's close ends this loop. It shows up as
  // an error with n at 0, and the append before the check adds nothing.
  for (;;) {
    auto n = socket.read_some(net::asio::buffer(buffer), ec);
    visit.raw_response.append(buffer, n);
    if (ec) break;
  }
  // In "HTTP/1.1 302 Found" the code starts at offset 9, so 12 characters are needed before "302"
  // can be cut out.
  if (visit.raw_response.starts_with("HTTP/1.1 ") && visit.raw_response.size() >= 12)
    visit.status = std::stoi(visit.raw_response.substr(9, 3));
  return visit;
}

// Destroying a thread that is still joinable terminates the program, and the loads use this
// object's members.
FakeBrowser::~FakeBrowser() { wait_until_idle(); }

bool FakeBrowser::open(const std::string& url) {
  std::lock_guard lock(mutex_);
  loads_.emplace_back([this, url] { load(url); });
  return true;
}

void FakeBrowser::fetch_icon_before_redirect(bool fetch) {
  std::lock_guard lock(mutex_);
  fetch_icon_ = fetch;
}

void FakeBrowser::load(std::string url) {
  // Five page fetches at most, so a redirect loop ends; icon requests do not count.
  for (int hops = 0; hops < 5 && !url.empty(); ++hops) {
    auto visit = http_get(url);
    auto next = visit.status >= 300 && visit.status < 400 ? location_of(visit.raw_response) : "";
    bool fetch_icon;
    {
      std::lock_guard lock(mutex_);
      visits_.push_back(visit);
      fetch_icon = fetch_icon_;
    }
    if (!next.empty() && fetch_icon && origin_of(next) != origin_of(url)) {
      auto icon = http_get(origin_of(next) + "/favicon.ico");
      std::lock_guard lock(mutex_);
      visits_.push_back(std::move(icon));
    }
    url = next;
  }
}

void FakeBrowser::wait_until_idle() {
  for (;;) {
    std::vector<std::thread> loads;
    {
      std::lock_guard lock(mutex_);
      // Taken out under the lock but joined without it, since `load` needs the mutex to record its
      // visits. The outer loop picks up pages opened during the joins.
      loads.swap(loads_);
    }
    if (loads.empty()) return;
    for (auto& load : loads) load.join();
  }
}

std::vector<BrowserVisit> FakeBrowser::visits() const {
  std::lock_guard lock(mutex_);
  return visits_;
}

}  // namespace glimmet::fakes
