#pragma once
// minisign signatures (Ed25519): the public-key and signature files in
// minisign's own formats, the legacy "Ed" algorithm (signature over the
// bytes) and the prehashed "ED" one (signature over their BLAKE2b-512), and
// the global signature that binds the trusted comment.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace glimmet::host::updates {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};

  // The text of a public-key file ("untrusted comment: ..." then the key
  // line) or just its key line.
  static core::Result<MinisignPublicKey, std::string> from_file_text(std::string_view text);
  // Base64 of the whole public-key file, as the update settings hold it.
  static core::Result<MinisignPublicKey, std::string> from_base64_file(std::string_view base64);
};

struct MinisignSignature {
  bool prehashed = false;  // "ED" rather than "Ed"
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};

  static core::Result<MinisignSignature, std::string> from_file_text(std::string_view text);
};

// Nothing on success, else why the bytes are not vouched for.
core::Result<bool, std::string> minisign_verify(std::string_view data,
                                                const MinisignSignature& signature,
                                                const MinisignPublicKey& key);

// The same for a file on disk, read piece by piece (prehashed) or mapped
// (legacy), never loaded whole into memory.
core::Result<bool, std::string> minisign_verify_file(const std::filesystem::path& file,
                                                     const MinisignSignature& signature,
                                                     const MinisignPublicKey& key);

// Verifies `data` (or a file) against a Base64 signature file, as a release
// manifest carries it, and a Base64 public-key file.
core::Result<bool, std::string> minisign_verify_base64(std::string_view data,
                                                       std::string_view signature_base64,
                                                       std::string_view public_key_base64);
core::Result<bool, std::string> minisign_verify_file_base64(const std::filesystem::path& file,
                                                            std::string_view signature_base64,
                                                            std::string_view public_key_base64);

}  // namespace glimmet::host::updates
