// libFuzzer target: the request-body parser (JSON and form bodies), the
// checks that stand in for it before the identity check, the upload member
// left in a body's text, and the base64 decoders, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base64.hpp"
#include "server/frame/api_error.hpp"
#include "server/frame/body_parser.hpp"
#include "server/frame/json_check.hpp"
#include "server/frame/large_field.hpp"
#include "server/media/base64_field.hpp"

namespace {

using glimmet::server::ApiError;
using nlohmann::json;

// The kind of refusal, without the position it names.
std::string kind_of(const std::string& message) {
  return message.substr(0, message.find(" at position"));
}

// check_body() must refuse exactly what parse_body() refuses, the same way.
void check_matches_parse(const char* type, std::string_view input) {
  std::optional<std::string> parse_error, check_error;
  std::optional<json> body;
  try {
    body = glimmet::server::parse_body(type, input);
    (void)body->dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (const ApiError& e) {
    parse_error = kind_of(e.what());
  }
  std::optional<glimmet::server::TextRange> range;
  try {
    range = glimmet::server::check_body(type, input, "f").member;
  } catch (const ApiError& e) {
    check_error = kind_of(e.what());
  }
  if (parse_error != check_error) __builtin_trap();
  if (!body || !body->is_object() || std::string_view(type) != "application/json") return;

  // The upload member, found in the text as parsing reads it.
  const auto member = body->find("f");
  const bool is_string = member != body->end() && member->is_string();
  if (range.has_value() != is_string) __builtin_trap();
  if (!range) return;
  const auto escaped = input.substr(range->begin, range->end - range->begin);
  const auto& value = member->get_ref<const std::string&>();
  if (glimmet::server::json_string_length(escaped) != value.size()) __builtin_trap();
  if (glimmet::server::decode_base64_json(escaped) != glimmet::core::base64_decode_lenient(value))
    __builtin_trap();
  auto rest = *body;
  rest["f"] = "";
  if (json::parse(glimmet::server::without_range(input, *range)) != rest) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const auto* type :
       {"application/json", "application/x-www-form-urlencoded; charset=utf-8"}) {
    check_matches_parse(type, input);
  }
  // Decoding is strict and exact: whatever decodes must come back the same way.
  if (const auto bytes = glimmet::core::base64_decode(input)) {
    const auto again = glimmet::core::base64_decode(glimmet::core::base64_encode(*bytes));
    if (!again || *again != *bytes) __builtin_trap();
  }
  return 0;
}
