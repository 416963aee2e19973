#include "core/dotenv.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "core/env.hpp"

namespace glimmet::core {
namespace {

// Every variable the tests touch, so each test starts and ends without them.
constexpr const char* kNames[] = {
    "GDT_EXPORTED", "GDT_PLAIN",  "GDT_HASH", "GDT_SINGLE",      "GDT_DOUBLE", "GDT_SPACED",
    "GDT_EMPTY",    "GDT_NOTE",   "GDT_CRLF", "GDT_QUOTED_NOTE", "GDT_DUP",    "GDT_PRESET",
    "GDT_BAD",      "GDT_UNTERM", "GDT_JUNK", "GDT_A",           "GDT_B",      "GDT_C",
};

class Dotenv : public ::testing::Test {
 protected:
  void SetUp() override {
    clear();
    file_ =
        std::filesystem::path(::testing::TempDir()) /
        (std::string("dotenv_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    clear();
    std::filesystem::remove(file_);
  }
  static void clear() {
    for (const char* name : kNames) ::unsetenv(name);
  }
  void write(std::string_view content) const { std::ofstream(file_, std::ios::binary) << content; }
  static std::optional<std::string> get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }

  std::filesystem::path file_;
};

TEST_F(Dotenv, ParsesTheSupportedSyntax) {
  ::setenv("GDT_PRESET", "from-environment", 1);
  write(
      "# a comment\n"
      "\n"
      "   \t\n"
      "export GDT_EXPORTED=yes\n"
      "GDT_PLAIN=hello world   # trailing comment\n"
      "GDT_HASH=a#b\n"
      "GDT_SINGLE='literal \\n $HOME # kept'\n"
      "GDT_DOUBLE=\"line1\\nline2 \\\"q\\\" \\\\ \\x\" # note\n"
      "  GDT_SPACED  =   padded value   \n"
      "GDT_EMPTY=\n"
      "GDT_NOTE= # only a comment\n"
      "GDT_CRLF=windows\r\n"
      "GDT_QUOTED_NOTE='  spaced  '   # note\n"
      "GDT_DUP=first\n"
      "GDT_DUP=second\n"
      "GDT_PRESET=from-file\n"
      "GDT_BAD line without equals\n"
      "1GDT_BAD=starts with a digit\n"
      "GDT-BAD=dash\n"
      "GDT_UNTERM=\"no closing quote\n"
      "GDT_JUNK='x' junk\n");

  EXPECT_EQ(load_dotenv(file_), 11u);
  const struct {
    const char* name;
    std::optional<std::string> value;
  } expected[] = {
      {"GDT_EXPORTED", "yes"},
      {"GDT_PLAIN", "hello world"},
      {"GDT_HASH", "a#b"},
      {"GDT_SINGLE", "literal \\n $HOME # kept"},
      {"GDT_DOUBLE", "line1\nline2 \"q\" \\ \\x"},
      {"GDT_SPACED", "padded value"},
      {"GDT_EMPTY", ""},
      {"GDT_NOTE", ""},
      {"GDT_CRLF", "windows"},
      {"GDT_QUOTED_NOTE", "  spaced  "},
      {"GDT_DUP", "first"},
      {"GDT_PRESET", "from-environment"},
      {"GDT_BAD", std::nullopt},
      {"GDT_UNTERM", std::nullopt},
      {"GDT_JUNK", std::nullopt},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(get(e.name), e.value) << e.name;
  }
}

TEST_F(Dotenv, NeverOverridesAndCountsOnlyWhatItSet) {
  ::setenv("GDT_A", "", 1);  // set, even though empty
  write("GDT_A=file\nGDT_B=file\n");
  EXPECT_EQ(load_dotenv(file_), 1u);
  EXPECT_EQ(get("GDT_A"), "");
  EXPECT_EQ(get("GDT_B"), "file");
  EXPECT_EQ(load_dotenv(file_), 0u);  // everything is set by now
}

TEST_F(Dotenv, MissingFileSetsNothing) {
  EXPECT_EQ(load_dotenv(file_), 0u);
  EXPECT_EQ(load_dotenv(file_.parent_path()), 0u);  // a directory is not a settings file
}

TEST_F(Dotenv, EnvHelpersTreatEmptyAsUnset) {
  ::setenv("GDT_A", "", 1);
  ::setenv("GDT_B", "  \tvalue \n", 1);
  ::setenv("GDT_C", " \t ", 1);

  EXPECT_EQ(env_value("GDT_A"), std::nullopt);
  EXPECT_EQ(env_value("GDT_B"), "  \tvalue \n");
  EXPECT_EQ(env_value("GDT_PLAIN"), std::nullopt);

  EXPECT_EQ(env_or("GDT_A", "fallback"), "fallback");
  EXPECT_EQ(env_or("GDT_PLAIN", "fallback"), "fallback");
  EXPECT_EQ(env_or("GDT_B", "fallback"), "  \tvalue \n");

  EXPECT_EQ(first_env({"GDT_PLAIN", "GDT_A", "GDT_C", "GDT_B"}), " \t ");
  EXPECT_EQ(first_env({"GDT_PLAIN", "GDT_A"}), std::nullopt);
  EXPECT_EQ(first_env({}), std::nullopt);

  EXPECT_EQ(env_trimmed("GDT_B"), "value");
  EXPECT_EQ(env_trimmed("GDT_C"), std::nullopt);
  EXPECT_EQ(env_trimmed("GDT_PLAIN"), std::nullopt);

  // A view need not end in a terminator: "GDT_BX" cut to "GDT_B".
  EXPECT_EQ(env_value(std::string_view("GDT_BX").substr(0, 5)), "  \tvalue \n");
}

}  // namespace
}  // namespace glimmet::core
