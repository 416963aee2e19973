#pragma once
// Checks JSON text without building anything and without copying any of it:
// a body of tens of MiB is checked in place before the caller is known. It
// accepts what nlohmann::json's strict parser accepts (RFC 8259, UTF-8,
// surrogate pairs, numbers that stay finite) and tallies what the parsed
// value would cost in memory. It can also locate one top-level string member
// (an upload's base64), which the parsed value will then leave out.

#include <cstddef>
#include <optional>
#include <string_view>

#include "server/frame/large_field.hpp"

namespace glimmet::server {

struct JsonCheck {
  bool ok = false;
  bool number_out_of_range = false;  // a number beyond double range
  std::size_t error_at = 0;          // the offending byte when not ok
  std::size_t estimate = 0;          // bytes the parsed value takes, at most
  // The escaped content of the last top-level member named as asked, when
  // its value is a string; not counted in `estimate`.
  std::optional<TextRange> member;
};

JsonCheck check_json(std::string_view text, std::string_view member_name = {});

}  // namespace glimmet::server
