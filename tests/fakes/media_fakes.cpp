/*
 * Groups the sports, music, news and film fakes, registers each one's server and script with a
 * shared control endpoint under a short name, and prints the settings that point a program at
 * them.
 */
#include "tests/fakes/media_fakes.hpp"

#include "tests/fakes/control_endpoint.hpp"

namespace glimmet::fakes {
namespace {

// The fakes are built with these keys and print_settings prints two of them, so sharing the
// constants keeps the printed settings valid.
constexpr const char* kSportsKey = "3";
constexpr const char* kSportsPrivateKey = "fake-sportsdb-private-key";
constexpr const char* kOmdbKey = "fake-omdb-key";

}  // namespace

MediaFakes::MediaFakes() : sports_(kSportsKey, kSportsPrivateKey), omdb_(kOmdbKey) {
  serve_control(control_, {
                              {"sportsdb", {sports_.server(), sports_.script()}},
                              {"itunes", {itunes_.server(), itunes_.script()}},
                              {"news", {news_.server(), news_.script()}},
                              {"omdb", {omdb_.server(), omdb_.script()}},
                          });
}

void MediaFakes::print_settings(std::ostream& out) const {
  // Ends with std::endl because the fakes program then blocks waiting for a signal, and unflushed
  // settings would not reach a reader on a pipe.
  out << "SPORTSDB_URL=" << sports_.base_url() << "\n"
      << "ITUNES_SEARCH_URL=" << itunes_.search_url() << "\n"
      << "NEWS_FEED_URL=" << news_.feed_url() << "\n"
      << "OMDB_BASE_URL=" << omdb_.base_url() << "\n"
      << "OMDB_API_KEY=" << kOmdbKey << "\n"
      << "SPORTSDB_BASE_URL=" << sports_.root_url() << "\n"
      << "SPORTSDB_API_KEY=" << kSportsPrivateKey << "\n"
      << "MEDIA_CONTROL_URL=" << control_.base_url() << std::endl;
}

}  // namespace glimmet::fakes
