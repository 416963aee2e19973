/*
 * Checks how a request path becomes a table entry, how that entry becomes a status, content type
 * and body, and what the program's own packed pages contain. The lookup tests build a table in
 * memory from path and body pairs and compare what comes back, either from the free serve function
 * or from an AssetServer, whose kept_count shows how many bodies it held on to. The built-in tests
 * read the program's real table instead, so they depend on how the pages were packed and not only
 * on the lookup.
 */
#include <gtest/gtest.h>

#include <random>

#include "assets/asset_server.hpp"
#include "assets/asset_table.hpp"
#include "assets/content_type.hpp"
#include "assets/resolver.hpp"
#include "test_table.hpp"

namespace {

using glimmet::assets::serve;
using glimmet::testing::TestTable;

// Built once, on first use, and alive until the program ends, so tests can borrow its table. Every
// body is different, which lets a test tell from the body alone which entry was hit.
const TestTable& site() {
  static const TestTable table({
      {"/index.html", "landing"},
      {"/app.html", "ui"},
      {"/assets/main.js", "script"},
      {"/website/privacy.html", "privacy"},
      {"/website/index.html", "site index"},
      {"/docs/index.html", "docs index"},
      {"/icons/icon-512.png", "png"},
  });
  return table;
}

struct Resolution {
  const char* request;
  const char* body;
};

// GoogleTest finds this by argument-dependent lookup and prints the request for a failing case
// instead of the struct's raw bytes.
void PrintTo(const Resolution& resolution, std::ostream* out) {
  *out << '"' << resolution.request << '"';
}

class ResolutionOrder : public ::testing::TestWithParam<Resolution> {};

TEST_P(ResolutionOrder, ServesTheFirstHit) {
  // The status alone proves little here: the fallback to the landing page is a 200 too, so the
  // body decides.
  auto served = serve(site().table(), GetParam().request);
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResolutionOrder,
    ::testing::Values(Resolution{"/", "landing"},                  // root is the landing page
                      Resolution{"/app.html", "ui"},               // the path itself
                      Resolution{"/app.html?x=1#top", "ui"},       // query ignored
                      Resolution{"/website/privacy", "privacy"},   // + ".html"
                      Resolution{"/website/privacy/", "privacy"},  // trailing "/" removed
                      Resolution{"/docs", "docs index"},           // + "/index.html"
                      Resolution{"/website/", "site index"},       // folder index
                      Resolution{"/assets/missing-chunk.js", "landing"},  // fallback, not 404
                      Resolution{"/app", "ui"}, Resolution{"", "landing"}));

TEST(AssetServing, DecompressesAndTypesEveryEntry) {
  auto table = site().table();
  for (const auto& entry : table.entries()) {
    auto body = glimmet::assets::decompress(entry);
    ASSERT_TRUE(body.has_value()) << entry.path;
    // The size stored in an entry is that of the decompressed body, not of the packed data.
    EXPECT_EQ(body->size(), entry.size);
  }
  EXPECT_EQ(serve(table, "/assets/main.js").content_type, "text/javascript; charset=utf-8");
}

// The fallback needs "/index.html"; with only "/app.html" in the table an unknown path has nothing
// left to resolve to.
TEST(AssetServing, NoLandingPageMeansNotFound) {
  TestTable bare(std::vector<std::pair<std::string, std::string>>{{"/app.html", "ui"}});
  EXPECT_EQ(serve(bare.table(), "/nothing").status, 404);
}

TEST(AssetServing, DamagedDataIsAServerError) {
  const std::uint8_t junk[] = {1, 2, 3, 4};
  // The four bytes do not unpack to the 10 the entry claims. The span only points at the entry, so
  // the entry and its data must outlive the table.
  glimmet::assets::AssetEntry entry{"/index.html", junk, 10};
  glimmet::assets::AssetTable table(std::span(&entry, 1));
  EXPECT_EQ(serve(table, "/").status, 500);
}

TEST(AssetServer, KeepsLargeCompressibleFilesAndServesEveryFileAlike) {
  std::string script;
  // Stops at the first line that brings the text to 65536 bytes or more; the repeated wording
  // makes it shrink well.
  for (int line = 0; script.size() < 64 * 1024; ++line)
    script += "export const value" + std::to_string(line) + " = " + std::to_string(line) + ";\n";
  std::string photo(64 * 1024, '\0');  // what Brotli cannot shrink
  // A fixed seed gives the same bytes on every run, so whether the photo compresses never varies.
  // The cast keeps the low byte of each 32-bit number.
  std::mt19937 noise(7);
  for (auto& byte : photo) byte = static_cast<char>(noise());
  const std::pair<std::string, std::string> files[] = {
      {"/index.html", "landing"}, {"/assets/big.js", script}, {"/photo.jpg", photo}};
  TestTable table({std::begin(files), std::end(files)});
  glimmet::assets::AssetServer server(table.table());

  // Asked twice: the second answer comes from the kept bytes.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [path, body] : files) {
      // The query differs per round, "?round=0" then "?round=1", so the kept copy has to be found
      // by the path without its query.
      auto served = server.serve(path + "?round=" + std::to_string(round));
      EXPECT_EQ(served.status, 200) << path;
      EXPECT_EQ(served.body, body) << path;
      EXPECT_EQ(served.content_type, glimmet::assets::content_type_for(path)) << path;
    }
  }
  // Neither the short landing page nor the photo counts, and the second round adds no second copy
  // of the script.
  EXPECT_EQ(server.kept_count(), 1u);  // the script only
}

