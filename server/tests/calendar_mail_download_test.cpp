// The calendar relay, feedback mail and the project download.
#include <gtest/gtest.h>
#include <zip.h>

#include <array>
#include <atomic>
#include <fstream>
#include <thread>

#include "core/base64.hpp"
#include "server/tests/provider_env.hpp"
#include "tests/fakes/fake_server.hpp"
#include "tests/fakes/smtp_server.hpp"
#include "tests/support/temp_folder.hpp"

namespace glimmet::server::testing {
namespace {

using fakes::FakeResponse;
using fakes::FakeServer;
using nlohmann::json;

TEST(CalendarRelay, RefusesMissingInvalidAndForeignTargets) {
  ProviderEnv env;  // the default allow-list: the two calendar hosts over HTTPS
  TestServer server;
  struct Case {
    json body;
    const char* error;
  };
  const Case cases[] = {
      {json::object(), "Missing target URL"},
      {{{"url", 42}}, "Missing target URL"},
      {{{"url", "calendar/v3/users/me"}}, "Invalid target URL"},
      {{{"url", "https://"}}, "Invalid target URL"},
      {{{"url", "http://www.googleapis.com/calendar/v3/users/me/calendarList"}},
       "Calendar target is not allowed"},
      {{{"url", "https://www.googleapis.com.evil.example/calendar"}},
       "Calendar target is not allowed"},
      {{{"url", "https://www.googleapis.com:8443/calendar"}}, "Calendar target is not allowed"},
      {{{"url", "https://169.254.169.254/latest/meta-data"}}, "Calendar target is not allowed"},
      {{{"url", "file:///etc/passwd"}}, "Calendar target is not allowed"},
      {{{"url", "https://www.googleapis.com/calendar"}, {"method", "CONNECT"}}, "Invalid method"},
  };
  for (const auto& c : cases) {
    auto reply = server.signed_in("POST", "/api/calendar/proxy", c.body.dump());
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.json(), json({{"error", c.error}})) << c.body;
  }
}

TEST(CalendarRelay, ForwardsOnlyTheCalendarHeadersAndAnswersTheDownstreamAsItIs) {
  ProviderEnv env;
  FakeServer calendar;
  // The fake's port is known only once it runs, so its origin is added here, before the server is
  // made. The space after the comma must be tolerated by the list's parser.
  env.set("CALENDAR_ALLOWED_ORIGINS", "https://www.googleapis.com, " + calendar.base_url());
  const std::string events = "/calendar/v3/calendars/primary/events";
  // The received body comes back as a JSON string, which lets the test see exactly what text the
  // relay sent.
  calendar.route("POST", events, [](const fakes::FakeRequest& request) {
    return FakeResponse::json(200, json{{"kind", "calendar#event"}, {"echo", request.body}}.dump());
  });
  calendar.route("GET", "/calendar/v3/users/me/calendarList", [](const fakes::FakeRequest&) {
    return FakeResponse::json(
        401,
        R"({"error":{"code":401,"message":"Request had invalid authentication credentials.","status":"UNAUTHENTICATED"}})");
  });
  calendar.route("GET", "/plain", [](const fakes::FakeRequest&) {
    return FakeResponse{503, {{"Content-Type", "text/plain"}}, "maintenance"};
  });
  // The redirect points at an allowed origin and a working route. If the relay followed it, the
  // caller would see 503 "maintenance" instead of 302.
  calendar.route("GET", "/moved", [&calendar](const fakes::FakeRequest&) {
    return FakeResponse{302, {{"Location", calendar.base_url() + "/plain"}}, ""};
  });
  TestServer server;

  // The first three headers belong to the call; the rest must not get through as given.
  // "content-type" is lower case to show that names match regardless of case. The X-Injected value
  // holds a line break: written out unchanged, it would become a separate "Evil" header.
  const json headers = {{"Authorization", "Bearer ya29.token"},
                        {"content-type", "application/json"},
                        {"Accept", "application/json"},
                        {"Host", "evil.example"},
                        {"Cookie", "session=1"},
                        {"Connection", "keep-alive"},
                        {"Transfer-Encoding", "chunked"},
                        {"X-Forwarded-For", "10.0.0.1"},
                        {"X-Injected", "a\r\nEvil: 1"}};
  const json event = {{"summary", "Dentist"}, {"start", {{"dateTime", "2026-03-01T10:00:00Z"}}}};
  // The lower-case "post" must still reach the POST route, and the body is a JSON object which the
  // relay has to serialize itself.
  auto reply = server.signed_in("POST", "/api/calendar/proxy",
                                json{{"url", calendar.base_url() + events},
                                     {"method", "post"},
                                     {"headers", headers},
                                     {"body", event}}
                                    .dump());
  ASSERT_EQ(reply.status, 200) << reply.body;
  // Both sides come from dump() on sorted keys, so the echoed text can be compared exactly with
  // event.dump().
  EXPECT_EQ(reply.json(), json({{"kind", "calendar#event"}, {"echo", event.dump()}}));
  const auto sent = calendar.requests().back();
  EXPECT_EQ(sent.header("Authorization"), "Bearer ya29.token");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.header("User-Agent"), "GlimmetDen-Server");
  // Host names the target the relay connected to, not the value the caller supplied.
  EXPECT_EQ(sent.header("Host"), "127.0.0.1:" + std::to_string(calendar.port()));
  for (const char* name : {"Cookie", "X-Forwarded-For", "X-Injected", "Evil"})
    EXPECT_TRUE(sent.header(name).empty()) << name;

