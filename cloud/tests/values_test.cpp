// Document values and paths: ordering keys, time stamps, merges and field
// updates, path checks.
#include <gtest/gtest.h>

#include "cloud/documents/paths.hpp"
#include "cloud/documents/value.hpp"
#include "cloud/errors.hpp"

namespace glimmet::cloud::documents {
namespace {

// The sequence fixes both the order between kinds (null, booleans, numbers, time stamps, strings,
// arrays, maps) and the order within each. Time stamps compare seconds before nanoseconds, so -1 s
// with 999 ns comes before 0 s. Arrays compare element by element, with a prefix first: [1], [1,
// 2], [2].
TEST(OrderKeys, FollowTheHostedDatabaseOrder) {
  // Each value sorts strictly before the next.
  const json ascending[] = {nullptr,
                            false,
                            true,
                            -1e300,
                            -2,
                            0,
                            1.5,
                            2,
                            json({{"seconds", -1}, {"nanoseconds", 999}}),
                            json({{"seconds", 0}, {"nanoseconds", 0}}),
                            json({{"seconds", 0}, {"nanoseconds", 1}}),
                            json({{"seconds", 1700000000}, {"nanoseconds", 0}}),
                            "",
                            "A",
                            "a",
                            "ab",
                            "b",
                            json::array(),
                            json::array({1}),
                            json::array({1, 2}),
                            json::array({2}),
                            json::object(),
                            json({{"a", 1}}),
                            json({{"b", 0}})};
  // Comparing neighbours is enough, since "less than" on keys carries over to pairs further apart.
  // The bound i + 1 stops at the last pair.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i)
    EXPECT_LT(order_key(ascending[i]), order_key(ascending[i + 1]))
        << ascending[i].dump() << " < " << ascending[i + 1].dump();
}

TEST(OrderKeys, EqualValuesShareAKey) {
  // An integer and a floating-point number of equal value must give one key, and the sign of zero
  // must not show in it.
  const std::pair<json, json> equal[] = {{1, 1.0}, {0, -0.0}, {"x", "x"}};
  for (const auto& [a, b] : equal) EXPECT_EQ(order_key(a), order_key(b)) << a << " " << b;
  // The kind is part of the key, so the number 1 matches neither the string "1" nor true.
  EXPECT_NE(order_key(1), order_key("1"));
  EXPECT_NE(order_key(true), order_key(1));
}

TEST(OrderKeys, OfAStoredField) {
  // The field is looked up in the document's JSON text by a dotted path. A path that leads
  // nowhere, or goes on through a number as in "n.deeper", gives no key instead of the key of
  // null.
  const auto doc = R"({"a":{"b":"x"},"n":3})";
  EXPECT_EQ(order_key_of_field(doc, "a.b"), order_key("x"));
  EXPECT_EQ(order_key_of_field(doc, "n"), order_key(3));
  EXPECT_FALSE(order_key_of_field(doc, "missing").has_value());
  EXPECT_FALSE(order_key_of_field(doc, "n.deeper").has_value());
}

// A stored document may hold values nested deeper than writes now allow
// (written before the limit was kept): their keys are built without
// recursion, and levels past the limit add nothing.
TEST(OrderKeys, OfValuesNestedBeyondTheLimitNeedNoStack) {
  // Each round opens a map and an array, so 400,000 rounds make 800,000 levels, enough to exhaust
  // the stack if each level took a call.
  std::string text;
  constexpr int kLevels = 400'000;
  for (int i = 0; i < kLevels; ++i) text += R"({"a":[)";
  for (int i = 0; i < kLevels; ++i) text += "]}";
  const auto document = R"({"deep":)" + text + "}";
  const auto key = order_key_of_field(document, "deep");
  ASSERT_TRUE(key.has_value());
  // The text is several megabytes long, so a key under 10,000 bytes shows that deep levels were
  // left out of it.
  EXPECT_LT(key->size(), 10'000u);
  // Below the limit the key still tells nested values apart.
  json shallow = json::array({json{{"a", 1}}});
  EXPECT_NE(order_key(shallow), order_key(json::array({json{{"a", 2}}})));
}

TEST(Writes, OneDepthLimitForDocumentsAndFieldPaths) {
  // The path starts with one name and the loop begins at 1, so it ends with exactly
  // kMaxNestingDepth names, the count that validate_field_path returns.
  std::string at_limit = "a";
  for (int i = 1; i < kMaxNestingDepth; ++i) at_limit += ".a";
  EXPECT_EQ(validate_field_path(at_limit), kMaxNestingDepth);
  EXPECT_THROW(validate_field_path(at_limit + ".a"), CloudError);
  // 200,000 names: refused from the count alone.
  std::string huge = "a";
  for (int i = 0; i < 200'000; ++i) huge += ".a";
  EXPECT_THROW(validate_field_path(huge), CloudError);
  // A value under a path sits at the path's depth.
  EXPECT_NO_THROW(validate_value(1, true, kMaxNestingDepth));
  // The last argument is the depth at which the value itself sits. A plain value fits at the
  // limit, but a map there would put its field one level below it, so a map has to start one level
  // higher.
  EXPECT_THROW(validate_value(json{{"x", 1}}, true, kMaxNestingDepth), CloudError);
  EXPECT_NO_THROW(validate_value(json{{"x", 1}}, true, kMaxNestingDepth - 1));
}

TEST(Writes, MergeAndUpdateFollowFieldPaths) {
  // A fixed time stands in for the server's clock, so the field set by serverTimestamp can be
  // compared exactly.
  const Timestamp at{100, 5};
  json doc = {{"a", {{"x", 1}, {"y", 2}}}, {"keep", true}, {"t", at.to_json()}};
  merge_into(
      doc,
      {{"a", {{"y", 3}}}, {"b", {{"__op", "serverTimestamp"}}}, {"keep", {{"__op", "delete"}}}},
      at);
  // Merging goes into nested maps: a.x survives while a.y changes from 2 to 3. The delete marker
  // removes "keep" and is not stored itself.
  EXPECT_EQ(doc, json({{"a", {{"x", 1}, {"y", 3}}}, {"b", at.to_json()}, {"t", at.to_json()}}));
  // A time stamp is a value, not a map to merge into.
  merge_into(doc, {{"t", {{"seconds", 7}, {"nanoseconds", 0}}}}, at);
  EXPECT_EQ(doc["t"], json({{"seconds", 7}, {"nanoseconds", 0}}));
  // The map "z" does not exist yet, so the update has to create it on the way to "deep".
  update_field(doc, "a.z.deep", 9, at);
  update_field(doc, "a.x", {{"__op", "delete"}}, at);
  EXPECT_EQ(doc["a"], json({{"y", 3}, {"z", {{"deep", 9}}}}));
}

TEST(Writes, ValuesAreChecked) {
  json deep = 1;
  for (int i = 0; i < 25; ++i) deep = json{{"d", deep}};
  // In order: nesting that is too deep, an empty field name, a name wrapped in double underscores,
  // an unknown operation, an array directly inside an array, and an operation inside an array.
  const json bad[] = {deep,
                      {{"", 1}},
                      {{"__x__", 1}},
                      {{"a", {{"__op", "increment"}}}},
                      {{"a", json::array({json::array({1})})}},
                      {{"a", json::array({{{"__op", "serverTimestamp"}}})}}};
  for (const auto& value : bad) EXPECT_THROW(validate_value(value, true), CloudError) << value;
  // The second argument tells whether a delete marker is acceptable: the same value is refused
  // with false and passes with true.
  EXPECT_THROW(validate_value({{"a", {{"__op", "delete"}}}}, false), CloudError);
  EXPECT_NO_THROW(validate_value({{"a", {{"__op", "delete"}}}}, true));
}

TEST(Paths, AreCheckedSegmentBySegment) {
  // A document path needs an even number of segments, so "users" and "a/b/c" fail. The others
  // break rules for a single segment: empty, a dot name, a control character, double underscores
  // around it, or 1,501 characters.
  const std::string bad_documents[] = {"",
                                       "users",
                                       "users/",
                                       "/users/a",
                                       "users//a",
                                       "users/..",
                                       "users/.",
                                       "a/b/c",
                                       "users/a\x01",
                                       "users/__id__",
                                       "users/" + std::string(1501, 'x')};
  for (const auto& path : bad_documents)
    EXPECT_THROW(parse_document_path(path), CloudError) << path;
  const auto ok = parse_document_path("chats/c1/messages/m1");
  // The parent is everything before the last segment, which is the id.
  EXPECT_EQ(ok.parent, "chats/c1/messages");
  EXPECT_EQ(ok.id, "m1");
  // Collection paths are the reverse of document paths: an odd number of segments, here three, is
  // accepted and two are refused.
  EXPECT_THROW(parse_collection_path("chats/c1"), CloudError);
  EXPECT_EQ(parse_collection_path("chats/c1/messages").size(), 3u);
}

}  // namespace
}  // namespace glimmet::cloud::documents
