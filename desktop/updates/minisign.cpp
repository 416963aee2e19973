/*
 * Checks downloaded bytes against a minisign signature and public key. minisign_verify_base64
 * decodes both texts, the two from_file_text parsers turn them into fixed-size fields, and
 * minisign_verify does the cryptography with libsodium. Parsing settles lengths and algorithm
 * names, so the verifier deals only with well-formed values. Success needs two valid signatures
 * from the same key: one over the data and one over the first signature plus the trusted comment.
 */
#include "updates/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base64.hpp"

namespace glimmet::host::updates {

namespace {

using core::Failure;

constexpr std::string_view kUntrusted = "untrusted comment:";
// The closing space belongs to the prefix, so cutting by its size leaves the comment without a
// leading blank.
constexpr std::string_view kTrusted = "trusted comment: ";

// The views point into the given text, which must outlive them. Blank lines at the end are dropped
// but inner ones stay and count: "a\r\n\nb\n\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto newline = text.find('\n');
    auto line = text.substr(0, newline);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // Needed before the step below: npos + 1 wraps to 0, which would remove nothing and loop
    // forever.
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Copies N bytes without looking at the length, so callers must have checked the decoded size
// first.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

bool sodium_ready() {
  // sodium_init returns 0 at first, 1 when already set up and -1 on failure. The static runs it
  // once and keeps the outcome, a failure included, for later calls.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

core::Result<MinisignPublicKey, std::string> MinisignPublicKey::from_file_text(
    std::string_view text) {
  auto lines = lines_of(text);
  std::string_view key_line;
  // Two lines need the comment header, while a single line is taken as the key itself.
  if (lines.size() == 2 && lines[0].starts_with(kUntrusted))
    key_line = lines[1];
  else if (lines.size() == 1)
    key_line = lines[0];
  else
    return Failure{std::string("the public key is not a minisign public-key file")};
  auto decoded = core::base64_decode(trimmed(key_line));
  // The 42 bytes are a 2-byte algorithm name, an 8-byte key id and the 32-byte key, cut at offsets
  // 0, 2 and 10 below.
  if (!decoded || decoded->size() != 2 + 8 + 32)
    return Failure{std::string("the public key line is malformed")};
  if (decoded->substr(0, 2) != "Ed")
    return Failure{std::string("the public key is not an Ed25519 key")};
  MinisignPublicKey key;
  copy_into(key.key_id, std::string_view(*decoded).substr(2, 8));
  copy_into(key.key, std::string_view(*decoded).substr(10, 32));
  return key;
}

core::Result<MinisignPublicKey, std::string> MinisignPublicKey::from_base64_file(
    std::string_view base64) {
  auto text = core::base64_decode(trimmed(base64));
  if (!text) return Failure{std::string("the public key is not Base64 text")};
  return from_file_text(*text);
}

core::Result<MinisignSignature, std::string> MinisignSignature::from_file_text(
    std::string_view text) {
  auto lines = lines_of(text);
  // The order is fixed: untrusted comment, signature, trusted comment, global signature. The
  // untrusted comment is covered by no signature and is not kept.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return Failure{std::string("the signature is not a minisign signature file")};
  auto signature_line = core::base64_decode(trimmed(lines[1]));
  if (!signature_line || signature_line->size() != 2 + 8 + 64)
    return Failure{std::string("the signature line is malformed")};
  MinisignSignature signature;
  auto algorithm = signature_line->substr(0, 2);
  // Case matters: "ED" signs a hash of the data, "Ed" the data itself.
  if (algorithm == "ED")
    signature.prehashed = true;
  else if (algorithm != "Ed")
    return Failure{std::string("the signature algorithm is not supported")};
  copy_into(signature.key_id, std::string_view(*signature_line).substr(2, 8));
  copy_into(signature.signature, std::string_view(*signature_line).substr(10, 64));
  // Taken untrimmed, since the global signature covers the comment byte for byte and losing a
  // trailing blank would make it fail.
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = core::base64_decode(trimmed(lines[3]));
  if (!global || global->size() != 64)
    return Failure{std::string("the global signature is malformed")};
  copy_into(signature.global_signature, *global);
  return signature;
}

core::Result<bool, std::string> minisign_verify(std::string_view data,
                                                const MinisignSignature& signature,
                                                const MinisignPublicKey& key) {
  if (!sodium_ready()) return Failure{std::string("the signature library could not start")};
  // Comparing ids first gives a wrong key its own message; the id proves nothing, and the
  // signature checks below decide.
  if (signature.key_id != key.key_id)
    return Failure{std::string("the signature was made with another key")};

  // Declared outside the branch because message may point into it until the check is done. Its 64
  // bytes match the hash length that was signed.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  const auto* message = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t message_size = data.size();
  if (signature.prehashed) {
    crypto_generichash(digest.data(), digest.size(), message, message_size, nullptr, 0);
    message = digest.data();
    message_size = digest.size();
  }
  // libsodium returns 0 for a valid signature, so anything else is a refusal.
  if (crypto_sign_verify_detached(signature.signature.data(), message, message_size,
                                  key.key.data()) != 0)
    return Failure{std::string("the signature does not match the file")};

  // The trusted comment is only trusted through the global signature.
  std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
  // The signed message is the 64 signature bytes followed by the comment, 74 bytes for a comment
  // of 10. This ties the comment to this one signature, so it cannot be moved to another.
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(),
                                  signed_comment.size(), key.key.data()) != 0)
    return Failure{std::string("the trusted comment's signature does not match")};
  // Refusals are returned as Failure, so callers test the Result and not the bool inside it.
  return true;
}

core::Result<bool, std::string> minisign_verify_base64(std::string_view data,
                                                       std::string_view signature_base64,
                                                       std::string_view public_key_base64) {
  auto key = MinisignPublicKey::from_base64_file(public_key_base64);
  if (!key) return Failure{key.error()};
  auto signature_text = core::base64_decode(trimmed(signature_base64));
  if (!signature_text) return Failure{std::string("the signature is not Base64 text")};
  auto signature = MinisignSignature::from_file_text(*signature_text);
  if (!signature) return Failure{signature.error()};
  return minisign_verify(data, *signature, *key);
}

}  // namespace glimmet::host::updates
