#include "server/frame/body_parser.hpp"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "core/net/url.hpp"
#include "server/frame/api_error.hpp"
#include "server/frame/json_check.hpp"

namespace glimmet::server {
namespace {

// Fields past this count are dropped without an error.
constexpr std::size_t kMaxFormFields = 1000;
constexpr std::size_t kMaxFormDepth = 5;
constexpr long kMaxArrayIndex = 20;  // larger indexes make object keys, not huge arrays

// Ignores case and parameters, so "Application/JSON; charset=utf-8" matches. The sizes are
// compared first because strncasecmp looks at no more than type.size() characters.
bool media_type_is(std::string_view content_type, std::string_view expected) {
  auto type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
  return type.size() == expected.size() &&
         strncasecmp(type.data(), expected.data(), type.size()) == 0;
}

std::optional<long> array_index(std::string_view segment) {
  if (segment.empty()) return std::nullopt;
  long index = 0;
  const auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
  // The whole segment must be a number from 0 to 20: "20" is an index, while "2x", "-1" and "21"
  // stay keys.
  if (ec != std::errc{} || end != segment.data() + segment.size() || index < 0 ||
      index > kMaxArrayIndex)
    return std::nullopt;
  return index;
}

// "a[b][c]" -> {"a", "b", "c"}; brackets past the depth limit stay one literal key.
std::vector<std::string> split_key(const std::string& key) {
  const auto open = key.find('[');
  if (open == std::string::npos || open == 0) return {key};
  std::vector<std::string> segments{key.substr(0, open)};
  std::size_t at = open;
  // The base name counts as a segment, so up to five brackets are split. An unclosed one ends the
  // loop and the rest becomes a literal segment: "a[b" gives {"a", "[b"}.
  while (at < key.size() && key[at] == '[' && segments.size() <= kMaxFormDepth) {
    const auto close = key.find(']', at);
    if (close == std::string::npos) break;
    segments.push_back(key.substr(at + 1, close - at - 1));
    at = close + 1;
  }
  if (at < key.size()) segments.push_back(key.substr(at));
  return segments;
}

// Repeated keys collect in an array: "a=1&a=2" gives {"a": ["1", "2"]}.
void add_value(nlohmann::json& slot, nlohmann::json value) {
  if (slot.is_null()) {
    slot = std::move(value);
  } else if (slot.is_array()) {
    slot.push_back(std::move(value));
  } else {
    slot = nlohmann::json::array({std::move(slot), std::move(value)});
  }
}

void array_to_object(nlohmann::json& node) {
  nlohmann::json object = nlohmann::json::object();
  for (std::size_t i = 0; i < node.size(); ++i) object[std::to_string(i)] = std::move(node[i]);
  node = std::move(object);
}

// Follows the segments from at, creating containers as needed, and stores the value at the end.
// The first segment to reach a null node decides whether it becomes an array or an object. For
// "a[]=x&a[k]=y" the node under "a" is ["x"], then {"0": "x", "k": "y"}.
void assign(nlohmann::json& node, const std::vector<std::string>& segments, std::size_t at,
            nlohmann::json value) {
  if (at == segments.size()) {
    add_value(node, std::move(value));
    return;
  }
  const auto& segment = segments[at];
  const auto index = array_index(segment);
  const bool pushes = segment.empty();
  if (node.is_null()) node = (pushes || index) ? nlohmann::json::array() : nlohmann::json::object();
  // A scalar met on the way is kept as element 0: "a=1&a[b]=2" ends as {"0": "1", "b": "2"} under
  // "a".
  if (!node.is_object() && !node.is_array()) node = nlohmann::json::array({node});

  if (node.is_array() && !pushes && !index) array_to_object(node);
  if (node.is_array()) {
    // Sparse indexes are compacted, so "a[5]=x" alone gives ["x"].
    if (pushes || !index || static_cast<std::size_t>(*index) >= node.size()) {
      node.push_back(nullptr);
      assign(node.back(), segments, at + 1, std::move(value));
    } else {
      assign(node[static_cast<std::size_t>(*index)], segments, at + 1, std::move(value));
    }
    return;
  }
  if (pushes) {
    // "a[]" on an existing object: append under the next free numeric key.
    assign(node[std::to_string(node.size())], segments, at + 1, std::move(value));
    return;
  }
  assign(node[segment], segments, at + 1, std::move(value));
}

// Deep nesting is legal JSON but costs stack in every later recursive walk of
// the document; no caller sends more than a few levels.
bool nested_too_deep(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skipping the escaped character keeps an escaped quote from ending the string early.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

[[noreturn]] void throw_syntax_error(const nlohmann::json::exception& e) {
  if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&e)) {
    throw ApiError(400, "SyntaxError",
                   "Unexpected token in JSON at position " +
                       std::to_string(parse->byte > 0 ? parse->byte - 1 : 0));
  }
  // A number beyond double range ("2e308") is malformed input, not a server fault.
  throw ApiError(400, "SyntaxError", "Invalid JSON: number out of range");
}

// The checks every JSON body gets before it is parsed.
void check_json_start(std::string_view body) {
  const auto first =
      std::find_if(body.begin(), body.end(), [](unsigned char c) { return !std::isspace(c); });
  if (*first != '{' && *first != '[')
    throw ApiError(400, "SyntaxError",
                   "Unexpected token in JSON at position " + std::to_string(first - body.begin()));
  if (nested_too_deep(body, 256)) throw ApiError(400, "SyntaxError", "JSON nested too deeply");
}

bool is_blank(std::string_view body) {
  return std::all_of(body.begin(), body.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

nlohmann::json parse_form(std::string_view body) {
  nlohmann::json result = nlohmann::json::object();
  std::size_t fields = 0;
  while (!body.empty() && fields < kMaxFormFields) {
    const auto amp = body.find('&');
    const auto pair = body.substr(0, amp);
    // npos + 1 would wrap to 0 and repeat the same body for ever, so the last pair is handled
    // apart.
    body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
    if (pair.empty()) continue;
    ++fields;
    const auto eq = pair.find('=');
    auto key = net::url_decode(pair.substr(0, eq), true);
    auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                              : net::url_decode(pair.substr(eq + 1), true);
    // A malformed escape keeps the text as it came, like a lenient decoder.
    if (!key) key = std::string(pair.substr(0, eq));
    // Only text after a '=' can fail to decode, so eq is a real position here.
    if (!value) value = std::string(pair.substr(eq + 1));
    if (key->empty()) continue;
    const auto segments = split_key(*key);
    assign(result[segments.front()], segments, 1, std::move(*value));
  }
  return result;
}

nlohmann::json parse_body(std::string_view content_type, std::string_view body) {
  if (media_type_is(content_type, "application/x-www-form-urlencoded")) return parse_form(body);
  if (!media_type_is(content_type, "application/json")) return nlohmann::json::object();
  if (is_blank(body)) return nlohmann::json::object();
  check_json_start(body);
  try {
    return nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    throw_syntax_error(e);
  }
}

BodyCheck check_body(std::string_view content_type, std::string_view body,
                     std::string_view member_name) {
  // Form fields are capped in number; their text is at most the body's.
  if (media_type_is(content_type, "application/x-www-form-urlencoded"))
    return {body.size() + kMaxFormFields * 96, std::nullopt};
  if (!media_type_is(content_type, "application/json") || is_blank(body)) return {};
  check_json_start(body);
  const auto checked = check_json(body, member_name);
  if (checked.number_out_of_range)
    throw ApiError(400, "SyntaxError", "Invalid JSON: number out of range");
  if (!checked.ok)
    throw ApiError(400, "SyntaxError",
                   "Unexpected token in JSON at position " + std::to_string(checked.error_at));
  return {checked.estimate, checked.member};
}

}  // namespace glimmet::server
