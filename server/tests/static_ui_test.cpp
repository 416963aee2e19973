// The built UI in production mode: files from the build folder, the page
// for every client-side path, and nothing from outside the folder.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/base64.hpp"
#include "core/sha256.hpp"
#include "server/tests/test_server.hpp"

namespace glimmet::server::testing {
namespace {

namespace fs = std::filesystem;

// Runs a TestServer over a small built UI folder and checks which body and headers each request
// gets. SetUp lays out a fresh tree for every test: a dist folder to serve, a secret file beside
// it, and links in dist that lead out to it. A test adds its own files with write() and only then
// calls start(), so they are in place whenever the server looks for them. Replies are compared
// with the exact text written, because the page fallback answers 200 too and the status alone
// would not show which file was sent.
class StaticUi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at once apart. Tests in one process share the
    // path, so the folder is emptied first; a leftover link from a run that died before TearDown
    // would make create_symlink throw.
    root_ = fs::temp_directory_path() / ("glimmet-ui-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    write("dist/index.html", "<!doctype html><div id=root></div>");
    write("dist/assets/app-1a2b.js", "console.log(1)");
    write("dist/icons/icon-any.svg", "<svg/>");
    write("dist/.env", "SECRET=1");
    write("secret.txt", "outside");
    // Links inside the folder that lead out of it, to a file and a folder.
    fs::create_symlink(root_ / "secret.txt", root_ / "dist/linked.txt");
    // Points back at the folder above dist, so /linked/secret.txt names the secret without any
    // ".." in the path. remove_all deletes links without following them, so the loop does no harm
    // in TearDown.
    fs::create_directory_symlink(root_, root_ / "dist/linked");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Takes a path relative to root_, so the "dist/" prefix decides whether the file is served or
  // lies outside. An existing file is replaced, and the temporary stream closes at the end of the
  // statement, so the text is on disk before the next step.
  void write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }

  // Serves dist rather than root_, which leaves secret.txt one level above the served folder.
  std::unique_ptr<TestServer> start(bool production) {
    return std::make_unique<TestServer>([&](ServerConfig& config) {
      config.production = production;
      config.static_dir = root_ / "dist";
    });
  }

