#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace glimmet::core {
namespace {

struct Vector {
  std::string_view bytes;
  std::string_view padded;
  std::string_view unpadded;
};

// RFC 4648 section 10.
constexpr Vector kRfcVectors[] = {
    {"", "", ""},
    {"f", "Zg==", "Zg"},
    {"fo", "Zm8=", "Zm8"},
    {"foo", "Zm9v", "Zm9v"},
    {"foob", "Zm9vYg==", "Zm9vYg"},
    {"fooba", "Zm9vYmE=", "Zm9vYmE"},
    {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
};

TEST(Base64, RfcVectorsEncodeAndDecodeInBothAlphabets) {
  for (const auto& v : kRfcVectors) {
    SCOPED_TRACE(v.bytes);
    EXPECT_EQ(base64_encode(v.bytes), v.padded);
    EXPECT_EQ(base64url_encode(v.bytes), v.unpadded);
    EXPECT_EQ(base64url_encode(v.bytes, true), v.padded);
    for (const auto text : {v.padded, v.unpadded}) {
      EXPECT_EQ(base64_decode(text), std::string(v.bytes));
      EXPECT_EQ(base64url_decode(text), std::string(v.bytes));
    }
  }
}

TEST(Base64, AlphabetsDifferOnlyInTheLastTwoSymbols) {
  const std::string bytes = "\xfb\xff\xbf\xfe";
  EXPECT_EQ(base64_encode(bytes), "+/+//g==");
  EXPECT_EQ(base64url_encode(bytes), "-_-__g");
  EXPECT_EQ(base64_decode("+/+//g=="), bytes);
  EXPECT_EQ(base64url_decode("-_-__g"), bytes);
  EXPECT_EQ(base64_decode("-_-__g"), std::nullopt);
  EXPECT_EQ(base64url_decode("+/+//g=="), std::nullopt);
}

TEST(Base64, EveryByteValueAndTailLengthRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (std::size_t length = 0; length <= all.size(); length += 1 + length / 8) {
    const std::string_view bytes(all.data() + all.size() - length, length);
    SCOPED_TRACE(length);
    EXPECT_EQ(base64_decode(base64_encode(bytes)), std::string(bytes));
    EXPECT_EQ(base64url_decode(base64url_encode(bytes)), std::string(bytes));
    EXPECT_EQ(base64url_decode(base64url_encode(bytes, true)), std::string(bytes));
  }
}

TEST(Base64, RejectsMalformedText) {
  const struct {
    const char* why;
    std::string_view text;
  } cases[] = {
      {"one leftover symbol", "Z"},
      {"one leftover symbol after a quad", "Zm9vY"},
      {"padding on a short quad", "Zg="},
      {"too much padding", "Zg==="},
      {"padding alone", "===="},
      {"padding after a full quad", "Zm9v===="},
      {"padding in the middle", "Zg==Zm9v"},
      {"symbol after padding", "Zm9=v"},
      {"non-zero bits after the last byte (2 symbols)", "Zh=="},
      {"non-zero bits after the last byte (3 symbols)", "Zm9="},
      {"non-zero bits, unpadded", "Zh"},
      {"space", "Zm9v Zg=="},
      {"line break", "Zm9v\nZg=="},
      {"NUL byte", std::string_view("Zm9v\0Zg==", 9)},
      {"non-ASCII bytes", "Zm\xc3\xa9"},
      {"bad symbol first in a quad", "Zm9v!m9v"},
      {"bad symbol second in a quad", "Z!9v"},
      {"bad symbol third in a quad", "Zm!v"},
      {"bad symbol fourth in a quad", "Zm9!"},
      {"bad symbol in the tail", "Zm9vZ!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(base64_decode(c.text), std::nullopt);
    EXPECT_EQ(base64url_decode(c.text), std::nullopt);
  }
}

TEST(Base64, LenientDecodingSkipsBlanksAndMissingPaddingButNotStrangers) {
  struct Case {
    const char* name;
    std::string_view text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"plain", "Zm9vYmFy", "foobar"},
      {"line breaks every few symbols", "Zm9v\r\nYmFy\n", "foobar"},
      {"blanks and tabs", " Zm 9v\tYg== ", "foob"},
      {"no padding", "Zm9vYg", "foob"},
      {"padding on a short tail", "Zm9vYg=", "foob"},
      {"unused bits set", "Zm9vYh==", "foob"},
      {"only blanks", " \n ", ""},
      {"character outside the alphabet", "Zm9v*mFy", std::nullopt},
      {"URL-safe symbol", "Zm9v-mFy", std::nullopt},
      {"padding inside", "Zm==YmFy", std::nullopt},
      {"impossible length", "Zm9vY", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(base64_decode_lenient(c.text), c.bytes) << c.name;
}

}  // namespace
}  // namespace glimmet::core
