// OMDb, TheSportsDB and OpenRouteService relays against loopback services.
#include <gtest/gtest.h>

#include "server/tests/provider_env.hpp"
#include "tests/fakes/lookup_services.hpp"
#include "tests/fakes/media_services.hpp"

namespace glimmet::server::testing {
namespace {

using fakes::FakeOmdb;
using fakes::FakeOpenRouteService;
using fakes::FakeResponse;
using nlohmann::json;

// Checks the relays that pass film, sports and route lookups on to outside services, by sending
// requests to a TestServer whose base URLs point at loopback fakes. Each test sets the
// environment, starts the server and walks a table of cases, comparing status and JSON with what
// the caller should see. The fakes record what reached them, and a record lasts for the whole
// test, so request counts are taken before and after a call. query_of returns what follows the
// first question mark, or the whole target if there is none, because npos + 1 wraps to 0.
std::string query_of(const fakes::FakeRequest& request) {
  return request.target.substr(request.target.find('?') + 1);
}

TEST(Omdb, RelaysExactlyOneSelectorWithTheKey) {
  // Locals are destroyed in reverse order, so the server goes before the fake it calls, and the
  // environment goes last.
  ProviderEnv env;
  FakeOmdb omdb("omdb-key");
  // The padding is deliberate: the queries expected below carry a bare omdb-key, so the spaces and
  // the newline must be trimmed before the key is put into the URL.
  env.set("OMDB_API_KEY", "  omdb-key \n");
  env.set("OMDB_BASE_URL", omdb.base_url());
  TestServer server;
  struct Case {
    std::string query;
    int status;
    std::string sent;  // the query OMDb received, "" when not called
  };
  // Exactly one non-empty selector (t, s or i) is accepted, and a value may have 200 characters
  // but not 201. The key follows the selector, and plot is passed on for full but dropped for
  // medium. Values stay percent-encoded as they came, so star%20wars is not decoded on the way.
  const Case cases[] = {
      {"t=Alien&plot=full", 200, "t=Alien&apikey=omdb-key&plot=full"},
      {"s=star%20wars", 200, "s=star%20wars&apikey=omdb-key"},
      {"i=tt0078748&plot=medium", 200, "i=tt0078748&apikey=omdb-key"},
      {"t=Nothing%20Like%20This", 200, "t=Nothing%20Like%20This&apikey=omdb-key"},
      {"t=" + std::string(200, 'x'), 200, "t=" + std::string(200, 'x') + "&apikey=omdb-key"},
      {"s=alien&t=alien", 400, ""},
      {"s=", 400, ""},
      {"t=a&t=b", 400, ""},
      {"", 400, ""},
      {"t=" + std::string(201, 'x'), 400, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    // The fake's list grows from case to case, so a refused query is proved by an unchanged count,
    // not by an empty list.
    const auto before = omdb.server().requests().size();
    auto reply = server.signed_in("GET", "/api/omdb?" + c.query);
    ASSERT_EQ(reply.status, c.status) << reply.body;
    const auto requests = omdb.server().requests();
    if (c.status == 400) {
      EXPECT_EQ(reply.json(), json({{"error", "INVALID_MOVIE_QUERY"}}));
      EXPECT_EQ(requests.size(), before);
      continue;
    }
    // This has to be an ASSERT: it leaves the test before back() could be called on an empty list
    // or return an earlier case's request.
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(query_of(requests.back()), c.sent);
    EXPECT_TRUE(reply.json().contains("Response"));  // OMDb's own answer, unchanged
  }
}

TEST(Omdb, AnswersUnavailableAndFailedServices) {
  ProviderEnv env;
  FakeOmdb omdb("omdb-key");
  env.set("OMDB_BASE_URL", omdb.base_url());
  TestServer server;
  // No key has been set at this point, which is answered with 503; the table below expects 502
  // once a key exists but the service's answer is unusable.
  auto reply = server.signed_in("GET", "/api/omdb?t=Alien");
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.json(), json({{"error", "MOVIE_SERVICE_UNAVAILABLE"}}));

  struct Case {
    const char* key;
    std::optional<FakeResponse> answer;
  };
  const Case cases[] = {
      {"wrong-key", std::nullopt},  // OMDb's 401
      {"omdb-key", FakeResponse{200, {}, "<html>maintenance</html>"}},
      {"omdb-key", FakeResponse::json(500, "{}")},
  };
  for (const auto& c : cases) {
    // The key changes while the server is already running, so this passes only if the server looks
    // the key up after startup and not once at construction.
    ScopedEnv key("OMDB_API_KEY", c.key);
    // A scripted answer replaces the fake's own for the next request. Without one the fake judges
    // the key itself, which is how wrong-key gets its refusal.
    if (c.answer) omdb.script().push(*c.answer);
    reply = server.signed_in("GET", "/api/omdb?t=Alien");
    EXPECT_EQ(reply.status, 502);
    EXPECT_EQ(reply.json(), json({{"error", "MOVIE_SERVICE_FAILED"}}));
  }
}

TEST(SportsDb, RelaysOneSearchWithThePrivateKeyInThePath) {
  ProviderEnv env;
  fakes::FakeSportsDb sports("3", "private-sports-key");
  // The extra slash tests how base URL and path are joined: the targets expected below begin with
  // a single slash.
  env.set("SPORTSDB_BASE_URL", sports.root_url() + "/");
  TestServer server;
  // Without the key the service says so, and the UI asks TheSportsDB itself.
  EXPECT_EQ(server.signed_in("GET", "/api/config/sports").json(), json({{"relay", false}}));
  auto reply = server.signed_in("GET", "/api/sportsdb?search=searchteams&t=Arsenal");
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.json(), json({{"error", "SPORTS_SERVICE_UNAVAILABLE"}}));