TEST(AssetServer, ADamagedLargeFileIsAServerErrorEveryTime) {
  const std::uint8_t junk[] = {1, 2, 3, 4};
  // The claimed size of 1048576 bytes makes this a large file, so the failure happens where a body
  // could be kept; the count of 0 below shows that a failed one is not.
  glimmet::assets::AssetEntry entry{"/index.html", junk, 1 << 20};
  glimmet::assets::AssetServer server(glimmet::assets::AssetTable(std::span(&entry, 1)));
  EXPECT_EQ(server.serve("/").status, 500);
  EXPECT_EQ(server.serve("/").status, 500);
  EXPECT_EQ(server.kept_count(), 0u);
}

TEST(ContentTypes, FollowTheExtension) {
  // "/i.PNG" shows that case is ignored, and "/dir.js/file" that a dot in a folder name is not
  // taken for an extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/a.html", "text/html; charset=utf-8"},
      {"/a.js", "text/javascript; charset=utf-8"},
      {"/a.css", "text/css; charset=utf-8"},
      {"/manifest.json", "application/json"},
      {"/i.PNG", "image/png"},
      {"/p.jpg", "image/jpeg"},
      {"/i.svg", "image/svg+xml"},
      {"/f.woff2", "font/woff2"},
      {"/sitemap.xml", "application/xml"},
      {"/robots.txt", "text/plain; charset=utf-8"},
      {"/noext", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases)
    EXPECT_EQ(glimmet::assets::content_type_for(path), type) << path;
}

TEST(BuiltInAssets, HoldTheEntryPagesSorted) {
  auto table = glimmet::assets::built_in_assets();
  auto entries = table.entries();
  // Strictly less, so a duplicate path fails as well as a wrong order.
  for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].path, entries[i].path);
  ASSERT_NE(table.find("/app.html"), nullptr);
  ASSERT_NE(table.find("/index.html"), nullptr);
  if (auto* site_index = table.find("/website/index.html")) {
    EXPECT_EQ(glimmet::assets::decompress(*site_index),
              glimmet::assets::decompress(*table.find("/index.html")));
  }
}

// The website's pages are packed through one template: each has the shared
// head with its own title, the navigation and the footer.
TEST(BuiltInAssets, WebsitePagesComeThroughTheSharedTemplate) {
  auto table = glimmet::assets::built_in_assets();
  EXPECT_EQ(table.find("/website/page.template.html"), nullptr);
  for (const char* name : {"index", "privacy", "terms", "account-deletion", "credits",
                           "content-rating", "outside-services", "open-source-licenses"}) {
    const std::string path = std::string("/website/") + name + ".html";
    SCOPED_TRACE(path);
    const auto* entry = table.find(path);
    ASSERT_NE(entry, nullptr);
    // A page that does not decompress becomes an empty string and fails the check on its first
    // lines, with the path from the trace.
    const auto page = glimmet::assets::decompress(*entry).value_or("");
    EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\">\n  <head>\n"));
    const auto h1 = page.find("<h1>");
    ASSERT_NE(h1, std::string::npos);
    // Cuts out the heading's text: with "<h1>" at 100 and "</h1>" at 109, it takes 109 - 100 - 4 =
    // 5 characters from 104 on, such as "Terms".
    const auto title = page.substr(h1 + 4, page.find("</h1>", h1) - h1 - 4);
    EXPECT_NE(page.find("<title>" + title + " — The Glimmet Den</title>"), std::string::npos);
    EXPECT_NE(page.find(R"(<a href="/website/credits.html">Credits</a>)"), std::string::npos);
    EXPECT_TRUE(
        page.ends_with("      <footer>The Glimmet Den is made by Quorvel.</footer>\n"
                       "    </main>\n  </body>\n</html>\n"));
    // A "{{" left in the page would be a template placeholder that was never filled in.
    EXPECT_EQ(page.find("{{"), std::string::npos);
  }
}

TEST(BuiltInAssets, ThePasswordResetLinkOpensTheApplication) {
  auto table = glimmet::assets::built_in_assets();
  auto app = glimmet::assets::serve(table, "/app.html");
  // Compared with the application page because a path that resolves to nothing also answers 200,
  // with the landing page.
  auto reset = glimmet::assets::serve(table, "/reset-password#oobCode=abc");
  EXPECT_EQ(reset.status, 200);
  EXPECT_EQ(reset.content_type, app.content_type);
  EXPECT_EQ(reset.body, app.body);
}

}  // namespace
