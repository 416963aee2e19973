// Events out of bytes cut anywhere: every cut of a stream gives the same events.
#include "server/relays/sse_reader.hpp"

#include <gtest/gtest.h>

namespace glimmet::server {
namespace {

std::vector<SseEvent> read_in_pieces(const std::string& body, std::size_t size) {
  SseReader reader;
  std::vector<SseEvent> events;
  for (std::size_t at = 0; at < body.size(); at += size)
    EXPECT_TRUE(reader.feed(std::string_view(body).substr(at, size), events));
  reader.finish(events);
  return events;
}

TEST(SseReader, EveryCutGivesTheSameEvents) {
  // LF, CR LF and CR line ends, a comment, two data lines, a multi-byte
  // character, and a last event without its blank line.
  const std::string body =
      ": keep-alive\n\nevent: delta\ndata: {\"text\":\"Grüße 🙂\"}\n\n"
      "data: one\r\ndata: two\r\n\r\nevent: ping\rdata:x\r\rdata: [DONE]";
  for (std::size_t size = 1; size <= body.size(); ++size) {
    SCOPED_TRACE(size);
    const auto events = read_in_pieces(body, size);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].event, "delta");
    EXPECT_EQ(events[0].data, "{\"text\":\"Grüße 🙂\"}");
    EXPECT_EQ(events[1].event, "");
    EXPECT_EQ(events[1].data, "one\ntwo");
    EXPECT_EQ(events[2].event, "ping");
    EXPECT_EQ(events[2].data, "x");
    EXPECT_EQ(events[3].data, "[DONE]");
  }
}

TEST(SseReader, RefusesALineOverTheLimit) {
  SseReader reader;
  std::vector<SseEvent> events;
  const std::string piece(SseReader::kMaxLine / 2 + 1, 'x');
  EXPECT_TRUE(reader.feed(piece, events));
  EXPECT_FALSE(reader.feed(piece, events));
}

}  // namespace
}  // namespace glimmet::server