  // Set after the server has started and answered without a key, so both the config answer and the
  // relay have to notice the change without a restart.
  env.set("SPORTSDB_API_KEY", " private-sports-key\n");
  EXPECT_EQ(server.signed_in("GET", "/api/config/sports").json(), json({{"relay", true}}));
  struct Case {
    std::string query;
    int status;
    std::string sent;  // the target TheSportsDB received, "" when not called
    std::string list;  // the list its answer holds
  };
  const std::string at = "/api/v1/json/private-sports-key/";
  // Each search takes its own parameter: t, p, l, e or id, so searchteams with p is refused. The
  // search name becomes part of the path, which is why unlisted names and ..%2Fsearchteams are
  // turned away. In a%26apikey%3D1 the escapes must survive, since decoding them would turn one
  // value into t=a plus a second parameter.
  const Case cases[] = {
      {"search=searchteams&t=Arsenal", 200, at + "searchteams.php?t=Arsenal", "teams"},
      {"search=searchplayers&p=Lionel%20Messi", 200, at + "searchplayers.php?p=Lionel%20Messi",
       "player"},
      {"search=searchleagues&l=English%20Premier%20League", 200,
       at + "searchleagues.php?l=English%20Premier%20League", "leagues"},
      {"search=searchevents&e=Arsenal_vs_Chelsea", 200,
       at + "searchevents.php?e=Arsenal_vs_Chelsea", "event"},
      {"search=eventsnext&id=133604", 200, at + "eventsnext.php?id=133604", "events"},
      {"search=searchteams&t=a%26apikey%3D1", 200, at + "searchteams.php?t=a%26apikey%3D1",
       "teams"},
      {"search=searchteams&p=Arsenal", 400, "", ""},
      {"search=searchteams&t=", 400, "", ""},
      {"search=searchteams&t=a&t=b", 400, "", ""},
      {"search=lookupteam&id=1", 400, "", ""},
      {"search=..%2Fsearchteams&t=a", 400, "", ""},
      {"t=Arsenal", 400, "", ""},
      {"search=searchteams&t=" + std::string(201, 'x'), 400, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto before = sports.server().requests().size();
    reply = server.signed_in("GET", "/api/sportsdb?" + c.query);
    ASSERT_EQ(reply.status, c.status) << reply.body;
    const auto requests = sports.server().requests();
    if (c.status == 400) {
      EXPECT_EQ(reply.json(), json({{"error", "INVALID_SPORTS_QUERY"}}));
      EXPECT_EQ(requests.size(), before);
      continue;
    }
    ASSERT_EQ(requests.size(), before + 1);
    // Compares path and query together, because here the key travels in the path and not in the
    // query.
    EXPECT_EQ(requests.back().target, c.sent);
    EXPECT_TRUE(reply.json().contains(c.list)) << reply.body;  // TheSportsDB's own answer
  }
  EXPECT_FALSE(reply.body.find("private-sports-key") != std::string::npos);

  // A failing or unreadable service is one answer to the UI.
  for (const auto& answer :
       {FakeResponse::json(500, "{}"), FakeResponse{200, {}, "<html>maintenance</html>"},
        FakeResponse::json(200, "[]")}) {
    // The last of the three answers, [], is valid JSON with status 200, yet it fails too: an
    // answer that isn't an object counts as unreadable.
    sports.script().push(answer);
    reply = server.signed_in("GET", "/api/sportsdb?search=searchteams&t=Arsenal");
    EXPECT_EQ(reply.status, 502);
    EXPECT_EQ(reply.json(), json({{"error", "SPORTS_SERVICE_FAILED"}}));
  }
  // Only a signed-in member may use the service's key.
  EXPECT_EQ(server.get("/api/sportsdb?search=searchteams&t=Arsenal").status, 401);
}

TEST(Route, ChecksCoordinatesAndModeAndSendsLongitudeFirst) {
  ProviderEnv env;
  FakeOpenRouteService ors("ors-key");
  env.set("OPENROUTESERVICE_API_KEY", "ors-key");
  env.set("OPENROUTESERVICE_BASE_URL", ors.base_url());
  TestServer server;
  // The end point sits exactly on the limits, latitude 90 and longitude -180, so the first case
  // also proves that the limits are inclusive; 90.0001 is then refused.
  const json valid = {{"startLat", 52.52},
                      {"startLon", 13.405},
                      {"endLat", 90},
                      {"endLon", -180},
                      {"mode", "bicycle"}};
  struct Case {
    json change;
    int status;
    std::string error;
    std::string profile;
  };
  // Modes are the relay's own words, mapped to service profiles: foot becomes foot-walking, while
  // walking itself is refused. Numbers given as strings aren't converted. The last case breaks
  // both a coordinate and the mode, and fixes which error wins: coordinates are reported first.
  const Case cases[] = {
      {json::object(), 200, "", "cycling-regular"},
      {{{"mode", "driving"}}, 200, "", "driving-car"},
      {{{"mode", "foot"}}, 200, "", "foot-walking"},
      {{{"mode", "walking"}}, 400, "INVALID_ROUTE_MODE", ""},
      {{{"mode", nullptr}}, 400, "INVALID_ROUTE_MODE", ""},
      {{{"startLat", "52.1"}}, 400, "INVALID_ROUTE_COORDINATES", ""},
      {{{"endLat", 90.0001}}, 400, "INVALID_ROUTE_COORDINATES", ""},
      {{{"startLon", -180.5}}, 400, "INVALID_ROUTE_COORDINATES", ""},
      {{{"endLon", nullptr}}, 400, "INVALID_ROUTE_COORDINATES", ""},
      {{{"startLat", "52.1"}, {"mode", "walking"}}, 400, "INVALID_ROUTE_COORDINATES", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change.dump());
    auto body = valid;
    // update overwrites members and keeps null as a value, so the nullptr cases send a member that
    // is present but null, not one that is absent.
    body.update(c.change);
    const auto before = ors.server().requests().size();
    auto reply = server.signed_in("POST", "/api/openrouteservice/route", body.dump());
    ASSERT_EQ(reply.status, c.status) << reply.body;
    if (c.status != 200) {
      EXPECT_EQ(reply.json(), json({{"error", c.error}}));
      EXPECT_EQ(ors.server().requests().size(), before);
      continue;
    }
    const auto request = ors.server().requests().back();
    EXPECT_EQ(request.path, "/v2/directions/" + c.profile);
    // The key is sent bare, without a Bearer prefix.
    EXPECT_EQ(request.header("Authorization"), "ors-key");
    // Longitude comes first, the reverse of the usual spoken order: startLat 52.52 and startLon
    // 13.405 become 13.405,52.52. The integers -180 and 90 go out as -180.0 and 90.0.
    EXPECT_EQ(reply.json(), FakeOpenRouteService::summary_for("13.405,52.52", "-180.0,90.0"));
  }
}

TEST(Route, AnswersFailedOrMalformedServiceAnswers) {
  ProviderEnv env;
  FakeOpenRouteService ors("ors-key");
  env.set("OPENROUTESERVICE_BASE_URL", ors.base_url());
  TestServer server;
  // These coordinates and this mode are valid, so the failures below come from the key or the
  // service's answer and not from the request checks.
  const json body = {
      {"startLat", 1}, {"startLon", 2}, {"endLat", 3}, {"endLon", 4}, {"mode", "foot"}};
  auto reply = server.signed_in("POST", "/api/openrouteservice/route", body.dump());
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.json(), json({{"error", "ROUTING_SERVICE_UNAVAILABLE"}}));

