/*
 * Reads a settings file line by line and puts its assignments into the process environment. Each
 * line goes through parse_line, which checks the key and passes the value to one of three readers,
 * chosen by its first non-blank character. A reader or check that fails yields nullopt, and the
 * loader then goes on to the next line. Since the environment is consulted before each assignment,
 * the first definition of a key within the file also beats later ones.
 */
#include "core/dotenv.hpp"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace glimmet::core {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Accepts ASCII letters, digits and underscores, with no digit in front. The ranges are spelled
// out, so the locale has no influence.
bool is_valid_key(std::string_view key) {
  const auto letter = [](char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  if (key.empty() || !letter(key.front())) return false;
  for (const char c : key) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// After a closing quote only blanks or a comment may follow.
bool only_comment_left(std::string_view rest) {
  rest = trim_blanks(rest);
  return rest.empty() || rest.front() == '#';
}

std::optional<std::string> single_quoted(std::string_view raw) {
  // The search starts at 1 to step over the opening quote. For 'ab' the closing quote is at 3, and
  // the value is the two characters between them.
  const auto close = raw.find('\'', 1);
  if (close == std::string_view::npos || !only_comment_left(raw.substr(close + 1))) {
    return std::nullopt;
  }
  return std::string(raw.substr(1, close - 1));
}

// Scans from behind the opening quote, consuming each escape as a pair, so \" does not end the
// value. Text other than a comment after the closing quote rejects the line.
std::optional<std::string> double_quoted(std::string_view raw) {
  std::string value;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') {
      if (!only_comment_left(raw.substr(i + 1))) return std::nullopt;
      return value;
    }
    // A backslash at the very end has no partner to read. It is taken literally, and the loop then
    // ends without a closing quote.
    if (c != '\\' || i + 1 == raw.size()) {
      value += c;
      continue;
    }
    switch (const char next = raw[++i]) {
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 't':
        value += '\t';
        break;
      case '"':
      case '\\':
        value += next;
        break;
      default:  // unknown escapes stay as written
        value += '\\';
        value += next;
    }
  }
  return std::nullopt;  // no closing quote
}

// The scan starts at the second character because the test looks one back. As a result "KEY=#x"
// has the value "#x".
std::string unquoted(std::string_view raw) {
  // A '#' starts a comment only after a blank, so "a#b" stays whole.
  for (std::size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] == '#' && is_blank(raw[i - 1])) {
      raw = raw.substr(0, i);
      break;
    }
  }
  return std::string(trim_blanks(raw));
}

struct Assignment {
  std::string key;
  std::string value;
};

std::optional<Assignment> parse_line(std::string_view line) {
  // Lines are split at '\n' in binary mode, so a file with CRLF endings leaves a '\r' here.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = trim_blanks(line);
  if (line.empty() || line.front() == '#') return std::nullopt;
  // The blank is required, so keys such as "exported" or "export" itself are still read as keys.
  if (line.starts_with("export") && line.size() > 6 && is_blank(line[6])) {
    line = trim_blanks(line.substr(6));
  }
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Blanks around the key are dropped, so "KEY = x" works as well.
  const auto key = trim_blanks(line.substr(0, equals));
  if (!is_valid_key(key)) return std::nullopt;

  // Blanks before a quote are skipped, but an unquoted value keeps them until
  // the comment check so that "KEY= #note" reads as an empty value.
  const auto raw = line.substr(equals + 1);
  const auto start = trim_blanks(raw);
  std::optional<std::string> value;
  if (!start.empty() && start.front() == '\'') {
    value = single_quoted(start);
  } else if (!start.empty() && start.front() == '"') {
    value = double_quoted(start);
  } else {
    value = unquoted(raw);
  }
  // The environment cannot hold NUL bytes.
  if (!value || value->find('\0') != std::string::npos) return std::nullopt;
  return Assignment{std::string(key), std::move(*value)};
}

}  // namespace

std::size_t load_dotenv(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  std::size_t set = 0;
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    std::string_view view = line;
    if (first && view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);  // UTF-8 BOM
    const auto assignment = parse_line(view);
    // A variable that is set but empty counts as present and is left alone.
    if (!assignment || std::getenv(assignment->key.c_str()) != nullptr) continue;
    // The last argument tells setenv not to overwrite, and only successful calls are counted.
    if (::setenv(assignment->key.c_str(), assignment->value.c_str(), 0) == 0) ++set;
  }
  return set;
}

}  // namespace glimmet::core
