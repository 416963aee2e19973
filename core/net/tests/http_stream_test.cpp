// Answers read as they arrive: each piece as soon as the peer sends it, the
// connection reused once a stream is read to its end, and a cancelled or
// dropped stream closing its connection at once (the peer sees it go).
#include <gtest/gtest.h>

#include "core/net/http_client.hpp"
#include "tests/fakes/fake_server.hpp"

namespace glimmet::net::http_stream_test {
namespace {

template <class Body>
void run(Body body) {
  asio::io_context io;
  asio::co_spawn(io, body(io), asio::detached);
  io.run();
}

TEST(HttpStream, ReadsEachPieceAsItArrivesThenReusesTheConnection) {
  fakes::FakeServer peer;
  auto gate = std::make_shared<fakes::FakeGate>();
  peer.route("GET", "/events", [gate](const fakes::FakeRequest&) {
    return fakes::FakeResponse::event_stream(
        {{"data: one\n\n", {}, nullptr}, {"data: two\n\n", {}, gate}});
  });
  HttpClient client;
  std::vector<std::string> pieces;
  std::string second_body;
  run([&](asio::io_context&) -> awaitable<void> {
    // GCC 12 mishandles temporaries inside co_await expressions: name them first.
    HttpRequest events{"GET", peer.base_url() + "/events"};
    auto opened = co_await client.open(events);
    EXPECT_TRUE(opened);
    if (!opened) co_return;
    auto& stream = **opened;
    EXPECT_EQ(stream.status(), 200);
    EXPECT_EQ(stream.header("content-type"), "text/event-stream; charset=utf-8");
    // The first piece arrives while the second is still held back.
    auto first = co_await stream.next();
    pieces.emplace_back(*first);
    gate->open();
    for (;;) {
      auto piece = co_await stream.next();
      if (!piece || piece->empty()) break;
      pieces.emplace_back(*piece);
    }
    auto again = co_await client.send(events);
    if (again) second_body = again->body;
  });
  EXPECT_EQ(pieces, (std::vector<std::string>{"data: one\n\n", "data: two\n\n"}));
  EXPECT_EQ(second_body, "data: one\n\ndata: two\n\n");
  EXPECT_EQ(peer.connections(), 1u);
}

TEST(HttpStream, CancellingOrDroppingAStreamClosesItsConnectionAtOnce) {
  fakes::FakeServer peer;
  peer.route("GET", "/held", [](const fakes::FakeRequest&) {
    return fakes::FakeResponse::event_stream(
        {{"data: first\n\n", {}, nullptr},
         {"data: never\n\n", {}, std::make_shared<fakes::FakeGate>()}});
  });
  HttpClient client;
  std::optional<HttpErrorKind> cancelled_as;
  run([&](asio::io_context& io) -> awaitable<void> {
    // Cancelled while a read waits for the held piece.
    HttpRequest held_request{"GET", peer.base_url() + "/held"};
    auto opened = co_await client.open(held_request);
    if (!opened) co_return;
    auto& stream = **opened;
    co_await stream.next();
    asio::post(io, [&stream] { stream.cancel(); });
    auto held = co_await stream.next();
    if (!held) cancelled_as = held.error().kind;
    // Dropped after its first piece.
    auto dropped = co_await client.open(held_request);
    if (dropped) co_await (*dropped)->next();
  });
  EXPECT_EQ(cancelled_as, HttpErrorKind::cancelled);
  EXPECT_TRUE(peer.await_abandoned(2, std::chrono::seconds(10)));
}

TEST(HttpStream, TheTimeOutCoversTheWholeStream) {
  fakes::FakeServer peer;
  peer.route("GET", "/stalls", [](const fakes::FakeRequest&) {
    return fakes::FakeResponse::event_stream(
        {{"data: first\n\n", {}, nullptr},
         {"data: never\n\n", {}, std::make_shared<fakes::FakeGate>()}});
  });
  HttpClient client;
  std::optional<HttpErrorKind> failed_as;
  run([&](asio::io_context&) -> awaitable<void> {
    HttpRequest request{"GET", peer.base_url() + "/stalls"};
    request.timeout = std::chrono::milliseconds(200);
    auto opened = co_await client.open(request);
    if (!opened) co_return;
    for (;;) {
      auto piece = co_await (*opened)->next();
      if (!piece) {
        failed_as = piece.error().kind;
        break;
      }
      if (piece->empty()) break;
    }
  });
  EXPECT_EQ(failed_as, HttpErrorKind::timeout);
}

}  // namespace
}  // namespace glimmet::net::http_stream_test
