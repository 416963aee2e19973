/*
 * Cuts the bytes into lines and builds events from them: feed() keeps an unfinished line in
 * pending_ and hands finished ones to line(), which fills current_ until a blank line releases it.
 */
#include "server/relays/sse_reader.hpp"

namespace glimmet::server {

bool SseReader::feed(std::string_view piece, std::vector<SseEvent>& out) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    // Remembered across calls: a CR ending one piece and an LF opening the next are one line end,
    // not a blank line that would release the event early.
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') continue;  // the LF of a CR LF
    }
    if (c == '\r' || c == '\n') {
      after_cr_ = c == '\r';
      line(pending_, out);
      pending_.clear();
      continue;
    }
    // The rest of the line at once, not byte by byte.
    const auto end = piece.find_first_of("\r\n", i);
    const auto run = piece.substr(i, end == std::string_view::npos ? piece.size() - i : end - i);
    if (pending_.size() + run.size() > kMaxLine) return false;
    pending_.append(run);
    // The loop's ++i then lands on the line end or past the piece.
    i += run.size() - 1;
  }
  return true;
}

void SseReader::finish(std::vector<SseEvent>& out) {
  if (!pending_.empty()) line(pending_, out);
  pending_.clear();
  line("", out);
}

void SseReader::line(std::string_view text, std::vector<SseEvent>& out) {
  if (text.empty()) {
    if (has_data_ || !current_.event.empty()) out.push_back(std::move(current_));
    current_ = {};
    has_data_ = false;
    return;
  }
  if (text.front() == ':') return;  // a comment, such as a keep-alive
  const auto colon = text.find(':');
  const auto name = text.substr(0, colon);
  auto value = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (name == "data") {
    // An empty data line counts as well: "data:" followed by "data: b" gives "\nb".
    if (has_data_) current_.data += '\n';
    current_.data.append(value);
    has_data_ = true;
  } else if (name == "event") {
    current_.event = std::string(value);
  }
}

}  // namespace glimmet::server
