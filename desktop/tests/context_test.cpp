/*
 * Checks that build_context turns the build's settings into a complete application context or an
 * error naming the bad setting, and that run_on_thread_with_stack gives its function the stack
 * asked for. Most tests pass an endpoint, an update key and an API origin, and change one of them
 * at a time.
 */
#include <gtest/gtest.h>

#include "core/base64.hpp"
#include "lib/app_context.hpp"
#include "lib/stack_thread.hpp"

namespace {

using glimmet::host::build_context;
using glimmet::host::ContextInputs;

const std::string kEndpoint = "https://updates.example.com/desktop-updates/latest.json";

// A comment line and a key line. The key id in the comment has 16 hex
// digits, fewer when it starts with zeros (minisign drops them): with 14,
// the Base64 text is 148 characters long instead of 152.
std::string minisign_key(std::string key_id = "0123456789ABCDEF") {
  // The text before the id is 39 characters, so 16 digits and the line break make 56; with the 57
  // of the key line that is 113 bytes, or 38 Base64 groups of 4, which is 152. With 14 digits it
  // is 111 bytes, 37 groups, 148.
  const std::string comment = "untrusted comment: minisign public key " + key_id + "\n";
  return glimmet::core::base64_encode(comment + std::string(56, 'R') + "\n");
}

TEST(AppContext, CarriesTheIdentityWindowAndCommands) {
  auto context = build_context({kEndpoint, minisign_key(), "http://localhost:3000"});
  ASSERT_TRUE(context.ok()) << context.error();
  EXPECT_EQ(context->identity.product_name, "The Glimmet Den");
  EXPECT_EQ(context->identity.version, "1.1.7");
  EXPECT_EQ(context->identity.identifier, "dev.quorvel.glimmetden");
  EXPECT_EQ(context->main_window.label, "main");
  EXPECT_EQ(context->main_window.title, "The Glimmet Den");
  EXPECT_EQ(context->main_window.inner_width, 800);
  EXPECT_EQ(context->main_window.inner_height, 600);
  EXPECT_EQ(context->main_window.start_path, "/app.html");
  EXPECT_FALSE(context->web_view.private_profile);
  EXPECT_FALSE(context->main_window.centered);
  // Pins the number of commands the page may call, so permitting or dropping one means changing
  // this line too.
  EXPECT_EQ(context->permitted_commands.size(), 11u);
  EXPECT_EQ(context->updates.endpoint, kEndpoint);
  // The inputs above leave the fourth field, the download limit, unset, so this is the default of
  // 1073741824 bytes.
  EXPECT_EQ(context->updates.max_download_bytes, std::uint64_t{1} << 30) << "1 GiB by default";
}

TEST(AppContext, TakesAKeyWhoseIdStartsWithZeros) {
  const auto key = minisign_key("23456789ABCDEF");
  // Guards the test itself: if the helper's text changed length, the shorter form would no longer
  // be what is tried.
  ASSERT_EQ(key.size(), 148u);
  auto context = build_context({kEndpoint, key, "http://localhost:3000"});
  ASSERT_TRUE(context.ok()) << context.error();
  EXPECT_EQ(context->updates.public_key, key);
}

TEST(AppContext, RefusesBadBuildSettings) {
  // Each row spoils one setting and leaves the others acceptable, so the error can only be about
  // that one. The row of 152 "A" characters has the usual length and is valid Base64, which shows
  // that the decoded text is checked too.
  const std::pair<ContextInputs, const char*> cases[] = {
      {{"http://updates.example.com/desktop-updates/latest.json", "", "http://localhost:3000"},
       "update endpoint"},
      {{"https://updates.example.com/latest.json", "", "http://localhost:3000"}, "update endpoint"},
      {{"https:///desktop-updates/latest.json", "", "http://localhost:3000"}, "update endpoint"},
      {{kEndpoint, "not-a-key", "http://localhost:3000"}, "public key"},
      {{kEndpoint, std::string(152, 'A'), "http://localhost:3000"}, "public key"},
      {{kEndpoint, "", "localhost:3000"}, "API origin"},
      {{kEndpoint, "", "http://localhost:3000/api"}, "API origin"},
      {{kEndpoint, "", "http://localhost:3000", "0"}, "download limit"},
      {{kEndpoint, "", "http://localhost:3000", "1 GiB"}, "download limit"},
      {{kEndpoint, "", "http://localhost:3000", "-5"}, "download limit"},
  };
  for (const auto& [inputs, named] : cases) {
    auto context = build_context(inputs);
    ASSERT_FALSE(context.ok()) << named;
    EXPECT_NE(context.error().find(named), std::string::npos) << context.error();
  }
}

TEST(AppContext, TakesPlainHttpUpdatesOnlyFromLoopback) {
  const std::string loopback = "http://127.0.0.1:8080/desktop-updates/latest.json";
  EXPECT_TRUE(build_context({loopback, "", "http://localhost:3000"}).ok());
  // This host merely begins with the loopback address, so a comparison of prefixes would let it
  // through; the whole host name has to match.
  EXPECT_FALSE(build_context({"http://127.0.0.1.evil.example:80/desktop-updates/latest.json", "",
                              "http://localhost:3000"})
                   .ok());
}

TEST(AppContext, EmptyUpdateKeyLeavesUpdatesOff) {
  auto context = build_context({kEndpoint, "", "https://api.example.com"});
  ASSERT_TRUE(context.ok());
  EXPECT_TRUE(context->updates.public_key.empty());
}

TEST(AppContext, BuiltInSettingsAreValid) {
  auto context = build_context(glimmet::host::built_in_inputs());
  EXPECT_TRUE(context.ok()) << context.error();
}

TEST(StackThread, RunsWithTheAskedStackOrReportsFailure) {
  // Measures the thread it is called on, so it must run inside the new thread to say anything
  // about that thread's stack.
  auto stack_size = [] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    std::size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
  };
  auto ran = glimmet::host::run_on_thread_with_stack(8 * 1024 * 1024, stack_size);
  ASSERT_TRUE(ran.has_value());
  // At least, not exactly: the system may give more than the 8388608 bytes asked for.
  EXPECT_GE(*ran, 8u * 1024 * 1024);
  // A stack no system can give.
  auto refused = glimmet::host::run_on_thread_with_stack(std::size_t(1) << 62, stack_size);
  // An empty result tells the caller that the function never ran; it is not run on a smaller stack
  // instead.
  EXPECT_FALSE(refused.has_value());
}

}  // namespace
