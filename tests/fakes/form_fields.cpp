/*
 * Cuts form text into a map of decoded names and values; the single-field readers build that whole
 * map again on each call, so code that needs several fields should keep the map.
 */
#include "tests/fakes/form_fields.hpp"

#include "core/net/url.hpp"

namespace glimmet::fakes {

std::map<std::string, std::string> parse_form(std::string_view text) {
  std::map<std::string, std::string> fields;
  while (!text.empty()) {
    const auto amp = text.find('&');
    const auto pair = text.substr(0, amp);
    const auto eq = pair.find('=');
    // "a=1&b&c=x+y" gives a as "1", b as "" and c as "x y": without "=" the whole pair is the
    // name. Splitting comes before decoding, so an encoded "&" or "=" stays inside its value.
    auto name = net::url_decode(pair.substr(0, eq), true);
    auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                              : net::url_decode(pair.substr(eq + 1), true);
    if (name && value) fields[*name] = *value;
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
  }
  return fields;
}

std::map<std::string, std::string> query_of(std::string_view target) {
  const auto question = target.find('?');
  return question == std::string_view::npos ? std::map<std::string, std::string>{}
                                            : parse_form(target.substr(question + 1));
}

namespace {

// An absent field and an empty one look the same to the caller; use the map to tell them apart.
std::string field(const std::map<std::string, std::string>& fields, std::string_view name) {
  const auto it = fields.find(std::string(name));
  return it == fields.end() ? std::string() : it->second;
}

}  // namespace

std::string form_value(std::string_view text, std::string_view name) {
  return field(parse_form(text), name);
}

std::string query_value(std::string_view target, std::string_view name) {
  return field(query_of(target), name);
}

}  // namespace glimmet::fakes