  struct Case {
    std::string path;
    json body;  // the relay's "body" field
    int status;
    std::string answer;
    std::string content_type;
  };
  // These calls leave out "method", and the routes are registered for GET, so the rows also pin
  // GET as the default. Downstream errors such as 401 and 503 must arrive with their own status
  // and body, not as a relay failure.
  const Case cases[] = {
      {"/calendar/v3/users/me/calendarList", nullptr, 401,
       json::parse(
           R"({"error":{"code":401,"message":"Request had invalid authentication credentials.","status":"UNAUTHENTICATED"}})")
           .dump(),
       "application/json"},
      {"/plain", nullptr, 503, "maintenance", "text/plain"},
      // A redirect is answered, never followed.
      {"/moved", nullptr, 302, "", "text/plain"},
  };
  for (const auto& c : cases) {
    const auto before = calendar.requests().size();
    reply = server.signed_in("POST", "/api/calendar/proxy",
                             json{{"url", calendar.base_url() + c.path}}.dump());
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_EQ(reply.body, c.answer) << c.path;
    // A position of 0 means the header starts with the expected type, so a suffix such as ";
    // charset=utf-8" is accepted. The /moved route names no content type, yet the reply must carry
    // text/plain.
    EXPECT_EQ(reply.header("Content-Type").find(c.content_type), 0u) << c.path;
    // One relay call makes exactly one downstream request; a followed redirect would give before +
    // 2.
    EXPECT_EQ(calendar.requests().size(), before + 1) << c.path;
  }

  // A text body goes as it is.
  reply = server.signed_in(
      "POST", "/api/calendar/proxy",
      json{{"url", calendar.base_url() + events}, {"method", "POST"}, {"body", "raw text"}}.dump());
  // Serializing the string as JSON would have put quotes around it in the echo.
  EXPECT_EQ(reply.json()["echo"], "raw text");
}

TEST(CalendarRelay, AnswersAnUnreachableTargetAsAFailedProxyCall) {
  ProviderEnv env;
  // The origin has to be on the allow-list, or the call would end in 400 before a connection is
  // tried. Port 1 is expected to have no listener, so the connection itself fails.
  env.set("CALENDAR_ALLOWED_ORIGINS", "http://127.0.0.1:1");
  TestServer server;
  auto reply = server.signed_in("POST", "/api/calendar/proxy",
                                json{{"url", "http://127.0.0.1:1/calendar"}}.dump());
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.json()["error"], "Proxy call failed");
  // Just the type is checked, since the wording of a connection error varies by platform.
  EXPECT_TRUE(reply.json()["message"].is_string());
}

