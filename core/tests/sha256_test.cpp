/*
 * Checks the hex and raw forms of SHA-256 against fixed digests, and that the hashed length comes
 * from the view and not from a NUL in the text.
 */
#include "core/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

namespace glimmet::core {
namespace {

TEST(Sha256, NistVectors) {
  // The third message is 56 bytes long: with the 0x80 byte and the 8-byte length it needs 65, one
  // more than a 64-byte block holds, so its padding spills into a second block.
  const struct {
    std::string input;
    std::string_view hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 16));
    EXPECT_EQ(sha256_hex(c.input), c.hex);
  }
}

TEST(Sha256, RawDigestMatchesPublishedBytes) {
  const std::array<unsigned char, 32> abc = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea,
                                             0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
                                             0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c,
                                             0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
  EXPECT_EQ(sha256("abc"), abc);
}

TEST(Sha256, HashesEmbeddedNulBytes) {
  // The explicit length 3 keeps the bytes after the NUL; a view of the bare literal would stop at
  // "a" and make both sides equal.
  EXPECT_NE(sha256_hex(std::string_view("a\0b", 3)), sha256_hex("a"));
}

}  // namespace
}  // namespace glimmet::core