  fs::path root_;
};

TEST_F(StaticUi, ServesFilesAndFallsBackToThePage) {
  auto server = start(true);
  struct Case {
    const char* target;
    const char* body;
    const char* type;
  };
  // Only the first three targets name a file or the root; the rest must get the page's own text.
  // %2e is an encoded dot, so /assets/%2e%2e/%2e%2e/secret.txt decodes to
  // /assets/../../secret.txt, which climbs from dist/assets to the real secret.
  const Case cases[] = {
      {"/", "<!doctype html><div id=root></div>", "text/html; charset=utf-8"},
      {"/assets/app-1a2b.js", "console.log(1)", "text/javascript; charset=utf-8"},
      {"/icons/icon-any.svg", "<svg/>", "image/svg+xml"},
      {"/u/some-handle", "<!doctype html><div id=root></div>", "text/html; charset=utf-8"},
      {"/shared/abc123?x=1", "<!doctype html><div id=root></div>", "text/html; charset=utf-8"},
      {"/app", "<!doctype html><div id=root></div>", "text/html; charset=utf-8"},
      // Nothing outside the folder or hidden inside it.
      {"/../secret.txt", "<!doctype html><div id=root></div>", "text/html; charset=utf-8"},
      {"/%2e%2e/secret.txt", "<!doctype html><div id=root></div>", "text/html; charset=utf-8"},
      {"/assets/%2e%2e/%2e%2e/secret.txt", "<!doctype html><div id=root></div>",
       "text/html; charset=utf-8"},
      {"/.env", "<!doctype html><div id=root></div>", "text/html; charset=utf-8"},
      {"/linked.txt", "<!doctype html><div id=root></div>", "text/html; charset=utf-8"},
      {"/linked/secret.txt", "<!doctype html><div id=root></div>", "text/html; charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto reply = server->get(c.target);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.header("Content-Type"), c.type);
  }
  // One year, 365 * 24 * 3600 seconds, without revalidation: a file under /assets must change its
  // name when its content changes.
  EXPECT_EQ(server->get("/assets/app-1a2b.js").header("Cache-Control"),
            "public, max-age=31536000, immutable");
  // The page stands in for reads only; a POST to the same path finds nothing.
  EXPECT_EQ(server->request("POST", "/app").status, 404);
  // "/api" itself is guarded like every path below it, then gets the page.
  EXPECT_EQ(server->get("/api").status, 401);
  EXPECT_EQ(server->signed_in("GET", "/api").body, "<!doctype html><div id=root></div>");
}

TEST_F(StaticUi, RevalidationAndHeadRequests) {
  auto server = start(true);
  auto first = server->get("/icons/icon-any.svg");
  ASSERT_FALSE(first.header("ETag").empty());
  auto again = server->get("/icons/icon-any.svg", {{"If-None-Match", first.header("ETag")}});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  auto head = server->request("HEAD", "/icons/icon-any.svg");
  EXPECT_EQ(head.status, 200);
  // "<svg/>" is 6 bytes: HEAD reports the length that GET would send.
  EXPECT_EQ(head.header("Content-Length"), "6");
}

// A page's policy lets its own scripts run (the service's files, the identity
// client it names, its inline script by hash) and nothing injected later.
TEST_F(StaticUi, PagesCarryAPolicyMadeFromTheirOwnScripts) {
  // Kept in one string because the hash covers the exact text between the script tags; one extra
  // space in the page would give another digest.
  const std::string inline_script = "console.log('boot')";
  write("dist/app.html", "<!doctype html><script>" + inline_script +
                             "</script><script src=\"https://accounts.google.com/gsi/client\" "
                             "async></script><script type=\"module\" src=\"/assets/app-1a2b.js\">"
                             "</script>");
  auto server = start(true);
  const auto page = server->get("/app.html");
  ASSERT_EQ(page.status, 200);
  const auto policy = page.header("Content-Security-Policy");
  const auto digest = core::sha256(inline_script);
  // A policy hash is the base64 of the 32 raw digest bytes, not of their hex form, so the cast
  // only views those bytes as characters.
  const auto hash = "'sha256-" +
                    core::base64_encode(std::string_view(
                        reinterpret_cast<const char*>(digest.data()), digest.size())) +
                    "'";
  // The semicolon in the searched text ends the directive, so a further script source after the
  // identity client fails the test. The module script needs no entry of its own, as 'self' covers
  // it.
  EXPECT_NE(policy.find("script-src 'self' " + hash + " https://accounts.google.com;"),
            std::string::npos)
      << policy;
  for (const char* part : {"object-src 'none'", "base-uri 'self'", "frame-ancestors 'none'"})
    EXPECT_NE(policy.find(part), std::string::npos) << part;
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  // Looks only at the script directive; 'unsafe-inline' in another one, such as for styles, does
  // not fail here.
  EXPECT_EQ(policy.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
  // Every answer, pages, files and API answers alike.
  for (const auto& reply : {page, server->get("/assets/app-1a2b.js"),
                            server->get("/api/diagnostics/health"), server->get("/api/nothing")}) {
    EXPECT_EQ(reply.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(reply.header("X-Frame-Options"), "DENY");
    EXPECT_EQ(reply.header("Referrer-Policy"), "strict-origin-when-cross-origin");
  }
  EXPECT_FALSE(server->get("/assets/app-1a2b.js").has_header("Content-Security-Policy"));
}

TEST_F(StaticUi, SendsTheSmallestStoredFormTheBrowserAccepts) {
  // These texts are not real compressed data: the server must send stored copies byte for byte.
  // They are written after SetUp made the originals, so they are not older than their files, which
  // would rule them out.
  write("dist/assets/app-1a2b.js.br", "brotli bytes");
  write("dist/assets/app-1a2b.js.gz", "gzip bytes");
  write("dist/index.html.br", "brotli page");
  auto server = start(true);
  struct Case {
    const char* accept;
    const char* body;
    const char* encoding;
  };
  // The highest q wins and a missing q counts as 1, so "br;q=0.5, gzip" gives gzip. A tie goes to
  // br whatever the sizes, here 12 bytes against 10. An explicit entry overrides the star:
  // "*;q=0.1, br;q=0" leaves gzip at 0.1. A q that cannot be read rules its coding out.
  const Case cases[] = {
      {"gzip, deflate, br, zstd", "brotli bytes", "br"},
      {"gzip", "gzip bytes", "gzip"},
      {"x-gzip", "gzip bytes", "gzip"},
      {"br;q=0.5, gzip", "gzip bytes", "gzip"},
      {"GZIP;q=0.9, Br;q=0.9", "brotli bytes", "br"},
      {"*", "brotli bytes", "br"},
      {"*;q=0.1, br;q=0", "gzip bytes", "gzip"},
      {"br;q=0, gzip;q=0", "console.log(1)", ""},
      {"br;q=nonsense", "console.log(1)", ""},
      {"identity", "console.log(1)", ""},
      {"", "console.log(1)", ""},
  };
  std::set<std::string> tags;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accept);
    net::Headers headers;
    if (*c.accept) headers.emplace_back("Accept-Encoding", c.accept);
    auto reply = server->get("/assets/app-1a2b.js", headers);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.header("Content-Encoding"), c.encoding);
    EXPECT_EQ(reply.header("Content-Length"), std::to_string(reply.body.size()));
    EXPECT_EQ(reply.header("Content-Type"), "text/javascript; charset=utf-8");
    // Expected on the uncompressed reply as well, or a shared cache could hand one browser's form
    // to another that cannot read it.
    EXPECT_EQ(reply.header("Vary"), "Accept-Encoding");
    EXPECT_EQ(reply.header("Cache-Control"), "public, max-age=31536000, immutable");
    tags.insert(reply.header("ETag"));
    auto head = server->request("HEAD", "/assets/app-1a2b.js", headers);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(reply.body.size()));
    EXPECT_EQ(head.header("Content-Encoding"), c.encoding);
  }
  // The set drops repeats, so 3 tags from 11 requests show both that the forms differ and that
  // each form keeps its tag.
  EXPECT_EQ(tags.size(), 3u) << "one tag per stored form";

