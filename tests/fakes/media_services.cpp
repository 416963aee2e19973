/*
 * Answers the media cards' requests with fixed sports, music and news data. Each constructor
 * registers its routes on the server held by the base class, and handlers that use the script or
 * the keys capture the object, so it must stay in place while requests arrive. The search and feed
 * handlers take a queued scripted answer if there is one, and otherwise build JSON from constant
 * tables. Music results point their preview addresses back at the same server, where a second
 * route plays a generated tone. The tables are shared and never change, so what varies between
 * equal requests is the script.
 */
#include "tests/fakes/media_services.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "tests/fakes/cors.hpp"
#include "tests/fakes/form_fields.hpp"
#include "tests/fakes/text_match.hpp"

namespace glimmet::fakes {
using nlohmann::json;

namespace {

// Both sides are folded before the comparison, and the query may sit anywhere in the text. The
// empty test matters because find() with an empty string succeeds at position 0, so a blank search
// would otherwise return the whole table.
bool contains(const std::string& text, const std::string& query) {
  const auto q = folded(query);
  return !q.empty() && folded(text).find(q) != std::string::npos;
}

// ---- TheSportsDB -----------------------------------------------------------

const json& sports_tables() {
  // Built on the first call and shared by later ones. Four entries are lists to search, while
  // "events" is an object from team id to matches, so its keys must equal the idTeam values in
  // "teams". Numbers are held as strings, and a match that has not started has null scores or
  // none, so a reader has to cope with both.
  static const json tables = {
      {"teams",
       {{{"idTeam", "133604"},
         {"strTeam", "Arsenal"},
         {"strTeamShort", "ARS"},
         {"strAlternate", "Gunners"},
         {"intFormedYear", "1886"},
         {"strSport", "Soccer"},
         {"strLeague", "English Premier League"},
         {"strStadium", "Emirates Stadium"},
         {"strStadiumLocation", "Holloway, London"},
         {"intStadiumCapacity", "60704"},
         {"strWebsite", "www.arsenal.com"},
         {"strTeamBadge", nullptr},
         {"strCountry", "England"}},
        {{"idTeam", "135476"},
         {"strTeam", "Arsenal Tula"},
         {"strSport", "Soccer"},
         {"strLeague", "Russian Football National League"},
         {"strCountry", "Russia"}},
        {{"idTeam", "133610"},
         {"strTeam", "Chelsea"},
         {"strTeamShort", "CHE"},
         {"strAlternate", "The Blues"},
         {"intFormedYear", "1905"},
         {"strSport", "Soccer"},
         {"strLeague", "English Premier League"},
         {"strStadium", "Stamford Bridge"},
         {"strStadiumLocation", "Fulham, London"},
         {"intStadiumCapacity", "40343"},
         {"strWebsite", "www.chelseafc.com"},
         {"strYoutube", "www.youtube.com/chelseafc"},
         {"strDescriptionEN",
          "Chelsea Football Club, founded in 1905, play at Stamford Bridge in west London."},
         {"strCountry", "England"}}}},
      {"player",
       {{{"idPlayer", "34161066"},
         {"strPlayer", "Bukayo Saka"},
         {"strTeam", "Arsenal"},
         {"strSport", "Soccer"},
         {"strPosition", "Right Winger"},
         {"strNationality", "England"},
         {"dateBorn", "2001-09-05"}},
        {{"idPlayer", "34162098"},
         {"strPlayer", "Cole Palmer"},
         {"strTeam", "Chelsea"},
         {"strSport", "Soccer"},
         {"strPosition", "Attacking Midfield"},
         {"strNationality", "England"},
         {"dateBorn", "2002-05-06"}}}},
      {"leagues",
       {{{"idLeague", "4328"},
         {"strLeague", "English Premier League"},
         {"strLeague2", "Premier League"},
         {"strSport", "Soccer"},
         {"strCountry", "England"}},
        {{"idLeague", "4335"},
         {"strLeague", "Spanish La Liga"},
         {"strLeague2", "LaLiga"},
         {"strSport", "Soccer"},
         {"strCountry", "Spain"}}}},
      {"event",
       {{{"idEvent", "2274001"},
         {"strEvent", "Arsenal vs Chelsea"},
         {"strLeague", "English Premier League"},
         {"strHomeTeam", "Arsenal"},
         {"strAwayTeam", "Chelsea"},
         {"intHomeScore", "3"},
         {"intAwayScore", "1"},
         {"strStatus", "Match Finished"},
         {"dateEvent", "2026-11-08"},
         {"strTime", "16:30:00"},
         {"strVenue", "Emirates Stadium"},
         {"strVideo", "https://www.youtube.com/watch?v=fake-highlights"}},
        {{"idEvent", "2274120"},
         {"strEvent", "Chelsea vs Arsenal"},
         {"strLeague", "English Premier League"},
         {"strHomeTeam", "Chelsea"},
         {"strAwayTeam", "Arsenal"},
         {"intHomeScore", nullptr},
         {"intAwayScore", nullptr},
         {"strStatus", "Not Started"},
         {"dateEvent", "2027-03-14"},
         {"strTime", "17:30:00"},
         {"strVenue", "Stamford Bridge"}}}},
      {"events",
       {{"133604",
         {{{"idEvent", "2274301"},
           {"strEvent", "Arsenal vs Everton"},
           {"strLeague", "English Premier League"},
           {"strHomeTeam", "Arsenal"},
           {"strAwayTeam", "Everton"},
           {"strStatus", "Not Started"},
           {"dateEvent", "2027-01-09"},
           {"strTime", "15:00:00"},
           {"strVenue", "Emirates Stadium"}}}},
        {"133610",
         {{{"idEvent", "2274302"},
           {"strEvent", "Fulham vs Chelsea"},
           {"strLeague", "English Premier League"},
           {"strHomeTeam", "Fulham"},
           {"strAwayTeam", "Chelsea"},
           {"strStatus", "Not Started"},
           {"dateEvent", "2027-01-10"},
           {"strTime", "14:00:00"},
           {"strVenue", "Craven Cottage"}}}}}},
  };
  return tables;
}

// The list under `name` of the items whose `field` holds the query, or null.
json matching(const char* name, const char* field, const std::string& query) {
  // The name must be a key of the table, because operator[] on a const json object cannot add a
  // missing one. A searched field may be absent, which counts as empty text, but must not be null,
  // since value() throws when it cannot convert. An alternate name counts only as a whole:
  // "Gunners" finds Arsenal that way, while "Arsenal" finds both Arsenal and Arsenal Tula through
  // strTeam, in table order.
  json found = json::array();
  for (const auto& item : sports_tables()[name])
    if (contains(item.value(field, ""), query) ||
        (item.contains("strAlternate") && folded(item.value("strAlternate", "")) == folded(query)))
      found.push_back(item);
  return found.empty() ? json(nullptr) : found;
}

}  // namespace

// A single prefix route serves the five lookups, because the key is part of the path and has to be
// checked before the file name can be cut out.
FakeSportsDb::FakeSportsDb(std::string key, std::string private_key)
    : ScriptedFake(std::move(key)), private_key_(std::move(private_key)) {
  serve_prefix_with_cors(server_, "GET", "/api/v1/json/", [this](const FakeRequest& request) {
    std::string prefix = "/api/v1/json/" + key_ + "/";
    // The private key is tried only when one was given. With an empty one the prefix would end in
    // two slashes, and a path with no key at all would be accepted. The slash after the key keeps
    // a key of "12" from matching a path that holds "123".
    if (!private_key_.empty() && request.path.rfind(prefix, 0) != 0)
      prefix = "/api/v1/json/" + private_key_ + "/";
    if (request.path.rfind(prefix, 0) != 0)
      return FakeResponse{404, {{"Content-Type", "text/html"}}, "<h1>404 Not Found</h1>"};
    // Taken after the key check, so a request with a wrong key gets its 404 and leaves the queued
    // answer for the next one. An unknown file name is checked later and does use it up.
    if (auto scripted = script_.next()) return *scripted;
    // The prefix is by now the one that matched, so its length fits whichever key was used. The
    // names below are compared whole.
    const auto file = request.path.substr(prefix.size());
    const auto& target = request.target;
    json answer;
    if (file == "searchteams.php")
      answer = {{"teams", matching("teams", "strTeam", query_value(target, "t"))}};
    else if (file == "searchplayers.php")
      answer = {{"player", matching("player", "strPlayer", query_value(target, "p"))}};
    else if (file == "searchleagues.php")
      answer = {{"leagues", matching("leagues", "strLeague", query_value(target, "l"))}};
    else if (file == "searchevents.php")
      answer = {{"event", matching("event", "strEvent", query_value(target, "e"))}};
    else if (file == "eventsnext.php") {
      // The lookup is by exact id, not by name. contains() has to come first because reading a
      // missing key from a const json object is undefined. An unknown id gives null, just as a
      // search without hits does.
      const auto& events = sports_tables()["events"];
      const auto id = query_value(target, "id");
      answer = {{"events", events.contains(id) ? events[id] : json(nullptr)}};
    } else
      return FakeResponse{404, {{"Content-Type", "text/html"}}, "<h1>404 Not Found</h1>"};
    return FakeResponse::json(200, answer.dump());
  });
}

// ---- iTunes Search ----------------------------------------------------------

namespace {

// One row of the catalogue. An empty string or a zero means that the value is absent, and
// result_of then leaves the key out. The pointers must never be null, because their first
// character is read to test for empty text.
struct Item {
  const char* kind;  // "song" or "feature-movie"
  long long id;      // 0: the result carries no trackId
  const char* name;
  const char* artist;
  const char* collection;
  const char* genre;
  const char* released;
  long long millis;
  const char* preview;  // under /previews/, "" for none
};

// Results keep this order, so it decides which items survive a small limit. "Thunder" names a
// preview that is not in the playable list and so answers 404, and the live demo has neither id,
// album, genre, date, length nor preview.
constexpr Item kItems[] = {
    {"song", 1440829585, "Believer", "Imagine Dragons", "Evolve", "Alternative",
     "2017-02-01T08:00:00Z", 204347, "believer.wav"},
    {"song", 1440829598, "Thunder", "Imagine Dragons", "Evolve", "Alternative",
     "2017-04-27T07:00:00Z", 187147, "thunder.wav"},
    {"song", 1193701392, "Shape of You", "Ed Sheeran", "÷ (Deluxe)", "Pop", "2017-01-06T08:00:00Z",
     233713, "shape-of-you.wav"},
    {"song", 1488408568, "Blinding Lights", "The Weeknd", "After Hours", "R&B/Soul",
     "2019-11-29T08:00:00Z", 200040, "blinding-lights.wav"},
    {"song", 0, "Believer (Live Demo)", "Imagine Dragons", "", "", "", 0, ""},
    {"feature-movie", 400763833, "Inception", "Christopher Nolan", "", "Action & Adventure",
     "2010-07-16T07:00:00Z", 8880000, "inception-trailer.m4v"},
};

// Previews that play; any other name under /previews/ answers 404.
constexpr const char* kPlayable[] = {"believer.wav", "shape-of-you.wav", "blinding-lights.wav"};

// iTunes matches loosely: every word of the name is in the term, or every
// word of the term is somewhere in the name, artist or album.
bool matches(const Item& item, const std::string& term) {
  const auto wanted = folded_words(term);
  // all_of is true for an empty range, so without this return a blank term would pass the last
  // test below and match every item.
  if (wanted.empty()) return false;
  const auto has = [](const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
  };
  const auto name = folded_words(item.name);
  // This direction tolerates extra words in the term: "thunder by imagine dragons" finds
  // "Thunder", though "by" appears nowhere in the item.
  if (std::all_of(name.begin(), name.end(), [&](const auto& w) { return has(wanted, w); }))
    return true;
  auto all = name;
  // The space keeps the artist's last word apart from the album's first. With these words added,
  // "imagine dragons" finds all three of that artist's songs, though none has it in its name.
  for (const auto& w : folded_words(std::string(item.artist) + " " + item.collection))
    all.push_back(w);
  return std::all_of(wanted.begin(), wanted.end(), [&](const auto& w) { return has(all, w); });
}

// The base is this server's own address, so the preview and artwork links lead back to it and not
// to the real service.
json result_of(const Item& item, const std::string& base) {
  json r = {{"wrapperType", "track"}, {"kind", item.kind}, {"artistName", item.artist},
            {"trackName", item.name}, {"country", "USA"},  {"currency", "USD"}};
  // The id and the page address go together: an item with id 0 gets neither, though its artwork
  // path still contains the 0.
  if (item.id != 0) {
    r["trackId"] = item.id;
    r["trackViewUrl"] = "https://music.apple.com/us/album/fake/" + std::to_string(item.id) +
                        "?i=" + std::to_string(item.id);
  }
  if (*item.collection) r["collectionName"] = item.collection;
  if (*item.genre) r["primaryGenreName"] = item.genre;
  if (*item.released) r["releaseDate"] = item.released;
  if (item.millis > 0) r["trackTimeMillis"] = item.millis;
  if (*item.preview) r["previewUrl"] = base + "/previews/" + item.preview;
  r["artworkUrl60"] = base + "/art/" + std::to_string(item.id) + "/60x60bb.jpg";
  r["artworkUrl100"] = base + "/art/" + std::to_string(item.id) + "/100x100bb.jpg";
  // The conversion to std::string makes this compare the text. Two plain char pointers would be
  // compared by address.
  if (std::string(item.kind) == "feature-movie") {
    r["contentAdvisoryRating"] = "PG-13";
    r["longDescription"] =
        "Dom Cobb is a thief who steals secrets from deep within the subconscious during the "
        "dream state.";
  }
  return r;
}

// Ten seconds of a quiet 440 Hz tone: 8 kHz, 8-bit mono PCM in a WAV file.
std::string tone_wav() {
  // One byte per sample makes 80000 bytes of sound, and 80044 with the header. The lambdas below
  // write the lowest byte first, as WAV requires, whatever the byte order of the host.
  constexpr std::uint32_t rate = 8000, samples = rate * 10;
  std::string wav;
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto u16 = [&](std::uint16_t v) {
    wav += static_cast<char>(v & 0xFF);
    wav += static_cast<char>(v >> 8);
  };
  wav += "RIFF";
  // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
  // data chunk's header, then the samples. It is 80036 here and must change if a chunk is added.
  u32(36 + samples);
  wav += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate);  // bytes per second
  u16(1);     // block align
  u16(8);     // bits per sample
  wav += "data";
  u32(samples);
  // 8-bit WAV samples are unsigned with silence at 128, so the values stay between 108 and 148.
  // Sample 0 is 128, and sample 1 is 128 + 6 = 134, as the cast drops the fraction of 6.77.
  for (std::uint32_t i = 0; i < samples; ++i)
    wav += static_cast<char>(128 + static_cast<int>(20 * std::sin(2 * M_PI * 440 * i / rate)));
  return wav;
}

}  // namespace

