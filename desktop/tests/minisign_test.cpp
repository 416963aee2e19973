// minisign verification against signatures made by the minisign program.

#include "updates/minisign.hpp"

#include <gtest/gtest.h>

#include "minisign_tool.hpp"

namespace {

using glimmet::host::updates::minisign_verify_base64;
using glimmet::host::updates::MinisignPublicKey;
using glimmet::host::updates::MinisignSignature;
using glimmet::testing::MinisignKeys;
namespace core = glimmet::core;

// Checks the host's reading and verifying of minisign files against keys and signatures made by
// the minisign program. One key pair is created on first use and shared by the tests, which sign
// some bytes, change the data, the signature text or the key, and expect a refusal. Complete
// checks go through minisign_verify_base64, which takes the signature and key files in Base64,
// while the format checks call the parsers directly.
const MinisignKeys& keys() {
  static const MinisignKeys pair;
  return pair;
}

// The content is the same on every run. Because 131 is odd, the sequence passes through all 256
// byte values before it repeats (0, 131, 6, ...), so zero bytes and bytes above 127 are covered as
// well.
std::string installer_bytes() {
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>((i * 131) % 256);
  return bytes;
}

// Replaces the line `index` (0-based) of a signature file.
std::string with_line(const std::string& file, int index, const std::string& line) {
  std::vector<std::string> lines;
  std::istringstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  lines.at(index) = line;
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

TEST(Minisign, AcceptsPrehashedAndLegacySignaturesOfTheFile) {
  const auto bytes = installer_bytes();
  for (bool legacy : {false, true}) {
    auto signature = keys().sign(bytes, legacy);
    auto parsed = MinisignSignature::from_file_text(signature);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->prehashed, !legacy);
    EXPECT_EQ(parsed->trusted_comment, "timestamp:1700000000\tfile:installer");
    auto verified =
        minisign_verify_base64(bytes, core::base64_encode(signature), keys().public_key_base64());
    EXPECT_TRUE(verified.ok()) << (legacy ? "legacy: " : "prehashed: ") << verified.error();
  }
  // An empty file signs and verifies too.
  EXPECT_TRUE(minisign_verify_base64("", keys().sign_base64(""), keys().public_key_base64()).ok());
}

TEST(Minisign, RefusesWhatMinisignRefuses) {
  const auto bytes = installer_bytes();
  const MinisignKeys other;
  for (bool legacy : {false, true}) {
    const auto signature = keys().sign(bytes, legacy);
    auto tampered = bytes;
    // Flips a single bit, so the size stays the same and only the content can give the change
    // away.
    tampered[4242] ^= 0x01;
    // The signature over the file stays valid here. Only the global signature, which also covers
    // the trusted comment, can reveal this change.
    const std::string comment_changed = with_line(signature, 2, "trusted comment: version 9.9.9");
    struct Case {
      const char* name;
      std::string data, signature, key;
    };
    const Case cases[] = {
        {"tampered file", tampered, signature, keys().public_key_file()},
        {"truncated file", bytes.substr(0, bytes.size() - 1), signature, keys().public_key_file()},
        {"tampered trusted comment", bytes, comment_changed, keys().public_key_file()},
        {"wrong key", bytes, signature, other.public_key_file()},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (legacy ? " (legacy)" : " (prehashed)"));
      // The reference tool agrees that each of these must fail.
      if (c.key == keys().public_key_file()) {
        // The tool checks against the shared pair's public key. The wrong-key case has intact data
        // and an intact signature, which the tool would accept, so the condition leaves it out.
        EXPECT_FALSE(keys().minisign_accepts(c.data, c.signature));
      }
      auto verified = minisign_verify_base64(c.data, core::base64_encode(c.signature),
                                             core::base64_encode(c.key));
      EXPECT_FALSE(verified.ok());
    }
  }
}

TEST(Minisign, RefusesMalformedFiles) {
  const auto signature = keys().sign("x");
  const auto key = keys().public_key_file();
  auto signature_line = signature.substr(signature.find('\n') + 1);
  signature_line = signature_line.substr(0, signature_line.find('\n'));
  auto decoded = *core::base64_decode(signature_line);
  auto unknown_algorithm = decoded;
  // The first two decoded bytes name the algorithm, Ed or ED. Changing the second gives a name
  // that is neither, while the length stays right.
  unknown_algorithm[1] = 'q';

  // Each row spoils one part of a genuine signature file or leaves it out. A full signature line
  // decodes to 74 bytes (2 for the algorithm, 8 for the key id, 64 for the signature), so the
  // first 40 end inside the signature.
  const std::pair<const char*, std::string> bad_signatures[] = {
      {"empty", ""},
      {"no trusted comment", signature.substr(0, signature.find("trusted comment"))},
      {"unknown algorithm", with_line(signature, 1, core::base64_encode(unknown_algorithm))},
      {"short signature line", with_line(signature, 1, core::base64_encode(decoded.substr(0, 40)))},
      {"global signature not Base64", with_line(signature, 3, "!!!")},
  };
  for (const auto& [name, text] : bad_signatures)
    EXPECT_FALSE(MinisignSignature::from_file_text(text).ok()) << name;
  EXPECT_FALSE(minisign_verify_base64("x", "not base64!", keys().public_key_base64()).ok());

  EXPECT_TRUE(MinisignPublicKey::from_file_text(key).ok());
  // The key line is accepted without the untrusted comment above it, but a comment without a key,
  // or a line after the key, is refused below.
  EXPECT_TRUE(MinisignPublicKey::from_file_text(key.substr(key.find('\n') + 1)).ok());
  for (const std::string& bad : {std::string(), std::string("untrusted comment: x\n"),
                                 key + "extra line\n", with_line(key, 1, "RWQ=")})
    EXPECT_FALSE(MinisignPublicKey::from_file_text(bad).ok()) << bad;
  EXPECT_TRUE(MinisignPublicKey::from_base64_file(keys().public_key_base64()).ok());
}

}  // namespace
