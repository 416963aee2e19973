#include "updates/update_address.hpp"

namespace glimmet::host::updates {

namespace {

using core::Failure;

constexpr std::string_view kLoopback = "127.0.0.1";

std::string origin_of(const net::Url& url) { return url.scheme + "://" + url.host_header(); }

// The folder part of a target ("/a/b?x" -> "/a/").
std::string folder_of(std::string_view target) {
  target = target.substr(0, target.find('?'));
  return std::string(target.substr(0, target.rfind('/') + 1));
}

}  // namespace

bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

core::Result<net::Url, std::string> update_address(std::string_view text) {
  auto url = net::parse_url(text);
  if (!url) return Failure{std::string("the address is not an http(s) address")};
  if (!url->secure() && url->host != kLoopback)
    return Failure{std::string("the address is not an https address")};
  return *url;
}

core::Result<std::string, std::string> redirect_address(const net::Url& from,
                                                        std::string_view location) {
  if (location.empty()) return Failure{std::string("a redirect named no address")};
  std::string target;
  if (location.find("://") != std::string_view::npos)
    target = std::string(location);
  else if (location.starts_with("//"))
    target = from.scheme + ":" + std::string(location);
  else if (location.starts_with("/"))
    target = origin_of(from) + std::string(location);
  else
    target = origin_of(from) + folder_of(from.target) + std::string(location);

  auto next = update_address(target);
  if (!next) return Failure{"a redirect led to a refused address: " + next.error()};
  if (from.secure() && !next->secure())
    return Failure{std::string("a redirect led from https to plain http")};
  return target;
}

}  // namespace glimmet::host::updates