// The script applies to searches alone; the preview route never consumes a queued answer.
FakeItunes::FakeItunes() {
  serve_with_cors(server_, "GET", "/search", [this](const FakeRequest& request) {
    if (auto scripted = script_.next()) return *scripted;
    const auto term = query_value(request.target, "term");
    const auto media = query_value(request.target, "media");
    const auto limit_text = query_value(request.target, "limit");
    // A missing limit means 50. Text that is not a number becomes 0, and the loop then stops
    // before its first item, as it does for a negative limit.
    const long limit = limit_text.empty() ? 50 : std::strtol(limit_text.c_str(), nullptr, 10);
    const std::string kind = media == "movie" ? "feature-movie" : "song";
    // This one term skips the word matching and lists the items of the kind that have an id. With
    // limit=2 and no media it gives "Believer" and "Thunder".
    const bool popular = folded(term) == "popular hits";
    json results = json::array();
    for (const auto& item : kItems) {
      if (static_cast<long>(results.size()) >= limit) break;
      if (item.kind != kind) continue;
      if (popular ? item.id != 0 : matches(item, term))
        results.push_back(result_of(item, server_.base_url()));
    }
    return FakeResponse::json(200,
                              json{{"resultCount", results.size()}, {"results", results}}.dump());
  });
  serve_prefix_with_cors(server_, "GET", "/previews/", [](const FakeRequest& request) {
    const auto name = request.path.substr(std::string("/previews/").size());
    for (const char* playable : kPlayable)
      if (name == playable) {
        // Made at the first request for a playable name and kept, so the playable previews all
        // return the same bytes.
        static const std::string wav = tone_wav();
        return FakeResponse{200, {{"Content-Type", "audio/wav"}}, wav};
      }
    return FakeResponse{404, {{"Content-Type", "text/plain"}}, "Not Found"};
  });
}