// Sets up a mail server that accepts one login and a service pointed at it. Members are destroyed
// in reverse order, so the service goes before the mail server and the environment it was built
// with.
struct MailFixture {
  ProviderEnv env;
  fakes::FakeSmtpServer smtp{"bot@example.test", "app-password"};
  // Held by pointer so that construction can wait for the constructor body; a direct member would
  // be built before the variables are set.
  std::unique_ptr<TestServer> server;

  // The password is what the service logs in with, while the fake keeps expecting "app-password".
  // Passing anything else produces a failed login.
  explicit MailFixture(const char* password = "app-password") {
    env.set("SMTP_URL", smtp.url());
    env.set("SMTP_ALLOW_PLAINTEXT", "true");
    env.set("GMAIL_USER", "bot@example.test");
    env.set("GMAIL_APP_PASSWORD", password);
    env.set("FEEDBACK_EMAIL", "team@example.test");
    server = std::make_unique<TestServer>();  // the transport is made now
  }
};

// Turns a Base64 encoded-word header back into text. A header without the prefix is returned
// unchanged, and undecodable Base64 gives an empty string, which then fails the comparison. It
// handles a single encoded word, not a subject split over several.
std::string decoded_subject(const std::string& header) {
  const std::string prefix = "=?UTF-8?B?";
  if (!header.starts_with(prefix)) return header;
  // The length drops the 10-character prefix and the closing "?=". For "=?UTF-8?B?aGk=?=" that is
  // 16 - 10 - 2 = 4 characters, "aGk=", which decodes to "hi".
  return core::base64_decode(header.substr(prefix.size(), header.size() - prefix.size() - 2))
      .value_or("");
}

TEST(FeedbackMail, SendsThePlainTextMailThroughTheTransport) {
  struct Case {
    json record;
    std::string subject;
    std::string body;
  };
  // The first message has a line with a lone dot, which ends the data in SMTP unless the sender
  // escapes it; it must arrive intact, with each \n turned into \r\n. The second record shows the
  // fallbacks: absent fields read "undefined", while an empty email reads "Not provided".
  const Case cases[] = {
      {{{"category", "bug"},
        {"rating", 4},
        {"message", "It crashed.\n.\nTwice."},
        {"email", "user@example.test"},
        {"appVersion", "Release Candidate 12.0"},
        {"createdAt", "2026-02-01T10:00:00.000Z"},
        {"isOffline", false}},
       "🪲 Glimmet Den Feedback - bug",
       "\r\nNew Glimmet Den Feedback\r\n\r\nCategory: bug\r\nRating: 4\r\nEmail: "
       "user@example.test\r\nApp Version: Release Candidate 12.0\r\nCreated At: "
       "2026-02-01T10:00:00.000Z\r\n\r\nMessage:\r\nIt crashed.\r\n.\r\nTwice.\r\n      \r\n"},
      {{{"category", "idea"}, {"message", "More cats"}, {"email", ""}},
       "🪲 Glimmet Den Feedback - idea",
       "\r\nNew Glimmet Den Feedback\r\n\r\nCategory: idea\r\nRating: undefined\r\nEmail: Not "
       "provided\r\nApp Version: undefined\r\nCreated At: undefined\r\n\r\nMessage:\r\nMore "
       "cats\r\n      \r\n"},
  };
  MailFixture fixture;
  for (const auto& c : cases) {
    auto reply = fixture.server->signed_in("POST", "/api/feedback/email", c.record.dump());
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json(), json({{"success", true}}));
    // Reading the newest message straight away relies on the 200 being answered after the mail was
    // delivered, not merely queued.
    const auto mail = fixture.smtp.messages().back();
    EXPECT_EQ(mail.user, "bot@example.test");
    EXPECT_EQ(mail.from, "bot@example.test");
    EXPECT_EQ(mail.to, std::vector<std::string>{"team@example.test"});
    EXPECT_EQ(decoded_subject(mail.header("Subject")), c.subject);
    EXPECT_EQ(mail.body(), c.body);
  }
}

