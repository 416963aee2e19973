// Semantic-version order and reading the release manifest.

#include "updates/release_manifest.hpp"

#include <gtest/gtest.h>

#include "updates/semantic_version.hpp"

namespace {

using glimmet::host::updates::is_rfc3339_date_time;
using glimmet::host::updates::ReleaseManifest;
using glimmet::host::updates::SemanticVersion;
using glimmet::host::updates::UpdateTarget;
using nlohmann::json;

// Comparing neighbours is enough to cover the whole chain if the order is transitive. The list
// pins the less obvious rules: a pre-release comes before its release, numeric parts compare as
// numbers (beta.2 before beta.11, 1.1.8 before 1.1.10), a number comes before a word, and a longer
// pre-release comes after its own prefix. The last entry has the largest unsigned 64-bit number as
// its major part.
TEST(SemanticVersion, OrdersBySemverPrecedence) {
  // Each is lower than the next.
  const char* ascending[] = {
      "0.9.9",
      "1.0.0-alpha",
      "1.0.0-alpha.1",
      "1.0.0-alpha.beta",
      "1.0.0-beta",
      "1.0.0-beta.2",
      "1.0.0-beta.11",
      "1.0.0-rc.1",
      "1.0.0",
      "1.1.6",
      "1.1.7-rc.1",
      "1.1.7",
      "1.1.8",
      "1.1.10",
      "1.2.0",
      "2.0.0",
      "18446744073709551615.0.0",
  };
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto low = SemanticVersion::parse(ascending[i]);
    auto high = SemanticVersion::parse(ascending[i + 1]);
    // Both must have parsed before the dereferences below, hence ASSERT.
    ASSERT_TRUE(low && high) << ascending[i] << " / " << ascending[i + 1];
    EXPECT_LT(*low, *high) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(*high, *low);
  }
  // Build metadata takes no part in comparison, so a rebuild of the same version is not newer.
  EXPECT_EQ(*SemanticVersion::parse("1.1.7+build.5"), *SemanticVersion::parse("1.1.7"));
  EXPECT_EQ(*SemanticVersion::parse("v1.1.7"), *SemanticVersion::parse("1.1.7"));
  // Refused are missing or extra parts, leading zeros, empty pre-release or build parts, spaces
  // and a capital V. 18446744073709551616 is one more than 64 bits can hold and must fail instead
  // of wrapping round to 0.
  for (const char* bad :
       {"", "1", "1.1", "1.1.7.0", "01.1.7", "1.1.07", "1.1.7-", "1.1.7-01", "1.1.7-a..b", "1.1.7+",
        "1.1.x", " 1.1.7", "1.1.7 ", "V1.1.7", "18446744073709551616.0.0", "1.-1.0"})
    EXPECT_FALSE(SemanticVersion::parse(bad).has_value()) << bad;
}

// Platform name first, installer kind second; joined with a hyphen they give the more exact
// manifest key, linux-x86_64-run.
const UpdateTarget kLinux{"linux-x86_64", "run"};

// The address ends in the given name, so a test can tell from the url which entry was picked.
json entry(const std::string& name) {
  return {{"url", "https://releases.example/" + name}, {"signature", "c2ln"}};
}

TEST(ReleaseManifest, ReadsTheFieldsAndPicksThePlatformEntry) {
  const json text = {{"version", "1.2.0"},
                     {"notes", "Faster start."},
                     {"pub_date", "2025-03-01T10:00:00Z"},
                     {"platforms",
                      {{"windows-x86_64", entry("setup.exe")},
                       {"linux-x86_64", entry("plain.run")},
                       {"linux-x86_64-run", entry("kind.run")}}}};
  auto manifest = ReleaseManifest::parse(text.dump());
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  EXPECT_EQ(manifest->version_text, "1.2.0");
  EXPECT_EQ(manifest->notes, "Faster start.");
  EXPECT_EQ(manifest->pub_date, "2025-03-01T10:00:00Z");
  // The manifest keeps the complete JSON, including the entries of other platforms.
  EXPECT_EQ(manifest->raw, text);
  // Both linux-x86_64 and linux-x86_64-run are present, and the key with the installer kind wins.
  EXPECT_EQ(manifest->entry_for(kLinux)->url, "https://releases.example/kind.run");
  // There is no linux-x86_64-deb entry, so the lookup falls back to the plain platform key.
  EXPECT_EQ(manifest->entry_for({"linux-x86_64", "deb"})->url,
            "https://releases.example/plain.run");
  // With neither key present the result is an error, even though the manifest itself parsed.
  EXPECT_FALSE(manifest->entry_for({"linux-aarch64", "run"}).ok());

  // Without platforms, the top-level address and signature serve every target.
  auto single = ReleaseManifest::parse(
      R"({"version":"2.0.0","url":"https://releases.example/any","signature":"c2ln"})");
  ASSERT_TRUE(single.ok()) << single.error();
  // A missing notes field stays distinct from empty notes.
  EXPECT_FALSE(single->notes.has_value());
  EXPECT_EQ(single->entry_for(kLinux)->url, "https://releases.example/any");
}

TEST(ReleaseManifest, RefusesMalformedManifests) {
  // After the inputs that are not a JSON object come wrong versions (missing, a number, two
  // parts), then no source for a download, an address without a signature, platforms or an entry
  // of the wrong type, and optional fields that are present but badly formed. Optional means a
  // field may be absent, not that its value goes unchecked.
  const char* cases[] = {
      "",
      "[]",
      "not json",
      R"({"platforms":{}})",
      R"({"version":120,"platforms":{}})",
      R"({"version":"1.2","platforms":{}})",
      R"({"version":"1.2.0"})",
      R"({"version":"1.2.0","url":"https://x/a"})",
      R"({"version":"1.2.0","platforms":[]})",
      R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"https://x/a"}}})",
      R"({"version":"1.2.0","platforms":{"linux-x86_64":"https://x/a"}})",
      R"({"version":"1.2.0","notes":7,"platforms":{}})",
      R"({"version":"1.2.0","pub_date":"yesterday","platforms":{}})",
  };
  for (const char* text : cases) EXPECT_FALSE(ReleaseManifest::parse(text).ok()) << text;
}

TEST(ReleaseManifest, KnowsRfc3339DateTimes) {
  // Also accepted are a fraction, lower-case t and z, a leap second (second 60), and a space in
  // place of the T.
  for (const char* good : {"2025-03-01T10:00:00Z", "2025-03-01T10:00:00.123+02:00",
                           "2025-12-31t23:59:60z", "2025-03-01 10:00:00-05:30"})
    EXPECT_TRUE(is_rfc3339_date_time(good)) << good;
  // A date alone, month 13, a missing offset and hour 24 are refused, so digits in the right
  // places are not enough.
  for (const char* bad : {"2025-03-01", "2025-13-01T10:00:00Z", "2025-03-01T10:00:00",
                          "2025-03-01T24:00:00Z", "1 March 2025"})
    EXPECT_FALSE(is_rfc3339_date_time(bad)) << bad;
}

}  // namespace
