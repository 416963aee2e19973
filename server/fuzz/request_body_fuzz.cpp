// libFuzzer target: the request-body parser (JSON and form bodies) and the
// base64 decoder the document endpoints use, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base64.hpp"
#include "server/frame/api_error.hpp"
#include "server/frame/body_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const auto* type :
       {"application/json", "application/x-www-form-urlencoded; charset=utf-8"}) {
    try {
      const auto body = glimmet::server::parse_body(type, input);
      (void)body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const glimmet::server::ApiError&) {
      // A refused body is an answer, not a fault.
    }
  }
  // Decoding is strict and exact: whatever decodes must come back the same way.
  if (const auto bytes = glimmet::core::base64_decode(input)) {
    const auto again = glimmet::core::base64_decode(glimmet::core::base64_encode(*bytes));
    if (!again || *again != *bytes) __builtin_trap();
  }
  return 0;
}
