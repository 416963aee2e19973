/*
 * Parses minisign public keys and signatures and checks them with libsodium, for bytes in memory
 * or for a file. The Base64 entry points decode both texts through parse_base64 and hand the
 * results to minisign_verify or minisign_verify_file. Those first call ready_for, then reduce the
 * content to the message that was signed: the bytes themselves, or their 64-byte hash when the
 * signature is prehashed. Both routes meet in verify_signed, which checks the content's signature
 * and then the comment's. A successful Result holds true, and each refusal is a Failure with its
 * reason, so callers test the Result itself.
 */
#include "updates/minisign.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/base64.hpp"

namespace glimmet::host::updates {

namespace {

using core::Failure;

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// Splits at newlines, drops one carriage return per line and removes blank lines at the end, so
// "a\r\nb\n\n" gives "a" and "b". Blank lines in the middle stay and count towards the line totals
// the parsers demand. The views point into the given text, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto newline = text.find('\n');
    auto line = text.substr(0, newline);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // On the last line npos + 1 would wrap to 0, remove_prefix would take nothing away and the
    // loop would not end.
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Strips spaces and tabs only, and returns a view into the same text, so nothing is copied.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads exactly N bytes without looking at the view's length. Callers must have checked the
// decoded size first, as both parsers do.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

bool sodium_ready() {
  // sodium_init returns 1 when the library was already initialised, so only a negative value is a
  // failure. The static runs it once, even with several threads, and a failure is remembered for
  // the life of the process.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

core::Result<MinisignPublicKey, std::string> MinisignPublicKey::from_file_text(
    std::string_view text) {
  auto lines = lines_of(text);
  std::string_view key_line;
  if (lines.size() == 2 && lines[0].starts_with(kUntrusted))
    key_line = lines[1];
  else if (lines.size() == 1)
    key_line = lines[0];
  else
    return Failure{std::string("the public key is not a minisign public-key file")};
  auto decoded = core::base64_decode(trimmed(key_line));
  // Two bytes of algorithm, eight of key id and 32 of key make 42, which puts the fields at
  // offsets 0, 2 and 10. An exact match is required, so the substr and copy_into calls below stay
  // in range.
  if (!decoded || decoded->size() != 2 + 8 + 32)
    return Failure{std::string("the public key line is malformed")};
  if (decoded->substr(0, 2) != "Ed")
    return Failure{std::string("the public key is not an Ed25519 key")};
  MinisignPublicKey key;
  copy_into(key.key_id, std::string_view(*decoded).substr(2, 8));
  copy_into(key.key, std::string_view(*decoded).substr(10, 32));
  return key;
}

// There are two layers of Base64 here: the outer one yields the file's text, and from_file_text
// then decodes the key line inside it. The key is copied into arrays, so it does not depend on the
// decoded text.
core::Result<MinisignPublicKey, std::string> MinisignPublicKey::from_base64_file(
    std::string_view base64) {
  auto text = core::base64_decode(trimmed(base64));
  if (!text) return Failure{std::string("the public key is not Base64 text")};
  return from_file_text(*text);
}

core::Result<MinisignSignature, std::string> MinisignSignature::from_file_text(
    std::string_view text) {
  auto lines = lines_of(text);
  // The four lines are the untrusted comment, the signature, the trusted comment and the global
  // signature, in that order. Blank lines at the end are already gone, and the length test comes
  // before any index is used.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return Failure{std::string("the signature is not a minisign signature file")};
  auto signature_line = core::base64_decode(trimmed(lines[1]));
  // The layout matches the key line, but with 64 signature bytes: 2 + 8 + 64 = 74.
  if (!signature_line || signature_line->size() != 2 + 8 + 64)
    return Failure{std::string("the signature line is malformed")};
  MinisignSignature signature;
  auto algorithm = signature_line->substr(0, 2);
  // The case of the second letter decides: "ED" means the signature covers a hash, "Ed" leaves
  // prehashed false and means it covers the content itself.
  if (algorithm == "ED")
    signature.prehashed = true;
  else if (algorithm != "Ed")
    return Failure{std::string("the signature algorithm is not supported")};
  copy_into(signature.key_id, std::string_view(*signature_line).substr(2, 8));
  copy_into(signature.signature, std::string_view(*signature_line).substr(10, 64));
  // Unlike the Base64 lines, the comment is not trimmed, because its characters are part of what
  // the global signature covers and a dropped space would make that check fail.
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = core::base64_decode(trimmed(lines[3]));
  if (!global || global->size() != 64)
    return Failure{std::string("the global signature is malformed")};
  copy_into(signature.global_signature, *global);
  return signature;
}

namespace {

// The signature over `message` (the file, or its BLAKE2b-512 when prehashed),
// then the global signature that binds the trusted comment.
core::Result<bool, std::string> verify_signed(const unsigned char* message,
                                              std::size_t message_size,
                                              const MinisignSignature& signature,
                                              const MinisignPublicKey& key) {
  if (crypto_sign_verify_detached(signature.signature.data(), message, message_size,
                                  key.key.data()) != 0)
    return Failure{std::string("the signature does not match the file")};

  // The trusted comment is only trusted through the global signature.
  std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
  // The signed message is the 64 signature bytes followed directly by the comment, so a comment of
  // 20 characters gives 84 bytes. This order ties the comment to this one signature, and it cannot
  // be moved to another.
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(),
                                  signed_comment.size(), key.key.data()) != 0)
    return Failure{std::string("the trusted comment's signature does not match")};
  return true;
}

// Must succeed before any hashing or verifying, since it also initialises libsodium. Comparing the
// ids gives an early, clearer message for a wrong key; the proof itself comes from verify_signed.
core::Result<bool, std::string> ready_for(const MinisignSignature& signature,
                                          const MinisignPublicKey& key) {
  if (!sodium_ready()) return Failure{std::string("the signature library could not start")};
  if (signature.key_id != key.key_id)
    return Failure{std::string("the signature was made with another key")};
  return true;
}

// A read-only mapping of a whole file: its pages come from the file as they
// are read, so a large installer is checked without being loaded.
class MappedFile {
 public:
  // Failures show through ok() instead of an exception. Each early return leaves ok_ false, and
  // the destructor still closes a descriptor that was opened.
  explicit MappedFile(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return;
    size_ = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file counts as read without a mapping, and data()
    // then supplies a valid address with size 0.
    if (size_ == 0) {
      ok_ = true;
      return;
    }
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    // MAP_FAILED is not a null pointer. Storing it in data_ before this test would make the
    // destructor try to unmap it.
    if (mapped == MAP_FAILED) return;
    data_ = static_cast<const unsigned char*>(mapped);
    ok_ = true;
  }
  ~MappedFile() {
    if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would unmap the same pages and close the same descriptor a second time.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool ok() const { return ok_; }
  const unsigned char* data() const { return data_ ? data_ : &empty_; }
  std::size_t size() const { return size_; }

 private:
  int fd_ = -1;
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  bool ok_ = false;
  unsigned char empty_ = 0;
};

}  // namespace

core::Result<bool, std::string> minisign_verify(std::string_view data,
                                                const MinisignSignature& signature,
                                                const MinisignPublicKey& key) {
  if (auto ready = ready_for(signature, key); !ready) return ready;
  const auto* message = reinterpret_cast<const unsigned char*>(data.data());
  if (!signature.prehashed) return verify_signed(message, data.size(), signature, key);
  // BYTES_MAX is 64, the length of BLAKE2b-512. The output length enters into the hash itself, so
  // a shorter digest would not be a prefix of this one and no signature would match.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), message, data.size(), nullptr, 0);
  return verify_signed(digest.data(), digest.size(), signature, key);
}

core::Result<bool, std::string> minisign_verify_file(const std::filesystem::path& file,
                                                     const MinisignSignature& signature,
                                                     const MinisignPublicKey& key) {
  if (auto ready = ready_for(signature, key); !ready) return ready;
  if (!signature.prehashed) {
    // The legacy algorithm signs the bytes themselves: Ed25519 needs them all.
    MappedFile mapped(file);
    if (!mapped.ok()) return Failure{std::string("the downloaded file could not be read")};
    return verify_signed(mapped.data(), mapped.size(), signature, key);
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return Failure{std::string("the downloaded file could not be read")};
  crypto_generichash_state state;
  // No key is used, and the length given here must equal the one passed to the final call. It also
  // has to match minisign_verify, so that both give the same digest for the same bytes.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> piece(64 * 1024);
  // The last read usually falls short and sets the fail bit, yet gcount still reports its bytes,
  // so they are hashed before the loop ends. A file of 150,000 bytes is taken as 65,536, 65,536
  // and 18,928.
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (in.gcount() > 0)
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                                static_cast<unsigned long long>(in.gcount()));
  }
  // Reaching the end of the file sets the fail bit too, so only bad() tells a real read error from
  // a normal finish.
  if (in.bad()) return Failure{std::string("the downloaded file could not be read")};
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return verify_signed(digest.data(), digest.size(), signature, key);
}

namespace {

struct ParsedSignature {
  MinisignSignature signature;
  MinisignPublicKey key;
};

// The key is parsed first, so its error is the one reported when both texts are malformed. Like
// the key, the signature is a whole file in Base64 whose own lines are Base64 again.
core::Result<ParsedSignature, std::string> parse_base64(std::string_view signature_base64,
                                                        std::string_view public_key_base64) {
  auto key = MinisignPublicKey::from_base64_file(public_key_base64);
  if (!key) return Failure{key.error()};
  auto signature_text = core::base64_decode(trimmed(signature_base64));
  if (!signature_text) return Failure{std::string("the signature is not Base64 text")};
  auto signature = MinisignSignature::from_file_text(*signature_text);
  if (!signature) return Failure{signature.error()};
  return ParsedSignature{std::move(*signature), *key};
}

}  // namespace

core::Result<bool, std::string> minisign_verify_base64(std::string_view data,
                                                       std::string_view signature_base64,
                                                       std::string_view public_key_base64) {
  auto parsed = parse_base64(signature_base64, public_key_base64);
  if (!parsed) return Failure{parsed.error()};
  return minisign_verify(data, parsed->signature, parsed->key);
}

// Both texts are parsed before the file is opened, so a malformed signature or key costs no
// reading of a large download.
core::Result<bool, std::string> minisign_verify_file_base64(const std::filesystem::path& file,
                                                            std::string_view signature_base64,
                                                            std::string_view public_key_base64) {
  auto parsed = parse_base64(signature_base64, public_key_base64);
  if (!parsed) return Failure{parsed.error()};
  return minisign_verify_file(file, parsed->signature, parsed->key);
}

}  // namespace glimmet::host::updates
