/*
 * Cuts the half-open range [begin, end) out of the text, joining what stands on either side.
 */
#include "server/frame/large_field.hpp"

namespace glimmet::server {
std::string without_range(std::string_view json, TextRange range) {
  std::string out;
  out.reserve(json.size() - (range.end - range.begin));
  out.append(json.substr(0, range.begin));
  out.append(json.substr(range.end));
  return out;
}

}  // namespace glimmet::server
