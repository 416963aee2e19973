#include "server/common/client_address.hpp"

#include <algorithm>

namespace glimmet::server {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "::ffff:10.0.0.1" (a v4 peer on a dual-stack socket) is 10.0.0.1.
std::string_view plain(std::string_view address) {
  constexpr std::string_view kMapped = "::ffff:";
  if (address.starts_with(kMapped) && address.find('.') != std::string_view::npos)
    address.remove_prefix(kMapped.size());
  return address;
}

}  // namespace

bool TrustedProxies::trusts(std::string_view address) const {
  address = plain(address);
  return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

std::string client_address(const ApiRequest& request, const TrustedProxies& proxies) {
  const std::string peer(plain(request.peer));
  if (!proxies.any_peer && !proxies.trusts(peer)) return peer;
  // Every X-Forwarded-For line, in order, as one list.
  std::vector<std::string_view> hops;
  const auto [first, last] = request.header.equal_range("X-Forwarded-For");
  for (auto field = first; field != last; ++field) {
    std::string_view list = field->value();
    while (!list.empty()) {
      const auto comma = list.find(',');
      const auto hop = trimmed(list.substr(0, comma));
      if (!hop.empty()) hops.push_back(hop);
      list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
  }
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop)
    if (!proxies.trusts(*hop)) return std::string(plain(*hop));
  // All trusted (or none given): the farthest hop known, else the peer.
  return hops.empty() ? peer : std::string(plain(hops.front()));
}

}  // namespace glimmet::server
