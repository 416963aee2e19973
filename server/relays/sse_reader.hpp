#pragma once
// Server-sent events out of a byte stream that arrives in pieces cut
// anywhere: inside a line, inside a UTF-8 character, between CR and LF.

#include <string>
#include <string_view>
#include <vector>

namespace glimmet::server {

struct SseEvent {
  std::string event;  // "" when the event names none
  std::string data;   // its data lines joined by line feeds
};

class SseReader {
 public:
  // Lines longer than this are refused: a provider never sends one.
  static constexpr std::size_t kMaxLine = 4u << 20;

  // Adds the next piece; complete events go to `out`. False when a line is
  // over the limit.
  bool feed(std::string_view piece, std::vector<SseEvent>& out);
  // At the end of the body: an event whose blank line never came.
  void finish(std::vector<SseEvent>& out);

 private:
  void line(std::string_view text, std::vector<SseEvent>& out);

  std::string pending_;  // the unfinished line
  bool after_cr_ = false;
  SseEvent current_;
  bool has_data_ = false;
};

}  // namespace glimmet::server
