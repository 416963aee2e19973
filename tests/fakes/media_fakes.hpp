#pragma once
// The media cards' services, each on its own loopback port, and the control
// endpoint that lets another process read back and script them. The browser
// calls TheSportsDB (with the public key), iTunes Search and the news feed
// itself; films, and sports with the private key, go through the API service
// to the OMDb and TheSportsDB fakes, whose settings are printed for
// glimmet-server.

#include <ostream>

#include "tests/fakes/fake_server.hpp"
#include "tests/fakes/lookup_services.hpp"
#include "tests/fakes/media_services.hpp"

namespace glimmet::fakes {

class MediaFakes {
 public:
  MediaFakes();
  // Lines of NAME=value: the UI's service addresses (SPORTSDB_URL,
  // ITUNES_SEARCH_URL, NEWS_FEED_URL), the OMDb and TheSportsDB settings of
  // the API service and MEDIA_CONTROL_URL (fakes "sportsdb", "itunes", "news", "omdb").
  void print_settings(std::ostream& out) const;

 private:
  FakeSportsDb sports_;
  FakeItunes itunes_;
  FakeNewsFeed news_;
  FakeOmdb omdb_;
  FakeServer control_;
};

}  // namespace glimmet::fakes
