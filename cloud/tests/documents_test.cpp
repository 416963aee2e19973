// Documents: reads and writes, batches, server time stamps, queries, bad
// input, concurrent writers and the daily write quota.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "cloud/tests/cloud_harness.hpp"
#include "cloud/tests/test_database.hpp"

namespace glimmet::cloud::testing {
namespace {

// The server carries out an object with an "__op" key instead of storing it. In a write, this one
// becomes the commit time of its batch.
const json kServerTime = {{"__op", "serverTimestamp"}};
// Removes the field it stands for in a merge or an update. A plain set refuses it as
// invalid-argument.
const json kDelete = {{"__op", "delete"}};

class Documents : public ::testing::Test {
 protected:
  // Members are built in the order they are declared: the sign-up needs the running harness and
  // the home path needs the new uid, so the three must stay in this order. Googletest builds the
  // fixture anew for each test, so no test sees another's documents through it.
  CloudHarness cloud;
  Account user = cloud.sign_up("docs@example.test");
  std::string home = "users/" + user.uid;

  // Returns a null JSON value when the document has no "data", as after a delete, so a comparison
  // with expected fields fails plainly instead of throwing. A wrong status is only recorded and
  // the test goes on.
  json data_of(const std::string& path) {
    const auto reply = cloud.read(user.id_token, path);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json_body()["document"].value("data", json());
  }
};

TEST_F(Documents, SetMergeUpdateDeleteRoundTrip) {
  ASSERT_EQ(cloud.set(user.id_token, home, {{"a", 1}, {"nested", {{"x", 1}, {"y", 2}}}}).status,
            200);
  EXPECT_EQ(data_of(home), json({{"a", 1}, {"nested", {{"x", 1}, {"y", 2}}}}));

  // A merge joins nested maps key by key: x keeps its 1 from the set above, y goes from 2 to 3, z
  // is added, and the sentinel drops a.
  ASSERT_EQ(
      cloud
          .commit(user.id_token,
                  {write_op("merge", home, {{"nested", {{"y", 3}, {"z", 4}}}, {"a", kDelete}})})
          .status,
      200);
  EXPECT_EQ(data_of(home), json({{"nested", {{"x", 1}, {"y", 3}, {"z", 4}}}}));

  // Keys of an update are dotted paths, so siblings of the named field survive: x becomes 10 while
  // y stays 3. Maps missing on the way, here deep and new, are created, and nested.z is taken out
  // again.
  ASSERT_EQ(
      cloud
          .commit(user.id_token,
                  {write_op("update", home,
                            {{"nested.x", 10}, {"deep.new.field", true}, {"nested.z", kDelete}})})
          .status,
      200);
  EXPECT_EQ(data_of(home),
            json({{"nested", {{"x", 10}, {"y", 3}}}, {"deep", {{"new", {{"field", true}}}}}}));

  // A set keeps nothing of the earlier document: nested and deep must both be gone.
  ASSERT_EQ(cloud.set(user.id_token, home, {{"replaced", "whole"}}).status, 200);
  EXPECT_EQ(data_of(home), json({{"replaced", "whole"}}));

  ASSERT_EQ(cloud.commit(user.id_token, {write_op("delete", home)}).status, 200);
  // Reading a deleted document is no error: the answer has exists set to false and leaves data
  // out. The value is const, and operator[] on a const json must not be given a missing key, hence
  // contains() for data.
  const auto gone = cloud.read(user.id_token, home).json_body()["document"];
  EXPECT_EQ(gone["exists"], false);
  EXPECT_FALSE(gone.contains("data"));
}

TEST_F(Documents, UpdateOfAMissingDocumentFailsAndCreateRefusesAnExistingOne) {
  const auto update =
      cloud.commit(user.id_token, {write_op("update", home + "/pets/none", {{"a", 1}})});
  EXPECT_EQ(update.status, 404);
  EXPECT_EQ(update.error_code(), "not-found");
  ASSERT_EQ(cloud.commit(user.id_token, {write_op("create", home + "/pets/p1", {{"a", 1}})}).status,
            200);
  // The refused create carries another value, a = 2, so the read after it can tell whether the
  // stored 1 was overwritten.
  const auto again =
      cloud.commit(user.id_token, {write_op("create", home + "/pets/p1", {{"a", 2}})});
  EXPECT_EQ(again.error_code(), "already-exists");
  EXPECT_EQ(data_of(home + "/pets/p1"), json({{"a", 1}}));
}

TEST_F(Documents, ServerTimeStampsShareOneCommitTimePerBatch) {
  // The sentinel stands once at the top level and once inside a nested map, in two kinds of write,
  // so both places are shown to be filled in. The merge also creates its document, as pets/b does
  // not exist yet.
  const auto reply = cloud.commit(
      user.id_token, {write_op("set", home + "/pets/a", {{"createdAt", kServerTime}}),
                      write_op("merge", home + "/pets/b", {{"meta", {{"at", kServerTime}}}})});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const auto commit_time = reply.json_body()["commitTime"];
  EXPECT_TRUE(commit_time["seconds"].is_number_integer());
  EXPECT_TRUE(commit_time["nanoseconds"].is_number_integer());
  EXPECT_EQ(data_of(home + "/pets/a")["createdAt"], commit_time);
  EXPECT_EQ(data_of(home + "/pets/b")["meta"]["at"], commit_time);
  // On the write that creates a document its two times are equal, and both are the commit time
  // rather than a clock reading of their own.
  const auto doc = cloud.read(user.id_token, home + "/pets/a").json_body()["document"];
  EXPECT_EQ(doc["createTime"], commit_time);
  EXPECT_EQ(doc["updateTime"], commit_time);

  // A second commit moves updateTime and leaves createTime alone. Only the versions are compared
  // for growth, since two commits close together might carry times that are hard to tell apart.
  const auto later = cloud.commit(user.id_token, {write_op("merge", home + "/pets/a", {{"n", 1}})});
  const auto after = cloud.read(user.id_token, home + "/pets/a").json_body()["document"];
  EXPECT_EQ(after["createTime"], commit_time);
  EXPECT_EQ(after["updateTime"], later.json_body()["commitTime"]);
  EXPECT_GT(later.json_body()["version"].get<long>(), reply.json_body()["version"].get<long>());
}

TEST_F(Documents, AddGeneratesTwentyCharacterIds) {
  std::set<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    // An add names a collection instead of a path. The server picks the id, so the client learns
    // the full path only from writeResults.
    const auto reply = cloud.commit(
        user.id_token, {{{"op", "add"}, {"collection", home + "/pets"}, {"data", {{"n", i}}}}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    const std::string path = reply.json_body()["writeResults"][0]["path"];
    const auto id = path.substr(path.rfind('/') + 1);
    // regex_match has to cover the whole id, so 19 or 21 characters would fail as well as a
    // character outside the set.
    EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9]{20}"))) << id;
    EXPECT_EQ(data_of(path)["n"], i);
    ids.insert(id);
  }
  // The set swallows duplicates, so a size of 3 means the three ids differ.
  EXPECT_EQ(ids.size(), 3u);
}

TEST_F(Documents, ABatchIsAllOrNothing) {
  const auto other = cloud.sign_up("other@example.test");
  // The first write would be allowed alone. The second reaches into another account's documents,
  // and its refusal has to take the first down with it.
  const auto refused = cloud.commit(
      user.id_token, {write_op("set", home + "/pets/ok", {{"a", 1}}),
                      write_op("set", "users/" + other.uid + "/pets/stolen", {{"a", 1}})});
  EXPECT_EQ(refused.error_code(), "permission-denied");
  // Here both paths belong to the user, and the batch fails because the update finds no document.
  // The set listed before it must still leave nothing behind.
  const auto missing =
      cloud.commit(user.id_token, {write_op("set", home + "/pets/ok", {{"a", 1}}),
                                   write_op("update", home + "/pets/none", {{"a", 1}})});
  EXPECT_EQ(missing.error_code(), "not-found");
  // One read covers both batches, as each tried to set this same document.
  EXPECT_EQ(cloud.read(user.id_token, home + "/pets/ok").json_body()["document"]["exists"], false);
}

TEST_F(Documents, BatchesHoldAtMostFiveHundredWrites) {
  json writes = json::array();
  for (int i = 0; i < 500; ++i)
    writes.push_back(write_op("set", home + "/pets/p" + std::to_string(i), {{"i", i}}));
  EXPECT_EQ(cloud.commit(user.id_token, writes).status, 200);
  // The same array grows to 501 writes, one past the limit.
  writes.push_back(write_op("set", home + "/pets/p500", {{"i", 500}}));
  const auto over = cloud.commit(user.id_token, writes);
  EXPECT_EQ(over.error_code(), "invalid-argument");
  // Only p500 can show whether part of the refused batch was applied, because p0 to p499 already
  // exist from the first commit.
  EXPECT_EQ(cloud.read(user.id_token, home + "/pets/p500").json_body()["document"]["exists"],
            false);
}

TEST_F(Documents, BadInputIsRefusedAndChangesNothing) {
  const std::string long_id(1501, 'x');
  // The string alone takes 1,048,576 bytes, so the document around it, with its field name, is
  // larger still.
  const std::string big(1'048'576, 'b');
  struct Case {
    std::string name;
    json body;
  };
  // Each case breaks one rule of the path, the write, the body or the data. For "odd segments",
  // users/uid/pets has three segments, which names a collection, while a document path has an even
  // number.
  const Case cases[] = {
      {"empty segment", {{"writes", {write_op("set", "users//x", {{"a", 1}})}}}},
      {"dot dot", {{"writes", {write_op("set", "users/../x", {{"a", 1}})}}}},
      {"odd segments", {{"writes", {write_op("set", home + "/pets", {{"a", 1}})}}}},
      {"long id", {{"writes", {write_op("set", home + "/pets/" + long_id, {{"a", 1}})}}}},
      {"unknown write field",
       {{"writes", {{{"op", "set"}, {"path", home}, {"data", {}}, {"x", 1}}}}}},
      {"unknown body field", {{"writes", json::array()}, {"atomic", true}}},
      {"unknown op", {{"writes", {write_op("upsert", home, {{"a", 1}})}}}},
      {"data not an object", {{"writes", {write_op("set", home, json::array({1}))}}}},
      {"writes not an array", {{"writes", "set"}}},
      {"unknown sentinel", {{"writes", {write_op("set", home, {{"a", {{"__op", "increment"}}}})}}}},
      {"delete in a set", {{"writes", {write_op("set", home, {{"a", kDelete}})}}}},
      {"reserved field", {{"writes", {write_op("set", home, {{"__name__", 1}})}}}},
      {"bad field path", {{"writes", {write_op("update", home, {{"a..b", 1}})}}}},
      {"too big", {{"writes", {write_op("set", home, {{"blob", big}})}}}},
  };
  for (const auto& c : cases) {
    // Posts the raw body rather than going through commit(), since some cases are about the body
    // itself, such as an extra top-level field or writes that are not an array.
    const auto reply = cloud.post("/documents/commit", c.body, user.id_token);
    EXPECT_EQ(reply.status, 400) << c.name << ": " << reply.body;
    EXPECT_EQ(reply.error_code(), "invalid-argument") << c.name;
  }
  // Several cases target the home document, which this test never writes successfully, so it must
  // still be missing at the end.
  EXPECT_EQ(cloud.read(user.id_token, home).json_body()["document"]["exists"], false);
  const auto bad_get = cloud.post("/documents/get", {{"path", "users"}}, user.id_token);
  EXPECT_EQ(bad_get.error_code(), "invalid-argument");
}

// Whole documents, merges and dotted update paths meet one depth limit,
// checked before the write is applied: a path of 200,000 names used to build
// a document that deep and take the process down while serialising it.
TEST_F(Documents, EveryWriteMeetsOneDepthLimit) {
  // The document has to exist first: an update of a missing one answers not-found, which would
  // hide the depth check.
  ASSERT_EQ(cloud.set(user.id_token, home, {{"a", 1}}).status, 200);
  // Joins the given number of names with dots: path_of(3) is "n.n.n", which is three levels deep
  // once applied.
  auto path_of = [](int names) {
    std::string path = "n";
    for (int i = 1; i < names; ++i) path += ".n";
    return path;
  };
  // Wraps from the inside out: nested(2) is {"n": {"n": 1}}. So nested(20) is as deep as the
  // document path_of(20) builds, and both kinds of write can be held to the same number.
  auto nested = [](int maps) {
    json value = 1;
    for (int i = 0; i < maps; ++i) value = json{{"n", value}};
    return value;
  };
  struct Case {
    std::string name;
    json write;
    bool accepted;
  };
  // The limit is 20 levels, counted over path and value together: 20 names with a map {"x": 1}
  // under them make 21 and are refused, though the path alone would pass. The cases run in order
  // on one document, so an accepted write changes what the next one meets.
  const Case cases[] = {
      {"update path at the limit", write_op("update", home, {{path_of(20), 1}}), true},
      {"update path one past", write_op("update", home, {{path_of(21), 1}}), false},
      {"update path with a map under it", write_op("update", home, {{path_of(20), {{"x", 1}}}}),
       false},
      {"update path of 200,000 names", write_op("update", home, {{path_of(200'000), 1}}), false},
      {"document at the limit", write_op("set", home, nested(20)), true},
      {"document one past", write_op("set", home, nested(21)), false},
      {"merge one past", write_op("merge", home, nested(21)), false},
  };
  for (const auto& c : cases) {
    const auto reply = cloud.commit(user.id_token, {c.write});
    // Cuts the body to 300 characters, so that a failure does not flood the output if the answer
    // is long.
    EXPECT_EQ(reply.status, c.accepted ? 200 : 400) << c.name << ": " << reply.body.substr(0, 300);
    if (!c.accepted) {
      EXPECT_EQ(reply.error_code(), "invalid-argument") << c.name;
    }
  }
  // Shows that the service still answers after the 200,000 names and can serialise what the
  // accepted writes left.
  EXPECT_EQ(cloud.read(user.id_token, home).status, 200);
}

TEST_F(Documents, QueriesFilterOrderAndLimit) {
  const auto pets = home + "/pets";
  // The documents differ on purpose: tag holds 1, "1", true and 1.0 to tell types apart, and d has
  // no rank, to show what ordering does with a missing field.
  ASSERT_EQ(
      cloud
          .commit(user.id_token,
                  {write_op("set", pets + "/a", {{"type", "bug"}, {"rank", 3}, {"tag", 1}}),
                   write_op("set", pets + "/b", {{"type", "cat"}, {"rank", 1}, {"tag", "1"}}),
                   write_op("set", pets + "/c", {{"type", "bug"}, {"rank", 2}, {"tag", true}}),
                   write_op("set", pets + "/d", {{"type", "bug"}, {"tag", 1.0}})})
          .status,
      200);
  auto paths = [&](const json& query) {
    std::vector<std::string> out;
    const auto reply = cloud.query(user.id_token, query);
    EXPECT_EQ(reply.status, 200) << reply.body;
    // Keeps the parsed body in a variable of its own: looping straight over
    // json_body()["documents"] would leave the loop with a reference into a temporary that is
    // already destroyed.
    const auto body = reply.json_body();
    for (const auto& doc : body["documents"]) out.push_back(doc["path"]);
    return out;
  };
  using V = std::vector<std::string>;
  struct Case {
    std::string name;
    json query;
    V expected;
  };
  // Without orderBy the results come by id. tag == 1 finds a (1) and d (1.0), but neither b ("1")
  // nor c (true). Ordering by rank leaves d out and gives b 1, c 2, a 3. The limit is applied
  // after sorting, so descending with limit 2 gives a and c.
  const Case cases[] = {
      {"all by id", {{"collection", pets}}, V{pets + "/a", pets + "/b", pets + "/c", pets + "/d"}},
      {"equality",
       {{"collection", pets}, {"where", {{{"field", "type"}, {"op", "=="}, {"value", "bug"}}}}},
       V{pets + "/a", pets + "/c", pets + "/d"}},
      {"numbers equal across int and float",
       {{"collection", pets}, {"where", {{{"field", "tag"}, {"op", "=="}, {"value", 1}}}}},
       V{pets + "/a", pets + "/d"}},
      {"ascending without the field's holders",
       {{"collection", pets}, {"orderBy", {{{"field", "rank"}}}}},
       V{pets + "/b", pets + "/c", pets + "/a"}},
      {"descending with limit",
       {{"collection", pets},
        {"orderBy", {{{"field", "rank"}, {"direction", "desc"}}}},
        {"limit", 2}},
       V{pets + "/a", pets + "/c"}},
      {"filter and order",
       {{"collection", pets},
        {"where", {{{"field", "type"}, {"op", "=="}, {"value", "bug"}}}},
        {"orderBy", {{{"field", "rank"}, {"direction", "desc"}}}}},
       V{pets + "/a", pets + "/c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(paths(c.query), c.expected) << c.name;

  struct Bad {
    std::string name;
    json query;
  };
  // Each of these is refused rather than answered in part: a limit of 0 does not mean "no limit",
  // and users/uid has two segments, so it names a document where a collection is needed.
  const Bad bad[] = {
      {"inequality",
       {{"collection", pets}, {"where", {{{"field", "rank"}, {"op", ">"}, {"value", 1}}}}}},
      {"document path", {{"collection", home}}},
      {"zero limit", {{"collection", pets}, {"limit", 0}}},
      {"two orderings", {{"collection", pets}, {"orderBy", {{{"field", "a"}}, {{"field", "b"}}}}}},
      {"unknown field", {{"collection", pets}, {"startAt", 1}}},
  };
  for (const auto& c : bad)
    EXPECT_EQ(cloud.query(user.id_token, c.query).error_code(), "invalid-argument") << c.name;
}

TEST_F(Documents, ValuesOfDifferentTypesOrderAsTheHostedDatabaseOrdersThem) {
  const auto col = home + "/mixed";
  // Listed out of order: the ids d0 to d6 follow this list, so a result sorted by id instead of by
  // value would not match.
  const json values[] = {
      "text", json({{"seconds", 5}, {"nanoseconds", 0}}), 2.5, false, nullptr, json({{"k", 1}}),
      -1};
  json writes = json::array();
  int i = 0;
  for (const auto& v : values)
    writes.push_back(write_op("set", col + "/d" + std::to_string(i++), {{"v", v}}));
  ASSERT_EQ(cloud.commit(user.id_token, writes).status, 200);
  const auto reply =
      cloud.query(user.id_token, {{"collection", col}, {"orderBy", {{{"field", "v"}}}}});
  std::vector<json> order;
  const auto body = reply.json_body();
  for (const auto& doc : body["documents"]) order.push_back(doc["data"]["v"]);
  // The order is null, booleans, numbers, time stamps, strings, maps. Integers and floats share
  // one scale, so -1 comes before 2.5. A map of seconds and nanoseconds sorts as a time stamp,
  // ahead of "text", while the ordinary map comes last.
  const std::vector<json> expected = {
      nullptr, false,           -1, 2.5, json({{"seconds", 5}, {"nanoseconds", 0}}),
      "text",  json({{"k", 1}})};
  EXPECT_EQ(order, expected);
}

TEST_F(Documents, ConcurrentWritersLastOneWinsWithoutTornDocuments) {
  constexpr int kRounds = 40;
  // Each round fills all eight fields with the writer's own letter, 16,000 characters in all, so a
  // document mixed from two writes would show both letters.
  auto writer = [&](char fill) {
    for (int i = 0; i < kRounds; ++i) {
      json data;
      for (int f = 0; f < 8; ++f) data["f" + std::to_string(f)] = std::string(2000, fill);
      EXPECT_EQ(cloud.set(user.id_token, home + "/pets/shared", data).status, 200);
    }
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  const auto data = data_of(home + "/pets/shared");
  ASSERT_EQ(data.size(), 8u);
  // Either thread may finish last, so the winner is read from the first field and the other fields
  // are held to it.
  const char winner = data["f0"].get<std::string>()[0];
  for (const auto& [name, value] : data.items())
    EXPECT_EQ(value.get<std::string>(), std::string(2000, winner)) << name;
}

TEST(Quota, ADailyWriteQuotaAnswersResourceExhausted) {
  CloudHarness cloud([](CloudConfig& c) { c.daily_write_quota = 3; });
  const auto user = cloud.sign_up("quota@example.test");
  const auto home = "users/" + user.uid;
  // All three writes pass with a quota of 3, so the sign-up before them has not used any of it.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(cloud.set(user.id_token, home + "/pets/p" + std::to_string(i), {{"i", i}}).status,
              200);
  const auto over = cloud.set(user.id_token, home + "/pets/p3", {{"i", 3}});
  EXPECT_EQ(over.status, 429);
  EXPECT_EQ(over.error_code(), "resource-exhausted");
  // The refused write must leave no document, as the quota is no use if it only changes the
  // answer.
  EXPECT_EQ(cloud.read(user.id_token, home + "/pets/p3").json_body()["document"]["exists"], false);
  // A spent quota refuses the account's live queries too, reads stay open.
  const json pets = {{"query", {{"collection", home + "/pets"}}}};
  const auto listen = cloud.post("/listen", {{"target", pets}}, user.id_token);
  EXPECT_EQ(listen.status, 429);
  EXPECT_EQ(listen.error_code(), "resource-exhausted");
  EXPECT_EQ(cloud.read(user.id_token, home + "/pets/p0").status, 200);
  // Another account's writes are counted apart.
  const auto other = cloud.sign_up("quota2@example.test");
  EXPECT_EQ(cloud.set(other.id_token, "users/" + other.uid, {{"a", 1}}).status, 200);
  EXPECT_EQ(
      cloud.post("/listen", {{"target", {{"document", "users/" + other.uid}}}}, other.id_token)
          .status,
      200);
}

// No read holds a reader thread for long: past its time it is stopped, and
// the service answers deadline-exceeded.
TEST(ReadTimeout, StopsARunawayReadAndTheReaderServesAgain) {
  // Declared first and so destroyed last: the data folder outlives the database that uses it.
  TempFolder dir;
  storage::StorageSettings settings;
  settings.data_dir = dir.path().string();
  settings.database_url = database_url_for(dir.path());
  // With a single reader, the second read below can be served only if the endless one has really
  // let go of it.
  settings.readers = 1;
  settings.read_timeout = std::chrono::milliseconds(50);
  auto database = storage::open_storage(settings);
  net::asio::io_context io;
  // Stays empty if the endless read ends without a StorageError, and an empty optional never
  // equals a kind, so the check below fails in that case too.
  std::optional<storage::StorageError::Kind> kind;
  std::int64_t after = 0;
  // The coroutine refers to locals of the test by reference. That holds because io.run() below
  // returns only when it has finished, while they are all alive.
  net::asio::co_spawn(
      io,
      [&]() -> net::awaitable<void> {
        try {
          // Counts for hours unless stopped.
          auto endless = database->transact(
              storage::Access::read, [](storage::Session& db) -> net::awaitable<void> {
                auto counting = db.run(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                    "SELECT count(*) FROM n",
                    {});
                // An Asio awaitable can be moved but not copied, and co_await takes it as an
                // rvalue, hence the move of the named one.
                co_await std::move(counting);
              });
          co_await std::move(endless);
        } catch (const storage::StorageError& e) {
          // C++ forbids co_await inside a catch handler, so the handler only notes the kind and
          // the second read starts after it.
          kind = e.kind();
        }
        auto again = database->transact(storage::Access::read,
                                        [&after](storage::Session& db) -> net::awaitable<void> {
                                          auto seven = db.run("SELECT 7", {});
                                          after = (co_await std::move(seven)).integer(0, 0);
                                        });
        co_await std::move(again);
      },
      net::asio::detached);
  io.run();
  EXPECT_EQ(kind, storage::StorageError::Kind::timeout);
  EXPECT_EQ(after, 7);
  database->shutdown();
}

TEST(QuotaOff, IsTheDefault) {
  CloudHarness cloud;
  const auto user = cloud.sign_up("noquota@example.test");
  json writes = json::array();
  for (int i = 0; i < 200; ++i)
    writes.push_back(
        write_op("set", "users/" + user.uid + "/pets/p" + std::to_string(i), {{"i", i}}));
  EXPECT_EQ(cloud.commit(user.id_token, writes).status, 200);
  // The same 200 documents are written again, which makes 400 writes by one account with the
  // configuration left as it is.
  EXPECT_EQ(cloud.commit(user.id_token, writes).status, 200);
}

}  // namespace
}  // namespace glimmet::cloud::testing
