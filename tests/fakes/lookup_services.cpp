/*
 * Answers OMDb and OpenRouteService requests from fixed or computed data, so tests get the same
 * result every run without the network. Both constructors register one handler that runs in the
 * same order: check the key, hand out a scripted answer if one is waiting, otherwise build the
 * default answer. OMDb answers are looked up in a small constant film list, while route answers
 * are arithmetic on the coordinates in the query.
 */
#include "tests/fakes/lookup_services.hpp"

#include "tests/fakes/form_fields.hpp"
#include "tests/fakes/text_match.hpp"

namespace glimmet::fakes {
using nlohmann::json;

namespace {

// OMDb's title records for the films the fake knows; "N/A" where OMDb has nothing.
const json& omdb_films() {
  // Built once, on the first call, and shared by later requests, so callers must copy a record
  // before changing it. The values are strings, numbers included, and the order decides which
  // record wins when several match. The last entry is a game with mostly "N/A" fields, so a search
  // that reaches it returns a Type other than "movie".
  static const json films = json::array({
      {{"Title", "Alien"},
       {"Year", "1979"},
       {"Rated", "R"},
       {"Runtime", "117 min"},
       {"Genre", "Horror, Sci-Fi"},
       {"Director", "Ridley Scott"},
       {"Actors", "Sigourney Weaver, Tom Skerritt, John Hurt"},
       {"Plot", "The crew of a commercial spacecraft meets a deadly lifeform."},
       {"Language", "English"},
       {"Country", "United Kingdom, United States"},
       {"Awards", "Won 1 Oscar"},
       {"Poster", "N/A"},
       {"imdbRating", "8.5"},
       {"imdbID", "tt0078748"},
       {"Type", "movie"},
       {"BoxOffice", "$84,206,106"},
       {"Production", "N/A"}},
      {{"Title", "Interstellar"},
       {"Year", "2014"},
       {"Rated", "PG-13"},
       {"Runtime", "169 min"},
       {"Genre", "Adventure, Drama, Sci-Fi"},
       {"Director", "Christopher Nolan"},
       {"Actors", "Matthew McConaughey, Anne Hathaway, Jessica Chastain"},
       {"Plot", "A team of explorers travel through a wormhole in space."},
       {"Language", "English"},
       {"Country", "United States, United Kingdom, Canada"},
       {"Awards", "Won 1 Oscar. 44 wins & 148 nominations total"},
       {"Poster", "N/A"},
       {"imdbRating", "8.7"},
       {"imdbID", "tt0816692"},
       {"Type", "movie"},
       {"BoxOffice", "$203,227,580"},
       {"Production", "N/A"}},
      {{"Title", "The Matrix"},
       {"Year", "1999"},
       {"Rated", "R"},
       {"Runtime", "136 min"},
       {"Genre", "Action, Sci-Fi"},
       {"Director", "Lana Wachowski, Lilly Wachowski"},
       {"Actors", "Keanu Reeves, Laurence Fishburne, Carrie-Anne Moss"},
       {"Plot", "A hacker learns the world is a simulation."},
       {"Language", "English"},
       {"Country", "United States, Australia"},
       {"Awards", "Won 4 Oscars"},
       {"Poster", "N/A"},
       {"imdbRating", "8.7"},
       {"imdbID", "tt0133093"},
       {"Type", "movie"},
       {"BoxOffice", "$172,076,928"},
       {"Production", "N/A"}},
      {{"Title", "The Matrix Reloaded"},
       {"Year", "2003"},
       {"Rated", "R"},
       {"Runtime", "138 min"},
       {"Genre", "Action, Sci-Fi"},
       {"Director", "Lana Wachowski, Lilly Wachowski"},
       {"Actors", "Keanu Reeves, Laurence Fishburne, Carrie-Anne Moss"},
       {"Plot", "Neo and the rebels defend Zion."},
       {"Language", "English"},
       {"Country", "United States, Australia"},
       {"Awards", "N/A"},
       {"Poster", "N/A"},
       {"imdbRating", "7.2"},
       {"imdbID", "tt0234215"},
       {"Type", "movie"},
       {"BoxOffice", "N/A"},
       {"Production", "N/A"}},
      {{"Title", "The Matrix Online"},
       {"Year", "2005"},
       {"Rated", "T"},
       {"Runtime", "N/A"},
       {"Genre", "Action"},
       {"Director", "N/A"},
       {"Actors", "N/A"},
       {"Plot", "N/A"},
       {"Language", "English"},
       {"Country", "United States"},
       {"Awards", "N/A"},
       {"Poster", "N/A"},
       {"imdbRating", "N/A"},
       {"imdbID", "tt0390244"},
       {"Type", "game"},
       {"BoxOffice", "N/A"},
       {"Production", "N/A"}},
  });
  return films;
}

// Sent with status 200, so a client has to read the Response field to notice that nothing was
// found.
const std::string kNotFound = R"({"Response":"False","Error":"Movie not found!"})";

}  // namespace

FakeOmdb::FakeOmdb(std::string key) : ScriptedFake(std::move(key)) {
  server_.route("GET", "/", [this](const FakeRequest& request) {
    // The key comes before the script: a request with a wrong key gets 401 and leaves the scripted
    // answers for later requests.
    if (query_value(request.target, "apikey") != key_)
      return FakeResponse::json(401, R"({"Response":"False","Error":"Invalid API key!"})");
    if (auto scripted = script_.next()) return *scripted;
    const auto& target = request.target;
    // Search: the films whose title holds the query.
    if (const auto s = folded(query_value(target, "s")); !s.empty()) {
      json hits = json::array();
      // Both sides go through folded, and the query may sit anywhere in the title. Hits carry just
      // these five fields; the full record takes a second request by id or title.
      for (const auto& film : omdb_films())
        if (folded(film["Title"].get<std::string>()).find(s) != std::string::npos)
          hits.push_back({{"Title", film["Title"]},
                          {"Year", film["Year"]},
                          {"imdbID", film["imdbID"]},
                          {"Type", film["Type"]},
                          {"Poster", film["Poster"]}});
      if (hits.empty()) return FakeResponse::json(200, kNotFound);
      // totalResults is a string, not a number: three hits give "3".
      return FakeResponse::json(200, json{{"Search", hits},
                                          {"totalResults", std::to_string(hits.size())},
                                          {"Response", "True"}}
                                         .dump());
    }
    // A title record by exact title or by id; the plot is cut short unless the full one is asked.
    const auto t = folded(query_value(target, "t"));
    const auto id = query_value(target, "i");
    // Iterates by copy because the plot and Response are changed below, and a reference would
    // alter the shared list. Either a title or an id match is enough, and the first film in list
    // order wins: t=Interstellar with i=tt0078748 returns Alien.
    for (auto film : omdb_films()) {
      if (t != folded(film["Title"].get<std::string>()) && id != film["imdbID"]) continue;
      // Keeps the first 40 bytes, so Alien's plot ends at "spacecraft meet", while a shorter one
      // such as "N/A" stays whole.
      if (query_value(target, "plot") != "full")
        film["Plot"] = film["Plot"].get<std::string>().substr(0, 40);
      film["Response"] = "True";
      return FakeResponse::json(200, film.dump());
    }
    return FakeResponse::json(200, kNotFound);
  });
}

// Each coordinate has its own weight in the distance, so mixed-up values show in the result. Start
// "1,2" and end "3,4" give distance 1000+200+30+4 = 1234 and duration 1-2+3-4 = -2; with the
// points exchanged the distance is 3412, but the duration is still -2. std::stod throws on text
// that is not a number, which the handler turns into a 400.
json FakeOpenRouteService::summary_for(const std::string& start, const std::string& end) {
  // Not geography: a deterministic function of both points, longitude first.
  const auto comma_s = start.find(','), comma_e = end.find(',');
  const double lon1 = std::stod(start.substr(0, comma_s)),
               lat1 = std::stod(start.substr(comma_s + 1));
  const double lon2 = std::stod(end.substr(0, comma_e)), lat2 = std::stod(end.substr(comma_e + 1));
  return {{"distance", 1000 * lon1 + 100 * lat1 + 10 * lon2 + lat2},
          {"duration", lon1 - lat1 + lon2 - lat2}};
}

FakeOpenRouteService::FakeOpenRouteService(std::string key) : ScriptedFake(std::move(key)) {
  // The rest of the path, the travel profile, is never looked at, so different profiles get the
  // same answer for the same points.
  server_.route_prefix("GET", "/v2/directions/", [this](const FakeRequest& request) {
    // The key is the whole header value, with no "Bearer " in front.
    if (request.header("Authorization") != key_)
      return FakeResponse::json(403, R"({"error":"Access to this API has been disallowed"})");
    if (auto scripted = script_.next()) return *scripted;
    const auto start = query_value(request.target, "start");
    const auto end = query_value(request.target, "end");
    json summary;
    try {
      // An absent start or end arrives as "", which std::stod rejects, so it ends in the 400 below
      // as well.
      summary = summary_for(start, end);
    } catch (const std::exception&) {
      return FakeResponse::json(
          400,
          R"({"error":{"code":2003,"message":"Parameter 'start' has incorrect value or format."}})");
    }
    // Filled in by hand to set the GeoJSON content type. The numbers sit at
    // features[0].properties.summary; segments and coordinates stay empty, as no route is worked
    // out.
    return FakeResponse{
        200,
        {{"Content-Type", "application/geo+json;charset=UTF-8"}},
        json{{"type", "FeatureCollection"},
             {"features",
              {{{"type", "Feature"},
                {"properties", {{"summary", summary}, {"segments", json::array()}}},
                {"geometry", {{"type", "LineString"}, {"coordinates", json::array()}}}}}}}
            .dump()};
  });
}

}  // namespace glimmet::fakes
