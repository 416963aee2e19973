// Request bodies: JSON and form bodies become the endpoint's input; bad or
// oversized ones are answered before any endpoint runs.
#include <gtest/gtest.h>

#include "core/base64.hpp"
#include "server/frame/body_parser.hpp"
#include "server/frame/json_check.hpp"
#include "server/frame/large_field.hpp"
#include "server/media/base64_field.hpp"
#include "server/tests/test_server.hpp"

namespace glimmet::server::testing {
namespace {

using nlohmann::json;

// Sends back the parsed body and the token's "sub", so a test can see what an endpoint is given.
// The handler dereferences request.user, so requests meant to reach it carry a token.
void add_echo(TestServer& server) {
  server.api().router().add(
      "POST", "/api/test/echo", [](ApiRequest& request) -> net::awaitable<ApiResponse> {
        co_return ApiResponse::json(
            200, {{"body", request.body}, {"uid", request.user->value("sub", "")}});
      });
}

TEST(FormBodies, NestedFieldsBecomeObjectsAndLists) {
  struct Case {
    const char* form;
    json expected;
  };
  // Repeated names and "[]" build lists, and small indexes do too, closing gaps: sparse[7] gives a
  // list of one. Index 100 is treated as an object key instead. Five bracket levels below the
  // first name become objects, and whatever follows stays one literal key, here "[g]". Brackets
  // may arrive percent-encoded, a name without "=" has the value "", pairs without a name are
  // dropped, and the invalid escape "%zz" is kept as written.
  const Case cases[] = {
      {"a=1&b=two+words", {{"a", "1"}, {"b", "two words"}}},
      {"a=1&a=2", {{"a", {"1", "2"}}}},
      {"user[name]=Ada&user[langs][]=en&user[langs][]=fr",
       {{"user", {{"name", "Ada"}, {"langs", {"en", "fr"}}}}}},
      {"list[0]=x&list[1]=y", {{"list", {"x", "y"}}}},
      {"sparse[7]=only", {{"sparse", {"only"}}}},
      {"big[100]=v", {{"big", {{"100", "v"}}}}},
      {"a%5Bb%5D=%E2%9C%93", {{"a", {{"b", "\u2713"}}}}},
      {"flag&empty=", {{"flag", ""}, {"empty", ""}}},
      {"a[b][c][d][e][f][g]=deep",
       {{"a", {{"b", {{"c", {{"d", {{"e", {{"f", {{"[g]", "deep"}}}}}}}}}}}}}}},
      {"&&=x&bad=%zz", {{"bad", "%zz"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(parse_form(c.form), c.expected);
  }
}

TEST(JsonBodies, ParsedForEndpointsAndRefusedWhenMalformed) {
  TestServer server;
  add_echo(server);
  auto ok = server.signed_in("POST", "/api/test/echo", R"({"prompt":"hi","n":[1,2]})");
  ASSERT_EQ(ok.status, 200);
  EXPECT_EQ(ok.json()["body"], json({{"prompt", "hi"}, {"n", {1, 2}}}));
  EXPECT_EQ(ok.json()["uid"], "user-1");

  // The string and the 42 are valid JSON, but a body has to be an object or a list. 2e308 is
  // well-formed too, yet larger than the greatest double, about 1.8e308.
  for (const char* bad :
       {"{\"prompt\":", "\"just a string\"", "42", "{} trailing", "[1,,2]", "{\"n\": 2e308}"}) {
    SCOPED_TRACE(bad);
    // Body errors come before the identity check, so no token is needed to see them.
    auto reply =
        server.request("POST", "/api/test/echo", {{"Content-Type", "application/json"}}, bad);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json()["error"], "SyntaxError");
    EXPECT_TRUE(reply.json()["message"].is_string());
  }
  // The brackets balance, so the grammar is fine and the 400 is about the depth of 100,000 nested
  // lists. It also shows that such a body gets an answer and does not exhaust the stack.
  auto deep = server.signed_in("POST", "/api/test/echo",
                               std::string(100000, '[') + std::string(100000, ']'));
  EXPECT_EQ(deep.status, 400);
}

TEST(JsonBodies, FormAndOtherContentTypes) {
  TestServer server;
  add_echo(server);
  // These requests choose their own Content-Type through request(), so the token has to be added
  // by hand.
  const auto token = server.identity().mint_for("user-1");
  auto form = server.request("POST", "/api/test/echo",
                             {{"Authorization", "Bearer " + token},
                              {"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"}},
                             "a[b]=1");
  EXPECT_EQ(form.json()["body"], json({{"a", {{"b", "1"}}}}));
  // A text/plain body is not parsed at all: the broken JSON causes no error and the endpoint gets
  // an empty object.
  auto text = server.request("POST", "/api/test/echo",
                             {{"Authorization", "Bearer " + token}, {"Content-Type", "text/plain"}},
                             "{not json");
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.json()["body"], json::object());
}

// An upload's base64 stays in the body's text: found there as the parser
// would read the member, and decoded from its escaped form exactly as the
// unescaped string would be.
TEST(LargeFields, AreFoundAsParsingReadsThem) {
  struct Case {
    const char* json;
    std::optional<std::string> content;  // the escaped text between the quotes
  };
  const Case cases[] = {
      {R"({"f":"abc","x":1})", "abc"},
      {R"( { "x" : [1, {"f": "no"}], "f" : "a\"b\\" } )", R"(a\"b\\)"},
      {R"({"\u0066":"escaped key"})", "escaped key"},
      {R"({"f":"first","f":"last"})", "last"},
      {R"({"f":"string","f":5})", std::nullopt},
      {R"({"f":{"f":"nested"}})", std::nullopt},
      {R"(["f","x"])", std::nullopt},
      {R"({"ff":"other"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto checked = check_json(c.json, "f");
    ASSERT_TRUE(checked.ok);
    const auto& range = checked.member;
    // Has to be an ASSERT: the lines below dereference both optionals once the range is known to
    // exist.
    ASSERT_EQ(range.has_value(), c.content.has_value());
    if (!range) continue;
    const std::string_view text(c.json);
    // The range is half open and leaves the quotes out: in {"f":"abc","x":1} it runs from 6 to 9,
    // and cutting it leaves {"f":"","x":1}.
    EXPECT_EQ(text.substr(range->begin, range->end - range->begin), *c.content);
    // What is left parses to the same body with the member emptied.
    auto expected = json::parse(c.json);
    expected["f"] = "";
    EXPECT_EQ(json::parse(without_range(c.json, *range)), expected);
  }
}

// Large bodies are checked in place before the identity check: the checker
// accepts exactly what the parser accepts.
TEST(JsonChecks, AcceptWhatTheParserAccepts) {
  // No verdicts are listed, because the parser supplies them at run time; a new text needs nothing
  // more. The numbers cover the ends of the 64-bit ranges, values too large for a double (1e400,
  // or 1 with 400 zeros) and 1e-400, which merely underflows to zero. Among the strings are lone
  // surrogates, raw control bytes and invalid UTF-8: an overlong form (c0 af), an encoded
  // surrogate (ed a0 80) and a code point above U+10FFFF (f4 90 80 80). The texts with a NUL need
  // their explicit length, or they would end at that byte.
  const std::string texts[] = {
      R"({"a":[1,-0,2.5e-3,1E+2,true,false,null,"x\u00e9\ud83d\ude00\n"],"b":{}})",
      "[\"caf\xc3\xa9 \xf0\x9f\x98\x80\"]",
      "[18446744073709551615, -9223372036854775808, 1" + std::string(400, '0') + "]",
      "[1e400]",
      "[-1e400]",
      "[1e-400]",
      "[01]",
      "[1.]",
      "[.5]",
      "[-]",
      "[1e]",
      "[+1]",
      "[\"\\x\"]",
      "[\"\\u12\"]",
      "[\"\\ud800\"]",
      "[\"\\udc00\"]",
      "[\"\\ud800\\u0041\"]",
      "[\"\x01\"]",
      "[\"\x7f\"]",
      "[\"\xc0\xaf\"]",
      "[\"\xed\xa0\x80\"]",
      "[\"\xf4\x90\x80\x80\"]",
      "[\"\xe2\x82\"]",
      "[\"open]",
      "[1,]",
      "[1 2]",
      "{\"a\" 1}",
      "{\"a\":}",
      "{,}",
      "[]x",
      "[tru]",
      "[nul]",
      "{\"a\":1,}",
      "[[[]]]",
      "  {}  ",
      "{\"a\":1}\n",
      std::string("[]\0junk", 7),  // the parser ends at a NUL byte
      std::string("[1,\0]", 5),
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const auto checked = check_json(text);
    bool parsed = true, out_of_range = false;
    try {
      const auto value = json::parse(text);
      EXPECT_FALSE(value.is_discarded());
    } catch (const json::parse_error&) {
      parsed = false;
    } catch (const json::exception&) {
      // Reached by well-formed numbers that do not fit, such as 1e400. parse_error also derives
      // from json::exception, so its handler has to come first, or syntax errors would be counted
      // as out of range.
      parsed = false;
      out_of_range = true;
    }
    EXPECT_EQ(checked.ok, parsed);
    EXPECT_EQ(checked.number_out_of_range, out_of_range);
  }
}

TEST(LargeFields, DecodeAsTheLenientDecoderDecodesTheUnescapedText) {
  const char* escaped[] = {
      "aGVsbG8gd29ybGQ\\/",  // "\/" is '/'
      "aGVs\\nbG8\\r\\n",    // escaped line breaks are blanks
      "aGVsbG8=",
      "aGVsbG8==",
      "aGVsbA===",
      "aGVsbA====",
      "aGVsbA=====",
      "aG=Vs",
      "\\u0061GVsbG8",
      "aGVsbG8\\u00e9",
      "aGVsbG8\\x",
      "a",
      "",
      "====",
  };
  for (const char* text : escaped) {
    SCOPED_TRACE(text);
    // The quotes turn the text into a JSON string for the parser. An invalid escape such as \x
    // makes it fail, and then the direct decoder is expected to give nullopt as well.
    const auto unescaped = json::parse("\"" + std::string(text) + "\"", nullptr, false);
    const auto expected = unescaped.is_string()
                              ? core::base64_decode_lenient(unescaped.get<std::string>())
                              : std::nullopt;
    EXPECT_EQ(decode_base64_json(text), expected);
    if (unescaped.is_string()) {
      EXPECT_EQ(json_string_length(text), unescaped.get<std::string>().size());
    }
  }
}

TEST(BodyLimit, DeclaredOversizeIsRefusedBeforeReading) {
  // No echo route is needed, since the answer has to come from the declared length before any
  // endpoint runs.
  TestServer server;
  // 60 MiB announced, nothing sent: the answer must come without waiting for it.
  const auto reply = server.raw(
      "POST /api/test/echo HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Content-Length: 62914560\r\n\r\n",
      std::chrono::seconds(3));
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 413")) << reply.substr(0, 200);
  EXPECT_NE(reply.find(R"({"error":"PayloadTooLargeError","message":"request entity too large"})"),
            std::string::npos);
}

TEST(BodyLimit, ChunkedBodyIsCutOffAtTheLimit) {
  TestServer server([](ServerConfig& config) { config.body_limit = 64 * 1024; });
  add_echo(server);
  std::string request =
      "POST /api/test/echo HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Transfer-Encoding: chunked\r\n\r\n";
  // 16 * 1024 is hexadecimal 4000, the size written before each chunk below; the two have to
  // change together.
  const std::string chunk(16 * 1024, ' ');
  // Eight chunks make 131,072 bytes, twice the limit of 65,536. With no Content-Length to judge
  // by, the server has to count while it reads.
  for (int i = 0; i < 8; ++i) request += "4000\r\n" + chunk + "\r\n";
  request += "0\r\n\r\n";
  const auto reply = server.raw(request);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 413")) << reply.substr(0, 200);

  // At the limit exactly is fine.
  const std::string fits = "[" + std::string(64 * 1024 - 2, ' ') + "]";
  // The two brackets and 65,534 blanks make exactly 65,536 bytes, so the limit itself is still
  // allowed.
  EXPECT_EQ(server.signed_in("POST", "/api/test/echo", fits).status, 200);
}

TEST(RequestFraming, AmbiguousTransferEncodingIsRefusedAndNothingAfterItIsAnswered) {
  TestServer server;
  // Whatever follows the head would be a second, smuggled request.
  const std::string smuggled =
      "GET /api/diagnostics/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  struct Case {
    const char* name;
    std::string head;
  };
  // Each head begins with the HTTP version because it completes the request line built in the
  // loop. In these cases the end of the body is unclear, or the framing is not one the server
  // accepts, so it cannot tell where a next request would start.
  const Case cases[] = {
      {"chunked then identity", "HTTP/1.1\r\nTransfer-Encoding: chunked, identity\r\n"},
      {"look-alike", "HTTP/1.1\r\nTransfer-Encoding: xchunked\r\n"},
      {"compression only", "HTTP/1.1\r\nTransfer-Encoding: gzip\r\n"},
      {"two fields", "HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"},
      {"with a length", "HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n"},
      {"HTTP/1.0", "HTTP/1.0\r\nTransfer-Encoding: chunked\r\n"},
  };
  for (const auto& c : cases) {
    const auto reply =
        server.raw("POST /api/diagnostics/health " + c.head + "Host: x\r\n\r\n" + smuggled);
    EXPECT_TRUE(reply.starts_with("HTTP/1.")) << c.name;
    EXPECT_NE(reply.find(" 400 "), std::string::npos) << c.name << ": " << reply.substr(0, 200);
    // The search starts at 1 to step over the first status line; another match would mean that the
    // bytes after the head were answered as a request.
    EXPECT_EQ(reply.find("HTTP/1.", 1), std::string::npos) << c.name << " answered twice";
  }
  // Plain chunked framing still works, and keeps the connection for the next request.
  const auto chunked = server.raw(
      "GET /api/diagnostics/health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding:  Chunked \r\n\r\n"
      "0\r\n\r\n" +
      smuggled);
  // The coding name is matched in any case and with blanks around it. The zero-length chunk ends
  // the body, so the following request starts right after it and gets the second 200.
  EXPECT_TRUE(chunked.starts_with("HTTP/1.1 200")) << chunked.substr(0, 200);
  EXPECT_NE(chunked.find("HTTP/1.1 200", 1), std::string::npos) << "second request unanswered";
}

TEST(RequestFraming, AbsoluteFormTargetsReachTheirRoute) {
  TestServer server;
  // The scheme and host have to be removed before routing, also with an upper-case scheme and a
  // port.
  for (const char* target :
       {"http://x/api/diagnostics/health", "HTTPS://x:8443/api/diagnostics/health"}) {
    const auto reply = server.raw(std::string("GET ") + target +
                                  " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << target << reply.substr(0, 200);
    EXPECT_NE(reply.find("application/json"), std::string::npos) << target;
  }
}

}  // namespace
}  // namespace glimmet::server::testing
