/*
 * Turns the raw bytes of a browser request into one CallbackOutcome without touching the socket.
 * read_callback_request takes the target from the request line, splits off the query, decodes its
 * parameters and then tests them in a fixed order: state, error, code. Form decoding ends with a
 * UTF-8 repair, so the names and values it compares and passes on are valid UTF-8.
 */
#include "auth/callback_request.hpp"

#include "core/net/url.hpp"
#include "core/text.hpp"

namespace glimmet::host::auth {

namespace {

constexpr std::size_t kErrorNameChars = 100;
constexpr std::size_t kErrorDescriptionChars = 500;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence at the front of `text`, or 0.
std::size_t utf8_sequence(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The bounds test makes a sequence cut off at the end of the text invalid instead of reading
  // past it.
  auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // Leads C0 and C1 are left out because they could only encode ASCII in two bytes.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;
    // F4 followed by 90 or more would lie beyond U+10FFFF, the last code point.
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

std::string valid_utf8(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    auto length = utf8_sequence(bytes);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a good character after a broken lead survives: C3 41 becomes
      // U+FFFD and then "A".
      length = 1;
    } else {
      out.append(bytes.substr(0, length));
    }
    bytes.remove_prefix(length);
  }
  return out;
}

// '+' is a blank; a '%' without two hex digits stays as it is.
std::string form_decode(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      bytes += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, a slash. The extra step of 2 passes the digits, and the
      // loop's own step passes the percent sign.
      bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  // UTF-8 is checked only now because one character can span several escapes, as in "%C3%A9".
  return valid_utf8(bytes);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

}  // namespace

// "GET /?code=a&state=b HTTP/1.1" gives "/?code=a&state=b".
std::string request_target(std::string_view received) {
  auto line = received.substr(0, received.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.size() < 4 || !line.starts_with("GET ")) return {};
  auto rest = line.substr(4);
  std::size_t start = 0;
  while (start < rest.size() && is_blank(rest[start])) ++start;
  std::size_t end = start;
  while (end < rest.size() && !is_blank(rest[end])) ++end;
  return std::string(rest.substr(start, end - start));
}

std::map<std::string, std::string> query_parameters(std::string_view query) {
  std::map<std::string, std::string> parameters;
  while (!query.empty()) {
    auto amp = query.find('&');
    auto pair = query.substr(0, amp);
    if (!pair.empty()) {
      // The split is at the first "=" and comes before decoding, so "a=x=y" gives "x=y" and an
      // escaped "%26" stays inside its value. A name without "=" maps to an empty value.
      auto eq = pair.find('=');
      auto value = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
      parameters[form_decode(pair.substr(0, eq))] = form_decode(value);
    }
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
  }
  return parameters;
}

CallbackOutcome read_callback_request(std::string_view received, std::string_view expected_state) {
  auto target = request_target(received);
  if (target == "/favicon.ico") return {CallbackKind::favicon};
  // A request that is not a GET has an empty target here and therefore no query, so it cannot get
  // past the state test.
  auto address = net::parse_url("http://127.0.0.1" + target);
  if (!address) return {CallbackKind::invalid_address};

  const auto& path_and_query = address->target;
  auto question = path_and_query.find('?');
  auto parameters = query_parameters(question == std::string::npos
                                         ? std::string_view{}
                                         : std::string_view(path_and_query).substr(question + 1));
  auto state = parameters.find("state");
  if (state == parameters.end() || state->second != expected_state)
    return {CallbackKind::invalid_state};
  // An error wins over a code in the same query.
  if (auto error = parameters.find("error"); error != parameters.end()) {
    CallbackOutcome outcome{CallbackKind::oauth_error};
    outcome.oauth_error = core::sanitize_text(error->second, kErrorNameChars);
    if (auto description = parameters.find("error_description"); description != parameters.end())
      outcome.oauth_error_description =
          core::sanitize_text(description->second, kErrorDescriptionChars);
    return outcome;
  }
  auto code = parameters.find("code");
  if (code == parameters.end()) return {CallbackKind::missing_code};
  return {CallbackKind::code, code->second};
}

}  // namespace glimmet::host::auth
