// Transcription and document text against a loopback Gemini, with documents
// built in the test.
#include <gtest/gtest.h>

#include "core/base64.hpp"
#include "server/tests/fixtures.hpp"
#include "server/tests/provider_env.hpp"
#include "tests/fakes/ai_providers.hpp"

namespace glimmet::server::testing {
namespace {

using fakes::FakeGemini;
using fakes::FakeResponse;
using nlohmann::json;
namespace wire = fakes::wire;

// Exercises the document and transcription endpoints by uploading base64 content and comparing the
// JSON that comes back. MediaFixture ties the pieces together: it points the server at a fake
// Gemini, then starts it, and tests reach it through extract() or by posting bodies of their own.
// A test that needs a model answer pushes it to the fake's script before the request, then
// inspects the bodies the fake recorded. Word files, plain text and PDFs with enough text are
// answered without Gemini, so several tests also check that no call was made.
constexpr const char* kKey = "AIzaMediaKey0123456789";

// Member order matters: members are destroyed in reverse, so the server stops before the fake it
// calls and before the environment goes. The server is held by pointer so that it can be built
// after the variables are set.
struct MediaFixture {
  ProviderEnv env;
  FakeGemini gemini{kKey};
  std::unique_ptr<TestServer> server;

  // A null key leaves GEMINI_API_KEY unset by the fixture, while the base URL still leads to the
  // fake, so an unexpected call would show up in its records. The fake keeps expecting kKey
  // whatever key is passed here.
  explicit MediaFixture(const char* key = kKey) {
    if (key) env.set("GEMINI_API_KEY", key);
    env.set("GEMINI_BASE_URL", gemini.base_url());
    server = std::make_unique<TestServer>();
  }
  // Takes raw bytes and encodes them itself. An empty name or type is sent as an empty string, not
  // left out.
  Reply extract(const std::string& bytes, const std::string& name, const std::string& mime) {
    return server->signed_in(
        "POST", "/api/extract-document",
        json{{"fileBase64", core::base64_encode(bytes)}, {"fileName", name}, {"mimeType", mime}}
            .dump());
  }
};

TEST(ExtractDocument, ReadsWordParagraphsInOrder) {
  const auto docx = make_docx(
      "<w:p><w:r><w:t>First </w:t></w:r><w:r><w:t>paragraph</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Tab</w:t><w:tab/><w:t>and</w:t><w:br/><w:t>break</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>In a cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:delText>deleted</w:delText><w:t xml:space=\"preserve\"> Last  "
      "</w:t></w:r></w:p>");
  // Runs join with nothing between them, paragraphs with a blank line, and a table cell's
  // paragraph counts like any other. A tab element gives \t, a break gives \n, and deleted text is
  // skipped. Trimming applies to the whole text: the last paragraph keeps its leading space, as it
  // is inside the text, but loses the two at the end.
  const std::string expected = "First paragraph\n\nTab\tand\nbreak\n\nIn a cell\n\n Last";
  struct Case {
    const char* name;
    const char* mime;
  };
  // Either the extension, in upper or lower case, or the MIME type alone is enough to recognise a
  // Word file.
  const Case cases[] = {
      {"report.docx", ""},
      {"notes.DOCX", ""},
      {"", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
  };
  MediaFixture fixture;
  for (const auto& c : cases) {
    auto reply = fixture.extract(docx, c.name, c.mime);
    ASSERT_EQ(reply.status, 200) << c.name << reply.body;
    EXPECT_EQ(reply.json(), json({{"text", expected}})) << c.name;
  }
  EXPECT_TRUE(fixture.gemini.server().requests().empty());
}

TEST(ExtractDocument, ReadsWordDocumentsNestedFarDeeperThanAThreadStack) {
  // A few KB zipped: 400,000 runs inside each other around one word.
  constexpr int kDepth = 400'000;
  std::string body = "<w:p>";
  // Each level adds 5 characters to open and 6 to close, hence 11; the fixed parts add 64, so the
  // string reaches 4,400,064 bytes without reallocating.
  body.reserve(kDepth * 11 + 64);
  for (int i = 0; i < kDepth; ++i) body += "<w:r>";
  body += "<w:t>deep</w:t>";
  for (int i = 0; i < kDepth; ++i) body += "</w:r>";
  body += "</w:p><w:p><w:r><w:t>after</w:t></w:r></w:p>";
  MediaFixture fixture;
  auto reply = fixture.extract(make_docx(body), "nested.docx", "");
  ASSERT_EQ(reply.status, 200) << reply.body;
  // A reader that recursed once per element would need 400,000 nested calls here. The second
  // paragraph shows that reading carries on correctly after climbing back out.
  EXPECT_EQ(reply.json(), json({{"text", "deep\n\nafter"}}));
  // The service is still there for the next request.
  EXPECT_EQ(fixture.extract(make_docx("<w:p><w:r><w:t>x</w:t></w:r></w:p>"), "x.docx", "").status,
            200);
}

TEST(ExtractDocument, RefusesBrokenAndOversizedWordFiles) {
  // 70 MiB of one letter deflates to a few dozen KiB: a zip bomb in miniature.
  const std::string bomb_body =
      "<w:p><w:r><w:t>" + std::string(70u << 20, 'a') + "</w:t></w:r></w:p>";
  std::vector<std::pair<std::string, std::string>> many;
  // With the document part added below, the archive holds 10,002 entries. Because
  // word/document.xml is among them, the refusal can't be for lacking it.
  for (int i = 0; i < 10'001; ++i) many.emplace_back("f" + std::to_string(i), "");
  many.emplace_back("word/document.xml", "<w:document/>");
  struct Case {
    std::string bytes;
    std::string error;
  };
  // Each file fails at a different stage: opening the archive, finding the document part, parsing
  // it, the limit on decompressed size and the limit on parts.
  const Case cases[] = {
      {"this is not a zip archive", "not a zip"},
      {make_zip({{"other.xml", "<x/>"}}), "Could not find the body"},
      {make_zip({{"word/document.xml", "<w:document><w:body>"}}), "not valid XML"},
      {make_docx(bomb_body), "too large once decompressed"},
      {make_zip(many), "too many parts"},
  };
  MediaFixture fixture;
  for (const auto& c : cases) {
    auto reply = fixture.extract(c.bytes, "broken.docx", "");
    EXPECT_EQ(reply.status, 500) << c.error;
    // Looks for a fragment, so the wording around it may change while the cause stays
    // recognisable.
    EXPECT_NE(reply.json()["error"].get<std::string>().find(c.error), std::string::npos)
        << reply.body;
  }
}

TEST(ExtractDocument, ReadsThePdfTextLayerAndAsksGeminiOnlyForScans) {
  struct Case {
    std::string pdf;
    bool key;
    int status;
    std::string text;  // expected answer text ("" for 422)
    bool gemini_called;
  };
  const auto long_pdf = make_pdf({"The quick brown fox", "jumps over the lazy dog"});
  // The key decides what happens to a PDF with little text. Page 1 has 6 characters: with a key
  // Gemini is asked, without one those 6 characters are the answer. The first document yields 43
  // characters and is used as it is. A file that can't be parsed goes to Gemini if there is a key
  // and ends in 422 if not.
  const Case cases[] = {
      {long_pdf, true, 200, "The quick brown fox\njumps over the lazy dog", false},
      {make_pdf({"Page 1"}), true, 200, "Scanned text from Gemini", true},
      {make_pdf({"Page 1"}), false, 200, "Page 1", false},
      // Ten accented letters, twenty bytes of text: still too few characters
      // to be a text layer.
      {make_pdf({std::string(10, '\xe9')}), true, 200, "Scanned text from Gemini", true},
      {"%PDF-1.4 broken beyond repair", false, 422, "", false},
      {"%PDF-1.4 broken beyond repair", true, 200, "Scanned text from Gemini", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh fixture for each case gives it its own key setting and an empty record, so the call
    // count below belongs to this case alone.
    MediaFixture fixture(c.key ? kKey : nullptr);
    // Scripted even where no call is expected, so a needless call would get a good answer and be
    // caught by the count. The padding around the text checks that the model's answer is trimmed.
    fixture.gemini.script().push(
        FakeResponse::json(200, wire::gemini_reply("  Scanned text from Gemini \n")));
    auto reply = fixture.extract(c.pdf, "scan.PDF", "");
    ASSERT_EQ(reply.status, c.status) << reply.body;
    if (c.status == 200) {
      EXPECT_EQ(reply.json(), json({{"text", c.text}}));
    } else {
      EXPECT_EQ(reply.json(), json({{"error", "The document couldn't be read."}}));
    }
    const auto bodies = fixture.gemini.bodies();
    EXPECT_EQ(bodies.size(), c.gemini_called ? 1u : 0u);
    if (c.gemini_called) {
      EXPECT_EQ(fixture.gemini.models()[0], "gemini-2.5-flash");
      const auto& parts = bodies[0]["contents"][0]["parts"];
      EXPECT_EQ(parts[0]["inlineData"]["mimeType"], "application/pdf");
      // The original bytes must arrive unchanged, including those of the broken PDF, since Gemini
      // is given the file and not the text drawn from it.
      EXPECT_EQ(core::base64_decode(parts[0]["inlineData"]["data"].get<std::string>()), c.pdf);
      EXPECT_EQ(parts[1]["text"],
                "Extract all readable text from this PDF document verbatim. Output ONLY the "
                "extracted document text.");
    }
  }
}

TEST(ExtractDocument, ReadsOtherFilesAsUtf8AndRefusesBadPayloads) {
  MediaFixture fixture;
  // The byte ff can't occur in UTF-8 and becomes the replacement character, ef bf bd, while the
  // valid é before it is kept. Outer whitespace is trimmed.
  auto reply = fixture.extract("  caf\xc3\xa9 \xff legacy doc\n", "old.doc", "application/msword");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json(), json({{"text", "caf\xc3\xa9 \xef\xbf\xbd legacy doc"}}));

  // Trimming leaves nothing, and an empty text is reported as an unreadable document instead of a
  // success with no text.
  reply = fixture.extract(" \n\t ", "blank.txt", "text/plain");
  EXPECT_EQ(reply.status, 422);
  EXPECT_EQ(reply.json(), json({{"error", "The document couldn't be read."}}));

  struct Case {
    json body;
    int status;
    const char* error;
  };
  // An absent, empty or non-string payload counts as missing; a string that isn't base64 counts as
  // invalid. A file name or type of the wrong kind doesn't fail the request. In the last case,
  // aGVs, bG8g, d29y and bGQ decode to hello world once the line breaks are ignored.
  const Case cases[] = {
      {json::object(), 400, "Missing fileBase64 payload"},
      {{{"fileBase64", ""}}, 400, "Missing fileBase64 payload"},
      {{{"fileBase64", 12345}}, 400, "Missing fileBase64 payload"},
      {{{"fileBase64", "not base64!"}}, 400, "Invalid fileBase64 payload"},
      {{{"fileBase64", "aGVsbG8="}, {"fileName", 7}, {"mimeType", {1}}}, 200, nullptr},
      // As other encoders wrap and trim it: line breaks, no padding.
      {{{"fileBase64", "aGVs\r\nbG8gd29y\nbGQ"}, {"fileName", "a.txt"}}, 200, nullptr},
  };
  for (const auto& c : cases) {
    reply = fixture.server->signed_in("POST", "/api/extract-document", c.body.dump());
    EXPECT_EQ(reply.status, c.status) << c.body;
    if (c.error) {
      EXPECT_EQ(reply.json(), json({{"error", c.error}}));
    }
  }
}

// The upload is read from the request's text as the JSON parser reads the
// member: escapes, the last of repeated members, a form body.
TEST(ExtractDocument, ReadsTheUploadAsTheBodyStatesIt) {
  MediaFixture fixture;
  struct Case {
    // Kept as raw text because building it with the JSON library would merge repeated members and
    // rewrite the escapes under test.
    std::string body;
    int status;
    json answer;
  };
  const Case cases[] = {
      {R"({"fileName":"a.txt","fileBase64":"aGVsbG8gd29ybGQ\/"})", 200, {{"text", "hello world?"}}},
      {R"({"fileBase64":"aGVs\nbG8\u003d"})", 200, {{"text", "hello"}}},
      {R"({"fileBase64":"aGk=","fileBase64":5})", 400, {{"error", "Missing fileBase64 payload"}}},
      {R"({"fileBase64":5,"fileBase64":"aGk="})", 200, {{"text", "hi"}}},
      {R"({"file\u0042ase64":"aGk="})", 200, {{"text", "hi"}}},
      {R"({"fileBase64":"aGk\u00e9"})", 400, {{"error", "Invalid fileBase64 payload"}}},
  };
  for (const auto& c : cases) {
    const auto reply = fixture.server->signed_in("POST", "/api/extract-document", c.body);
    EXPECT_EQ(reply.status, c.status) << c.body;
    EXPECT_EQ(reply.json(), c.answer) << c.body;
  }
  // Built by hand to send a form Content-Type along with the sign-in token. The %3D has to be
  // decoded to = before the value is read as base64.
  const auto form = fixture.server->request(
      "POST", "/api/extract-document",
      {{"Authorization", "Bearer " + fixture.server->identity().mint_for("user-1")},
       {"Content-Type", "application/x-www-form-urlencoded"}},
      "fileBase64=aGk%3D&fileName=a.txt");
  EXPECT_EQ(form.status, 200);
  EXPECT_EQ(form.json(), json({{"text", "hi"}}));
}

TEST(Transcribe, SendsTheAudioToGeminiAndAnswersTheTrimmedTranscript) {
  MediaFixture fixture;
  fixture.gemini.script().push(FakeResponse::json(200, wire::gemini_reply("\n Hello there. \n")));
  auto reply = fixture.server->signed_in(
      "POST", "/api/transcribe",
      json{{"audioBase64", "SUQzBAAAAAAA"}, {"fileName", "memo.mp3"}}.dump());
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(), json({{"transcript", "Hello there."}}));
  const auto sent = fixture.gemini.bodies().at(0);
  EXPECT_EQ(fixture.gemini.models()[0], "gemini-2.5-flash");
  // The request gave a file name but no type, so audio/mp3 was derived from the .mp3 extension.
  EXPECT_EQ(sent["contents"][0]["parts"][0]["inlineData"],
            json({{"mimeType", "audio/mp3"}, {"data", "SUQzBAAAAAAA"}}));
  EXPECT_EQ(sent["contents"][0]["parts"][1]["text"],
            "Please provide a complete and accurate verbatim transcript of this audio recording. "
            "Output ONLY the transcript text with no introductory comments or conversational "
            "filler.");

  // A transcript of spaces is empty once trimmed, and that is answered as an error, not as an
  // empty success.
  fixture.gemini.script().push(FakeResponse::json(200, wire::gemini_reply("   ")));
  reply = fixture.server->signed_in(
      "POST", "/api/transcribe", json{{"audioBase64", "AAAA"}, {"mimeType", "audio/wav"}}.dump());
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.json(), json({{"error", "Audio transcription returned an empty transcript."}}));
  // back() picks the second request of this test. A type stated by the caller is passed on as
  // given.
  EXPECT_EQ(fixture.gemini.bodies().back()["contents"][0]["parts"][0]["inlineData"]["mimeType"],
            "audio/wav");
}

TEST(Transcribe, AnswersMissingAudioKeysAndProviderFailures) {
  struct Case {
    const char* key;
    json body;
    int status;
    std::string error;
  };
  // The 400 cases run with a working key, so the payload alone causes the refusal. A bare audio/
  // is refused because no subtype follows. MY_GEMINI_API_KEY is treated like no key at all,
  // whereas YOUR_KEY_HERE is sent on, and the fake rejects it because it expects kKey.
  const Case cases[] = {
      {kKey, json::object(), 400, "Missing audioBase64 payload"},
      {kKey, {{"audioBase64", "not audio!"}}, 400, "Invalid audioBase64 payload"},
      {kKey, {{"audioBase64", nullptr}}, 400, "Missing audioBase64 payload"},
      // Only audio goes to the provider on the operator's key.
      {kKey,
       {{"audioBase64", "AAAA"}, {"mimeType", "application/pdf"}},
       400,
       "Unsupported audio type"},
      {kKey, {{"audioBase64", "AAAA"}, {"mimeType", "audio/"}}, 400, "Unsupported audio type"},
      {nullptr,
       {{"audioBase64", "AAAA"}},
       401,
       "Missing GEMINI_API_KEY on server for transcription."},
      {"MY_GEMINI_API_KEY",
       {{"audioBase64", "AAAA"}},
       401,
       "Missing GEMINI_API_KEY on server for transcription."},
      // Usable here though the chat relay refuses it; the provider's refusal comes back.
      {"YOUR_KEY_HERE",
       {{"audioBase64", "AAAA"}},
       500,
       "API key not valid. Please pass a valid API key."},
  };
  for (const auto& c : cases) {
    MediaFixture fixture(c.key);
    auto reply = fixture.server->signed_in("POST", "/api/transcribe", c.body.dump());
    EXPECT_EQ(reply.status, c.status) << c.error;
    EXPECT_EQ(reply.json(), json({{"error", c.error}}));
    // Refusals of ours never reach the provider.
    if (c.status == 400) {
      EXPECT_TRUE(fixture.gemini.bodies().empty()) << c.error;
    }
  }
}

TEST(Transcribe, SendsWrappedUploadsOnAsCanonicalBase64) {
  MediaFixture fixture;
  fixture.gemini.script().push(FakeResponse::json(200, wire::gemini_reply("Hi")));
  // With neither a file name nor a type the upload is still accepted. Removing the line breaks
  // leaves 12 characters, which is 9 bytes and needs no padding.
  auto reply = fixture.server->signed_in("POST", "/api/transcribe",
                                         json{{"audioBase64", "SUQz\nBAAA\r\nAAAA\n"}}.dump());
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(fixture.gemini.bodies().at(0)["contents"][0]["parts"][0]["inlineData"]["data"],
            "SUQzBAAAAAAA");
}

}  // namespace
}  // namespace glimmet::server::testing