// ---- News feed ----------------------------------------------------------------

FakeNewsFeed::FakeNewsFeed() {
  serve_with_cors(server_, "GET", "/news-feed", [this](const FakeRequest&) {
    if (auto scripted = script_.next()) return *scripted;
    const auto story = [](const char* title, const char* source, const char* slug) {
      return json{{"title", title},
                  {"link", std::string("https://news.example.test/") + slug},
                  {"og", nullptr},
                  {"source", source},
                  {"source_icon", nullptr}};
    };
    // The json object sorts its keys, so Sports is sent before Technology whatever the order here.
    // Science holds one headline twice, with different sources and links, so only a comparison of
    // titles finds the pair. The Sports story agrees with the 3-1 result in the sports table;
    // change them together.
    const json feed = {
        {"Business", {story("Markets close higher on chip earnings", "Wire Desk", "markets")}},
        {"Science",
         {story("NASA sets a new date for the Artemis II crewed flight", "Orbit Weekly", "artemis"),
          story("Astronauts return from the space station after six months", "Orbit Weekly",
                "crew-return"),
          story("NASA sets a new date for the Artemis II crewed flight", "Space Echo",
                "artemis-copy")}},
        {"Technology",
         {story("A new open model tops the coding benchmarks", "Tech Ledger", "model"),
          story("Phone makers race to ship on-device assistants", "Tech Ledger", "phones")}},
        {"Sports", {story("Arsenal beat Chelsea 3-1 at the Emirates", "Match Report", "ars-che")}},
        {"World", {story("Leaders meet for climate talks", "Global Post", "climate")}},
    };
    return FakeResponse::json(200, feed.dump());
  });
}

}  // namespace glimmet::fakes
