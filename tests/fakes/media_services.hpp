#pragma once
// Loopback stand-ins for the media services the browser calls itself:
// TheSportsDB's v1 searches, the iTunes Search API (with preview audio, one
// playable and one that answers 404) and a news feed. Each answers CORS as
// the real one does. A scripted answer (Script) replaces the next default
// one, so a test can queue a 500, invalid JSON or an empty list.

#include <string>

#include "tests/fakes/ai_providers.hpp"
#include "tests/fakes/fake_server.hpp"

namespace glimmet::fakes {

// GET /api/v1/json/{key}/searchteams.php?t=, searchplayers.php?p=,
// searchleagues.php?l=, searchevents.php?e=, eventsnext.php?id=, answering
// {teams|player|leagues|event|events: [...] or null} from a small table, for
// the public key and, when given, a private one (any other key: 404).
class FakeSportsDb : public ScriptedFake {
 public:
  explicit FakeSportsDb(std::string key, std::string private_key = {});
  // The address with the public key, as the UI's setting holds it.
  std::string base_url() const { return root_url() + "/" + key_; }
  // The address before the key, as the API service's setting holds it.
  std::string root_url() const { return server_.base_url() + "/api/v1/json"; }

 private:
  std::string private_key_;
};

// GET /search?term=&media=music|movie&limit= ({resultCount, results}) and the
// previews it names under /previews/ (a playable WAV, or 404).
class FakeItunes : public ScriptedFake {
 public:
  FakeItunes();
  std::string search_url() const { return server_.base_url() + "/search"; }
};

// GET /news-feed: a map of category → articles (title, link, source,
// source_icon, og), as the public feed answers.
class FakeNewsFeed : public ScriptedFake {
 public:
  FakeNewsFeed();
  std::string feed_url() const { return server_.base_url() + "/news-feed"; }
};

}  // namespace glimmet::fakes