  struct Case {
    const char* key;
    std::optional<FakeResponse> answer;
  };
  // Status 200 is not enough: the answer needs a features list with an entry whose summary holds
  // usable numbers. A distance of "12" is a string and is refused, and so is a summary that has a
  // distance and nothing else.
  const Case cases[] = {
      {"wrong", std::nullopt},
      {"ors-key", FakeResponse::json(200, R"({"type":"FeatureCollection"})")},
      {"ors-key", FakeResponse::json(200, R"({"features":[]})")},
      {"ors-key",
       FakeResponse::json(200, R"({"features":[{"properties":{"summary":{"distance":"12"}}}]})")},
      {"ors-key",
       FakeResponse::json(200, R"({"features":[{"properties":{"summary":{"distance":1}}}]})")},
      {"ors-key", FakeResponse::json(500, R"({"error":"internal"})")},
  };
  for (const auto& c : cases) {
    ScopedEnv key("OPENROUTESERVICE_API_KEY", c.key);
    if (c.answer) ors.script().push(*c.answer);
    reply = server.signed_in("POST", "/api/openrouteservice/route", body.dump());
    EXPECT_EQ(reply.status, 502);
    EXPECT_EQ(reply.json(), json({{"error", "ROUTING_SERVICE_FAILED"}}));
  }
}

}  // namespace
}  // namespace glimmet::server::testing