  // A page sent compressed is revalidated with its own tag; the other
  // form's tag does not stand for it.
  const net::Headers brotli{{"Accept-Encoding", "br"}};
  // No file is called app, so this is the fallback page, sent from index.html.br.
  auto page = server->get("/app", brotli);
  EXPECT_EQ(page.body, "brotli page");
  EXPECT_EQ(page.header("Cache-Control"), "no-cache");
  auto again =
      server->get("/app", {{"Accept-Encoding", "br"}, {"If-None-Match", page.header("ETag")}});
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.header("Vary"), "Accept-Encoding");
  // Without Accept-Encoding the plain page is chosen, and the brotli tag must not turn that into a
  // 304.
  auto plain = server->get("/app", {{"If-None-Match", page.header("ETag")}});
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body, "<!doctype html><div id=root></div>");
  // The compressed page carries the policy made from the page itself.
  EXPECT_FALSE(page.header("Content-Security-Policy").empty());
  EXPECT_EQ(page.header("Content-Security-Policy"), plain.header("Content-Security-Policy"));
  // If-None-Match may list several tags; one match anywhere in the list is enough.
  auto listed = server->get(
      "/app", {{"Accept-Encoding", "br"}, {"If-None-Match", "\"other\", " + page.header("ETag")}});
  EXPECT_EQ(listed.status, 304);
}

TEST_F(StaticUi, LeavesOutCopiesThatCannotStandInForTheirFile) {
  // Older than its file: left by an earlier build.
  write("dist/assets/app-1a2b.js.br", "stale");
  // Set relative to the script's own time, so the copy is older by a full hour however coarse the
  // file system's clock is.
  fs::last_write_time(
      root_ / "dist/assets/app-1a2b.js.br",
      fs::last_write_time(root_ / "dist/assets/app-1a2b.js") - std::chrono::hours(1));
  // A link, which could lead out of the folder.
  fs::create_symlink(root_ / "secret.txt", root_ / "dist/icons/icon-any.svg.gz");
  auto server = start(true);
  // Both codings are accepted, so a plain reply can only mean that the copy was left out. With no
  // usable copy the reply does not depend on Accept-Encoding, hence no Vary either.
  const net::Headers any{{"Accept-Encoding", "gzip, br"}};
  auto script = server->get("/assets/app-1a2b.js", any);
  EXPECT_EQ(script.body, "console.log(1)");
  EXPECT_FALSE(script.has_header("Content-Encoding"));
  EXPECT_FALSE(script.has_header("Vary"));
  auto icon = server->get("/icons/icon-any.svg", any);
  EXPECT_EQ(icon.body, "<svg/>");
  EXPECT_FALSE(icon.has_header("Content-Encoding"));
  EXPECT_EQ(icon.header("Cache-Control"), "public, max-age=86400");
}

TEST_F(StaticUi, DevelopmentModeLeavesTheUiToItsOwnServer) {
  // static_dir is set here too, so the 404 comes from the production flag alone.
  auto server = start(false);
  EXPECT_EQ(server->get("/").status, 404);
  EXPECT_EQ(server->get("/api/diagnostics/health").status, 200);
}

}  // namespace
}  // namespace glimmet::server::testing