TEST(FeedbackMail, KeepsCallerTextOutOfTheHeaders) {
  MailFixture fixture;
  // Category ends up in the subject and could start new header lines there; email is tried with
  // the same trick. Both \r\n and a bare \n are used, since either might be taken as a line end.
  const json record = {{"category", "bug\r\nBcc: victim@example.test\nX-Evil: 1"},
                       {"message", "hi"},
                       {"email", "a@example.test\r\nCc: other@example.test"}};
  auto reply = fixture.server->signed_in("POST", "/api/feedback/email", record.dump());
  ASSERT_EQ(reply.status, 200);
  const auto mail = fixture.smtp.messages().back();
  EXPECT_EQ(mail.to, std::vector<std::string>{"team@example.test"});
  for (const auto& name : mail.header_names())
    for (const char* forged : {"Bcc", "Cc", "X-Evil"}) EXPECT_NE(name, forged);
  // Line breaks are removed without a space in their place, so "bug\r\nBcc:" becomes "bugBcc:" and
  // the forged text stays harmlessly inside the subject.
  EXPECT_EQ(decoded_subject(mail.header("Subject")),
            "🪲 Glimmet Den Feedback - bugBcc: victim@example.testX-Evil: 1");
}

// The login is refused by the fake. The caller gets a fixed error text with no SMTP detail, and no
// message is recorded.
TEST(FeedbackMail, AnswersATransportFailure) {
  MailFixture fixture("wrong-password");
  auto reply = fixture.server->signed_in("POST", "/api/feedback/email",
                                         json{{"category", "bug"}, {"message", "x"}}.dump());
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.json(), json({{"success", false}, {"error", "Failed to send feedback email."}}));
  EXPECT_TRUE(fixture.smtp.messages().empty());
}

