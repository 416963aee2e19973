// Runs the loopback fakes as a program, for benchmarks and manual runs:
// prints the JWKS address, a signed token and the address of a fake chat
// provider (OpenAI's chat completions, key "bench-key"), then serves until
// killed. With --providers it also runs a fake of every chat provider the API
// service relays to and prints their settings (see provider_fakes.hpp); with
// --calendar, Google's consent page, token endpoint and Calendar API for
// calendar linking, and their settings (see calendar_fakes.hpp); with --places
// the weather and maps cards' services (see place_fakes.hpp); with --media the
// sports, movie, music and news cards' services (see media_fakes.hpp).
// --stream-chunks N and --chunk-interval-ms M shape the fake chat provider's
// streams for benchmarks: N pieces, M ms apart, each stamped with the time it
// was written.
//   glimmet-fakes [uid] [--chat-delay-ms N] [--stream-chunks N] [--chunk-interval-ms M]
//                 [--providers] [--calendar] [--places] [--media]
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>

#include "tests/fakes/ai_providers.hpp"
#include "tests/fakes/calendar_fakes.hpp"
#include "tests/fakes/identity_provider.hpp"
#include "tests/fakes/media_fakes.hpp"
#include "tests/fakes/place_fakes.hpp"
#include "tests/fakes/provider_fakes.hpp"

int main(int argc, char** argv) {
  using namespace glimmet::fakes;
  std::string uid = "bench-user";
  long delay_ms = 0;
  long stream_chunks = 0;
  long chunk_interval_ms = 0;
  bool providers_wanted = false;
  bool calendar_wanted = false;
  bool places_wanted = false;
  bool media_wanted = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--chat-delay-ms") == 0 && i + 1 < argc) {
      delay_ms = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--stream-chunks") == 0 && i + 1 < argc) {
      stream_chunks = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--chunk-interval-ms") == 0 && i + 1 < argc) {
      chunk_interval_ms = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--providers") == 0) {
      providers_wanted = true;
    } else if (std::strcmp(argv[i], "--calendar") == 0) {
      calendar_wanted = true;
    } else if (std::strcmp(argv[i], "--places") == 0) {
      places_wanted = true;
    } else if (std::strcmp(argv[i], "--media") == 0) {
      media_wanted = true;
    } else {
      uid = argv[i];
    }
  }
  FakeServer server;
  FakeIdentityProvider identity(server);
  FakeChatCompletions chat("/v1", "bench-key");
  chat.server().keep_requests(false);
  chat.script().set_delay(std::chrono::milliseconds(delay_ms));
  chat.script().set_stream_shape(static_cast<std::size_t>(stream_chunks),
                                 std::chrono::milliseconds(chunk_interval_ms));
  std::cout << "JWKS_URL=" << identity.jwks_url() << "\n"
            << "ISSUER=" << identity.issuer() << "\n"
            << "AUDIENCE=" << identity.audience() << "\n"
            << "TOKEN=" << identity.mint_for(uid) << "\n"
            << "CHAT_BASE_URL=" << chat.base_url() << std::endl;
  std::optional<ProviderFakes> providers;
  if (providers_wanted) providers.emplace().print_settings(std::cout);
  std::optional<CalendarFakes> calendar;
  if (calendar_wanted) calendar.emplace().print_settings(std::cout);
  std::optional<PlaceFakes> places;
  if (places_wanted) places.emplace().print_settings(std::cout);
  std::optional<MediaFakes> media;
  if (media_wanted) media.emplace().print_settings(std::cout);

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  int received = 0;
  sigwait(&signals, &received);
  return 0;
}