TEST(FeedbackMail, CutsFieldsNoFormSends) {
  MailFixture fixture;
  std::string long_message;
  // Two-byte characters tell a limit in characters from one in bytes: 30,000 of them are 60,000
  // bytes, and a cut at 20,000 bytes would keep just 10,000.
  for (int i = 0; i < 30'000; ++i) long_message += "\xc3\xa9";  // é, two bytes each
  const json record = {{"category", std::string(5'000, 'c')}, {"message", long_message}};
  ASSERT_EQ(fixture.server->signed_in("POST", "/api/feedback/email", record.dump()).status, 200);
  const auto body = fixture.smtp.messages().back().body();
  std::string kept;
  for (int i = 0; i < 20'000; ++i) kept += "\xc3\xa9";
  // The line end right after the 1,000th "c" proves the cut; a longer category would have another
  // "c" there.
  EXPECT_NE(body.find("Category: " + std::string(1'000, 'c') + "\r\n"), std::string::npos);
  EXPECT_NE(body.find("Message:\r\n" + kept + "\r\n[The message was cut at 20,000 characters.]"),
            std::string::npos);
  // The kept message takes 40,000 bytes and the category 1,000, which leaves ample room for the
  // labels and the notice.
  EXPECT_LT(body.size(), 50'000u);
}

// A mail server that takes connections and never answers them; it counts
// the connections its callers gave up on.
class SilentMailServer {
 public:
  // The first accept is queued before the thread starts, because run() returns at once when the
  // io_context has no work.
  SilentMailServer() {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  // stop() makes run() return although accepts and reads are still pending. The join must come
  // before the members are destroyed, as the handlers use them.
  ~SilentMailServer() {
    io_.stop();
    thread_.join();
  }
  std::string url() const {
    return "smtp://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
  }
  int accepted() const { return accepted_; }
  int closed() const { return closed_; }

 private:
  // Each accepted connection starts its own read loop and queues the next accept. The handler
  // holds the socket by shared_ptr, which keeps it open; an error ends the accept loop.
  void accept() {
    auto socket = std::make_shared<net::tcp::socket>(io_);
    acceptor_.async_accept(*socket, [this, socket](boost::system::error_code ec) {
      if (ec) return;
      ++accepted_;
      read(socket);
      accept();
    });
  }
  // Incoming bytes are read and dropped, with nothing written back. The pending read is what
  // notices the peer leaving: end of stream or a reset arrives as an error and counts as closed.
  // Socket and buffer live as long as the handler that captures them.
  void read(std::shared_ptr<net::tcp::socket> socket) {
    auto buffer = std::make_shared<std::array<char, 512>>();
    socket->async_read_some(net::asio::buffer(*buffer),
                            [this, socket, buffer](boost::system::error_code ec, std::size_t) {
                              if (ec) {
                                ++closed_;
                                return;
                              }
                              read(socket);
                            });
  }

  net::asio::io_context io_;
  // Port 0 lets the system pick a free port, which url() reads back. The acceptor needs io_, so it
  // is declared after it.
  net::tcp::acceptor acceptor_{io_, {net::asio::ip::make_address("127.0.0.1"), 0}};
  // Written on the io thread and read from the test's thread, hence atomic.
  std::atomic<int> accepted_{0}, closed_{0};
  std::thread thread_;
};

TEST(FeedbackMail, ASilentMailServerHoldsUpOnlyMail) {
  SilentMailServer silent;
  ProviderEnv env;
  env.set("SMTP_URL", silent.url());
  env.set("SMTP_ALLOW_PLAINTEXT", "true");
  // Long enough for the document request below to finish while mails still hang, short enough for
  // the test to end soon.
  env.set("SMTP_TIMEOUT_SECONDS", "3");
  // With ten senders and a limit of two, some mails must be turned away at once while others wait
  // for the timeout. Both paths answer 500.
  env.set("MAIL_QUEUE_LIMIT", "2");
  env.set("RATE_LIMIT_FEEDBACK_PER_MINUTE", "0");  // this test is about the queue
  env.set("GMAIL_USER", "bot@example.test");
  env.set("FEEDBACK_EMAIL", "team@example.test");
  LogCapture log;
  TestServer server;
  // More mails than the service has worker threads, all stuck at the mail server.
  std::vector<std::thread> senders;
  std::atomic<int> failed{0};
  for (int i = 0; i < 10; ++i)
    senders.emplace_back([&] {
      const auto reply = server.signed_in("POST", "/api/feedback/email",
                                          json{{"category", "bug"}, {"message", "x"}}.dump());
      if (reply.status == 500) ++failed;
    });
  // Waits up to 500 × 10 ms = 5 s for the first mail to reach the silent server, so that the
  // document request really runs while mail is stuck.
  for (int i = 0; i < 500 && silent.accepted() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GT(silent.accepted(), 0);

  // Documents are read meanwhile, before any mail has given up.
  const auto text = server.signed_in(
      "POST", "/api/extract-document",
      json{{"fileBase64", core::base64_encode("still served")}, {"fileName", "a.txt"}}.dump());
  EXPECT_EQ(text.status, 200);
  // No connection has been given up yet, which proves the document was served during the stall and
  // not after it.
  EXPECT_EQ(silent.closed(), 0);
  for (auto& sender : senders) sender.join();
  // Checked after the joins, when the count is final: refused and timed-out mails add up to all
  // ten.
  EXPECT_EQ(failed, 10);
  EXPECT_NE(log.text().find("Feedback email failed: the mail queue is full"), std::string::npos);
}

// Lists the entry names of an in-memory zip, sorted so that archive order does not matter. Bytes
// that cannot be opened as a zip give an empty list.
std::vector<std::string> zip_names(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the data: it reads straight from bytes, which must outlive the
  // archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  std::vector<std::string> names;
  if (!archive) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
    names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
  // Closes the archive without writing anything, and releases the source it took over on opening.
  zip_discard(archive);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProjectDownload, GivesAdministratorsTheSourceWithoutSecretsLogsOrData) {
  const glimmet::testing::TempFolder folder("glimmet-download-test");
  const auto& root = folder.path();
  const std::vector<std::string> kept = {".clang-format", "README.md", "server/main.cpp",
                                         "ui/src/app.ts", "docs/setup.md"};
  // Covers exclusion by folder, file name and extension, both at the top level and nested, as with
  // the two package-lock.json files.
  const std::vector<std::string> left_out = {".env",
                                             ".env.local",
                                             "logs/gemini.log",
                                             "node_modules/x/index.js",
                                             ".git/config",
                                             "dist/index.html",
                                             "package-lock.json",
                                             "ui/package-lock.json",
                                             "keys/server.pem",
                                             "deploy/service-account.json",
                                             "data/cloud.db",
                                             "state.sqlite3",
                                             "build-server/CMakeCache.txt",
                                             "server.key",
                                             "id_rsa"};
  for (const auto& list : {kept, left_out})
    for (const auto& name : list) {
      std::filesystem::create_directories((root / name).parent_path());
      std::ofstream(root / name) << "content of " << name;
    }
  // The link leads out of the project root. It is absent from kept, so the exact comparison below
  // fails if it is packed.
  std::filesystem::create_symlink("/etc/hostname", root / "link-out");

  ProviderEnv env;
  env.set("DOWNLOAD_ROOT", root.string());
  // The mixed-case entry is matched later by a lower-case token address, so comparison must ignore
  // case.
  env.set("ADMIN_EMAILS", "Owner@Example.test, admin@example.test");
  TestServer server;
  auto& identity = server.identity();
  const auto token_for = [&](const std::string& email, bool verified) {
    auto claims = identity.claims_for("user-9");
    claims["email"] = email;
    claims["email_verified"] = verified;
    return identity.mint(claims);
  };
  // An anonymous sign-in has no email claim at all, which must lead to 403 and not to an error.
  auto guest = identity.claims_for("guest-1");
  guest.erase("email");
  guest["firebase"]["sign_in_provider"] = "anonymous";

  struct Case {
    std::string token;
    int status;
  };
  // The second row is on the list but unverified: a listed address counts only when the token says
  // it was verified.
  const Case cases[] = {
      {token_for("owner@example.test", true), 200},
      {token_for("admin@example.test", false), 403},
      {token_for("someone@example.test", true), 403},
      {identity.mint(guest), 403},
  };
  for (const auto& c : cases) {
    auto reply =
        server.get("/api/download-clean-project", {{"Authorization", "Bearer " + c.token}});
    ASSERT_EQ(reply.status, c.status) << reply.body.substr(0, 200);
    if (c.status == 403) {
      EXPECT_EQ(reply.json()["error"], "FORBIDDEN");
      continue;
    }
    EXPECT_EQ(reply.header("Content-Type"), "application/zip");
    EXPECT_EQ(reply.header("Content-Disposition"),
              "attachment; filename=\"glimmet-den-clean-project.zip\"");
    auto expected = kept;
    std::sort(expected.begin(), expected.end());
    // Comparing the whole list checks both directions at once: a missing kept file and a leaked
    // excluded one each fail.
    EXPECT_EQ(zip_names(reply.body), expected);
  }
}

// Unlike the download, this endpoint does not refuse ordinary users: they get 200 with
// administrator false. The listed address gives true when verified and false when not, the same
// rule the download applies. A call without a token is 401.
TEST(AccountRole, AnswersWhetherTheVerifiedCallerIsOnTheAdministratorList) {
  ProviderEnv env;
  env.set("ADMIN_EMAILS", "Owner@Example.test");
  TestServer server;
  auto& identity = server.identity();
  const auto token_for = [&](const std::string& email, bool verified) {
    auto claims = identity.claims_for("user-3");
    claims["email"] = email;
    claims["email_verified"] = verified;
    return identity.mint(claims);
  };
  struct Case {
    std::string token;
    bool administrator;
  };
  const Case cases[] = {
      {token_for("owner@example.test", true), true},
      {token_for("owner@example.test", false), false},
      {token_for("someone@example.test", true), false},
  };
  for (const auto& c : cases) {
    auto reply = server.get("/api/account/role", {{"Authorization", "Bearer " + c.token}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json(), nlohmann::json({{"administrator", c.administrator}}));
  }
  EXPECT_EQ(server.get("/api/account/role").status, 401);
}

}  // namespace
}  // namespace glimmet::server::testing
