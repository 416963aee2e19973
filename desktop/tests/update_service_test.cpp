// The update service against a loopback release service: the check with its
// 204 rule and time-out, and the streamed, verified download.

#include "updates/update_service.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/text.hpp"
#include "minisign_tool.hpp"
#include "tests/fakes/release_service.hpp"
#include "tests/support/environment.hpp"
#include "updates/installer.hpp"

namespace {

using glimmet::fakes::FakeResponse;
using glimmet::testing::MinisignKeys;
using glimmet::testing::read_file;
using namespace glimmet::host::updates;
using nlohmann::json;
namespace net = glimmet::net;

// Runs UpdateService against a fake release service on the loopback interface. A test publishes a
// manifest, check() answers with JSON null or with a release object whose "rid" is a handle, and
// download() takes that handle, reports through three callbacks and yields the path of the
// verified installer. The order matters, because a handle exists only after a check that found a
// release. run_on_loop turns the coroutines into plain calls, and failure texts are tested for how
// the UI would read them. The last test covers the command that starts an installer.
const MinisignKeys& keys() {
  static const MinisignKeys pair;
  return pair;
}

template <class T, class Start>
T run_on_loop(Start start) {
  // Each call gets a loop of its own. io.run() returns when no work is left, so by then the
  // coroutine has finished and the result is filled in.
  net::asio::io_context io;
  std::optional<T> result;
  // The lambda needs a name: a coroutine reaches its captures through the lambda object, so a
  // temporary one would be gone while the coroutine is still running.
  auto task = [&]() -> net::awaitable<void> {
    auto pending = start();
    result.emplace(co_await std::move(pending));
  };
  net::asio::co_spawn(io, task(), net::asio::detached);
  io.run();
  return std::move(*result);
}

using Checked = glimmet::core::Result<json, std::string>;
using Downloaded = glimmet::core::Result<ReadyInstaller, std::string>;

// The UI shows "not configured" for failures that name these; every other
// failure must read as the service being unreachable.
bool reads_as_not_configured(const std::string& text) {
  // The text is put into lower case first, so the words in the list must be lower case too.
  // "Invalid Public Key" is found through "public key".
  const auto message = glimmet::core::ascii_lower(text);
  for (const char* word : {"pubkey", "public key", "endpoint", "not configured", "configuration"})
    if (message.find(word) != std::string::npos) return true;
  return false;
}

// Collects what a download reports. The callbacks hold a pointer to this object, so it must
// outlive the sink and must not be moved while a download is running.
struct Events {
  std::vector<std::string> log;
  std::size_t received = 0;
  DownloadEvents sink() {
    return {
        [this](std::optional<std::uint64_t> length) {
          // A response without an announced length is logged as "Started null", which keeps it
          // apart from one that announces a length of 0.
          log.push_back("Started " + (length ? std::to_string(*length) : std::string("null")));
        },
        [this](std::size_t piece) {
          // Pieces that follow each other share one "Progress" entry, so the expected log does not
          // depend on how the network splits the body. Three pieces of 10 bytes give one entry and
          // a received count of 30.
          if (log.empty() || log.back() != "Progress") log.push_back("Progress");
          received += piece;
        },
        [this] { log.push_back("Finished"); },
    };
  }
};

class Updates : public ::testing::Test {
 protected:
  UpdateConfig config(std::string public_key) {
    // The running version is fixed at 1.1.7, which the version cases are measured against. The
    // size limit is not set here, so a test that needs a small one changes it in the returned
    // value.
    return {releases.endpoint(), std::move(public_key), "1.1.7", {"linux-x86_64", "run"}};
  }
  // A new service's check that finds the release `manifest` names.
  std::uint64_t found_release(UpdateService& service) {
    auto checked = check(service);
    EXPECT_TRUE(checked.ok()) << checked.error();
    // A successful check may still hold JSON null for "no update", and reading "rid" from that
    // would throw. The method then gives 0 instead of a handle.
    return checked.ok() && checked->is_object() ? checked->at("rid").get<std::uint64_t>() : 0;
  }
  // That release downloaded; what the download reported lands in `events`.
  Downloaded download_found(UpdateService& service, Events& events) {
    const auto rid = found_release(service);
    // Held in a local until run_on_loop returns, so the callbacks outlast the download however
    // download() takes them.
    auto sink = events.sink();
    return run_on_loop<Downloaded>([&] { return service.download(rid, sink); });
  }
  void redirect(const std::string& from, const std::string& location, int status = 302) {
    // Location and status are captured by copy, because the handler runs on later requests, when
    // the arguments of this call are gone.
    server.route("GET", from, [location, status](const glimmet::fakes::FakeRequest&) {
      return FakeResponse{status, {{"Location", location}}, ""};
    });
  }
  Checked check(UpdateService& service,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(15000)) {
    return run_on_loop<Checked>([&] { return service.check(timeout); });
  }
  json manifest(const std::string& version, const std::string& url, const std::string& signature) {
    // The values under test go into the linux-x86_64 entry, the target named by config(). The
    // Windows entry comes with a dummy address and signature, so choosing the wrong platform would
    // not go unnoticed.
    return {{"version", version},
            {"notes", "Release notes"},
            {"pub_date", "2025-03-01T10:00:00Z"},
            {"platforms",
             {{"windows-x86_64-nsis", {{"url", "https://x/setup.exe"}, {"signature", "x"}}},
              {"linux-x86_64", {{"url", url}, {"signature", signature}}}}}};
  }

  // Must be declared before the release service, which is constructed on top of it.
  glimmet::fakes::FakeServer server;
  glimmet::fakes::FakeReleaseService releases{server};
};

TEST_F(Updates, FindsOnlyStrictlyNewerReleases) {
  UpdateService service(config(keys().public_key_base64()));
  // Nothing has been published yet, so the fake service answers 204, and the check must succeed
  // with JSON null instead of failing.
  EXPECT_EQ(check(service).value(), json()) << "204 means no update";

  // None of these ranks above 1.1.7: a pre-release comes before its release, and build metadata
  // after the plus sign does not count in the comparison. The leading "v" must be accepted, since
  // the check has to succeed and then find the version too old.
  for (const char* version : {"1.1.7", "1.1.6", "1.1.7-beta.1", "v1.0.0", "1.1.7+rebuild"}) {
    releases.publish_manifest(manifest(version, "https://x/a.run", "sig"));
    auto checked = check(service);
    ASSERT_TRUE(checked.ok()) << version << ": " << checked.error();
    EXPECT_EQ(*checked, json()) << version;
  }
  // A check that finds no update must not keep a release, or repeated checks would pile up
  // handles.
  EXPECT_EQ(service.held_releases(), 0u);

  const auto published = manifest("1.2.0", "https://x/a.run", "sig");
  releases.publish_manifest(published);
  auto checked = check(service);
  ASSERT_TRUE(checked.ok()) << checked.error();
  EXPECT_EQ(checked->at("currentVersion"), "1.1.7");
  EXPECT_EQ(checked->at("version"), "1.2.0");
  EXPECT_EQ(checked->at("date"), "2025-03-01T10:00:00Z");
  EXPECT_EQ(checked->at("body"), "Release notes");
  EXPECT_EQ(checked->at("rawJson"), published);
  EXPECT_TRUE(checked->at("rid").is_number_unsigned());
  EXPECT_EQ(service.held_releases(), 1u);
  // Releasing succeeds once. The second attempt finds nothing under the same handle and says so.
  EXPECT_TRUE(service.release(checked->at("rid")));
  EXPECT_FALSE(service.release(checked->at("rid")));

  for (const auto& request : server.requests())
    EXPECT_EQ(request.header("Accept"), "application/json");
}

TEST_F(Updates, FailedChecksReadAsAnUnreachableService) {
  // Each reply fails for a different reason. "next" is not a version number, although its address
  // and signature are present. 9.0.0 would be newer, but its manifest has no linux-x86_64 entry.
  const std::pair<const char*, FakeResponse> cases[] = {
      {"server error", FakeResponse::json(500, R"({"error":"boom"})")},
      {"not found", FakeResponse{404, {}, "missing"}},
      {"not JSON", FakeResponse{200, {}, "<html>"}},
      {"bad version", FakeResponse::json(200, R"({"version":"next","url":"u","signature":"s"})")},
      {"no entry for this platform",
       FakeResponse::json(
           200, json{{"version", "9.0.0"},
                     {"platforms", {{"windows-x86_64", {{"url", "u"}, {"signature", "s"}}}}}}
                    .dump())},
      {"slower than the time-out", FakeResponse{204, {}, "", std::chrono::milliseconds(2000)}},
  };
  UpdateService service(config(keys().public_key_base64()));
  for (const auto& [name, response] : cases) {
    releases.answer_manifest_with(response);
    // The 300 ms limit is well below the 2000 ms the last reply is held back, so that row ends by
    // time-out. The other replies are sent without a delay.
    auto checked = check(service, std::chrono::milliseconds(300));
    ASSERT_FALSE(checked.ok()) << name;
    EXPECT_FALSE(reads_as_not_configured(checked.error())) << name << ": " << checked.error();
  }
  EXPECT_EQ(service.held_releases(), 0u);
}

TEST_F(Updates, ABuildWithoutKeyIsNotConfigured) {
  for (const std::string key : {"", "bm90IGEga2V5"}) {
    // No manifest is published, so the service's reply alone would mean "no update". The check
    // must fail because of the key, and in words that the UI recognises as a missing
    // configuration.
    UpdateService service(config(key));
    auto checked = check(service);
    ASSERT_FALSE(checked.ok());
    EXPECT_TRUE(reads_as_not_configured(checked.error())) << checked.error();
  }
}

// Builds a small shell script padded with letters up to the wanted size. The script text is 26
// bytes long, so the first padding letter is 'a' + 26 % 26, an 'a', and the alphabet repeats from
// there. A size below 26 gives the script text alone.
std::string installer_payload(std::size_t size) {
  std::string bytes = "#!/bin/sh\necho installing\n";
  while (bytes.size() < size) bytes += static_cast<char>('a' + bytes.size() % 26);
  return bytes;
}

TEST_F(Updates, DownloadsVerifiesAndWritesTheInstaller) {
  const auto payload = installer_payload(300 * 1024);
  // The flag also picks the signature form: the round with a length uses a prehashed signature and
  // the chunked round a legacy one, so both pass through the streamed check.
  for (bool announce_length : {true, false}) {
    SCOPED_TRACE(announce_length ? "with length" : "chunked");
    auto url = releases.publish_file("glimmet.run", payload, announce_length);
    releases.publish_manifest(
        manifest("1.2.0", url, keys().sign_base64(payload, !announce_length)));
    UpdateService service(config(keys().public_key_base64()));
    Events events;
    auto downloaded = download_found(service, events);
    ASSERT_TRUE(downloaded.ok()) << downloaded.error();
    EXPECT_EQ(
        events.log,
        (std::vector<std::string>{
            "Started " + (announce_length ? std::to_string(payload.size()) : std::string("null")),
            "Progress", "Finished"}));
    EXPECT_EQ(events.received, payload.size());
    EXPECT_EQ(downloaded->kind, "run");
    EXPECT_EQ(read_file(downloaded->path), payload);
    auto perms = std::filesystem::status(downloaded->path).permissions();
    // The installer is started directly as a program, so the file must carry the owner's execute
    // permission.
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    // A successful download leaves its folder in place for the installer, so the test has to
    // remove it.
    std::filesystem::remove_all(downloaded->path.parent_path());
  }
  auto downloads = server.requests();
  auto file_request = std::find_if(downloads.begin(), downloads.end(),
                                   [](auto& r) { return r.path.starts_with("/downloads/"); });
  // Guards the dereference below, in case no request for the file was made.
  ASSERT_NE(file_request, downloads.end());
  EXPECT_EQ(file_request->header("Accept"), "application/octet-stream");
}

// Update folders are made in a temporary folder of the test's own.
class ScratchTemp {
 public:
  // Update folders left in it.
  std::size_t entries() const {
    // Only names with the update folders' prefix are counted, so other temporary files in the same
    // place do not change the number.
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      count += entry.path().filename().string().starts_with("glimmet-den-update-");
    return count;
  }

 private:
  // Must come before tmpdir_, which needs its path. Members are destroyed in reverse order, so
  // TMPDIR is put back before the folder goes away.
  glimmet::testing::TempFolder folder_;
  glimmet::testing::ScopedEnv tmpdir_{"TMPDIR", folder_.path().c_str()};
};

TEST_F(Updates, FollowsAtMostThreeRedirectsAndNeverToPlainHttpElsewhere) {
  const auto base = server.base_url();
  const auto published = manifest("1.2.0", base + "/get/a.run", "sig");
  server.route("GET", "/moved/final.json",
               [published](const auto&) { return FakeResponse::json(200, published.dump()); });
  // Relative, absolute and folder-relative addresses, three hops in all.
  redirect("/desktop-updates/latest.json", "/moved/one", 301);
  redirect("/moved/one", base + "/moved/two", 302);
  // This address has no leading slash, so it is resolved against the folder of /moved/two and
  // becomes /moved/final.json. That is the third and last hop allowed.
  redirect("/moved/two", "final.json", 307);
  UpdateService service(config(keys().public_key_base64()));
  auto checked = check(service);
  ASSERT_TRUE(checked.ok()) << checked.error();
  EXPECT_EQ(checked->at("version"), "1.2.0");

  const std::pair<const char*, std::string> refused[] = {
      {"a fourth redirect", "/desktop-updates/latest.json"},
      {"plain http to another host", "http://updates.example.com/desktop-updates/latest.json"},
      {"another scheme", "ftp://127.0.0.1/latest.json"},
  };
  for (const auto& [name, location] : refused) {
    // Only the third hop is replaced; the first two still work. In the first row it leads back to
    // latest.json, whose own redirect would then be the fourth.
    redirect("/moved/two", location, 308);
    auto failed = check(service);
    ASSERT_FALSE(failed.ok()) << name;
    EXPECT_FALSE(reads_as_not_configured(failed.error())) << name << ": " << failed.error();
  }
  // No request ever left for the refused addresses: only this server was asked.
  EXPECT_EQ(server.count("GET", "/moved/final.json"), 1u);
}

TEST_F(Updates, DownloadsThroughRedirectsAndRefusesTooMany) {
  ScratchTemp temp;
  const auto payload = installer_payload(90 * 1024);
  auto url = releases.publish_file("glimmet.run", payload);
  redirect("/get/one", "/get/two");
  redirect("/get/two", "/get/three");
  redirect("/get/three", url);
  // Starting at /get/one takes three redirects to reach the file, which is allowed. Starting at
  // /get/zero puts one more in front, and that fourth redirect must make the download fail.
  redirect("/get/zero", "/get/one");
  const auto signature = keys().sign_base64(payload);

  releases.publish_manifest(manifest("1.2.0", server.base_url() + "/get/one", signature));
  UpdateService service(config(keys().public_key_base64()));
  Events events;
  auto downloaded = download_found(service, events);
  ASSERT_TRUE(downloaded.ok()) << downloaded.error();
  EXPECT_EQ(events.log, (std::vector<std::string>{"Started " + std::to_string(payload.size()),
                                                  "Progress", "Finished"}))
      << "the redirects themselves send no events";
  EXPECT_EQ(read_file(downloaded->path), payload);

  releases.publish_manifest(manifest("1.2.0", server.base_url() + "/get/zero", signature));
  Events refused;
  auto failed = download_found(service, refused);
  ASSERT_FALSE(failed.ok());
  // "Started" belongs to the response that carries the file. This download never gets that far, so
  // it reports nothing.
  EXPECT_TRUE(refused.log.empty());
  EXPECT_EQ(temp.entries(), 1u) << "only the first download's folder is left";
}

TEST_F(Updates, RefusesInstallersOverTheSizeLimitBeforeTheyAreWhole) {
  ScratchTemp temp;
  const auto payload = installer_payload(300 * 1024);
  for (bool announce_length : {true, false}) {
    SCOPED_TRACE(announce_length ? "with length" : "chunked");
    auto url = releases.publish_file("big.run", payload, announce_length);
    releases.publish_manifest(manifest("1.2.0", url, keys().sign_base64(payload)));
    auto limited = config(keys().public_key_base64());
    // The payload has 307200 bytes and the limit is 102400. The signature is valid, so the size is
    // the only reason to refuse.
    limited.max_download_bytes = 100 * 1024;
    UpdateService service(limited);
    Events events;
    auto downloaded = download_found(service, events);
    ASSERT_FALSE(downloaded.ok());
    EXPECT_NE(downloaded.error().find("size limit"), std::string::npos) << downloaded.error();
    EXPECT_FALSE(reads_as_not_configured(downloaded.error())) << downloaded.error();
    if (announce_length)
      EXPECT_TRUE(events.log.empty()) << "refused on the announced length alone";
    else
      EXPECT_EQ(events.log, (std::vector<std::string>{"Started null", "Progress"}));
    // A piece that would go past the limit must not be reported, so the sum of the pieces stays
    // within it even when the length was not known beforehand.
    EXPECT_LE(events.received, limited.max_download_bytes);
    EXPECT_EQ(temp.entries(), 0u) << "nothing of the download is left on disk";
  }
}

// Builds a zip in a temporary folder and returns its bytes, so the folder can go when the function
// ends. The directory and the readme ahead of the installer make sure that taking the first entry
// would be wrong.
std::string zip_holding(const std::string& name, const std::string& bytes) {
  glimmet::testing::TempFolder folder;
  auto path = (folder.path() / "bundle.zip").string();
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  zip_dir_add(archive, "docs", ZIP_FL_ENC_UTF_8);
  zip_source_t* readme = zip_source_buffer(archive, "read me", 7, 0);
  zip_file_add(archive, "docs/README.txt", readme, ZIP_FL_ENC_UTF_8);
  // The final 0 leaves the buffer with the caller. libzip reads it only when the archive is
  // closed, so bytes must stay alive and unchanged until then.
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  // Closing is what writes the archive to disk, so the file can be read only after this.
  zip_close(archive);
  return read_file(path);
}

TEST_F(Updates, TakesTheInstallerOutOfAZipByItsBaseName) {
  const auto payload = installer_payload(20 * 1024);
  const auto archive = zip_holding("../../bin/glimmet-den-1.2.0.run", payload);
  auto url = releases.publish_file("glimmet.zip", archive);
  // The signature covers the zip as it is downloaded, not the installer inside it.
  releases.publish_manifest(manifest("1.2.0", url, keys().sign_base64(archive)));
  UpdateService service(config(keys().public_key_base64()));
  Events events;
  auto downloaded = download_found(service, events);
  ASSERT_TRUE(downloaded.ok()) << downloaded.error();
  // The folders in the entry's name must be dropped. If "../../bin/" were kept, the installer
  // would be written outside the update folder.
  EXPECT_EQ(downloaded->path.filename(), "glimmet-den-1.2.0.run");
  EXPECT_EQ(read_file(downloaded->path), payload);
  std::filesystem::remove_all(downloaded->path.parent_path());
}

TEST_F(Updates, RefusesInstallersThatDoNotVerify) {
  const auto payload = installer_payload(10 * 1024);
  const MinisignKeys stranger;
  struct Case {
    const char* name;
    std::string served, signature;
  };
  // The first row serves one byte more than was signed. The second has a correct signature from a
  // key the service was not given, and the third fails before any key is used.
  const Case cases[] = {
      {"tampered", payload + "x", keys().sign_base64(payload)},
      {"signed by another key", payload, stranger.sign_base64(payload)},
      {"signature not Base64", payload, "%%%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto url = releases.publish_file("bad.run", c.served);
    releases.publish_manifest(manifest("1.2.0", url, c.signature));
    UpdateService service(config(keys().public_key_base64()));
    Events events;
    auto downloaded = download_found(service, events);
    ASSERT_FALSE(downloaded.ok());
    // A bad signature must not be worded as a key problem, or the UI would report the build as not
    // configured.
    EXPECT_FALSE(reads_as_not_configured(downloaded.error())) << downloaded.error();
  }
  // A handle that was released, or never given, holds nothing.
  UpdateService service(config(keys().public_key_base64()));
  Events events;
  auto sink = events.sink();
  // This service is new and has made no check, so no handle, 77 included, can be known to it. The
  // download must fail before it reports anything.
  EXPECT_FALSE(run_on_loop<Downloaded>([&] { return service.download(77, sink); }).ok());
  EXPECT_TRUE(events.log.empty());
}

TEST(InstallerCommand, StartsEachKindWithItsUpdateArguments) {
  EXPECT_EQ(installer_command("run", "/tmp/u/g.run").program, "/tmp/u/g.run");
  EXPECT_EQ(installer_command("run", "/tmp/u/g.run").arguments,
            std::vector<std::string>{"--update"});
  EXPECT_EQ(installer_command("nsis", "C:/t/setup.exe").arguments,
            (std::vector<std::string>{"/UPDATE", "/P", "/R"}));
  auto msi = installer_command("msi", "C:/t/g.msi");
  EXPECT_EQ(msi.program, "msiexec.exe");
  // The lists are compared in order, which matters here: msiexec takes the argument right after /i
  // as the package to install. For the "run" kind the downloaded file is itself the program.
  EXPECT_EQ(msi.arguments, (std::vector<std::string>{"/i", "C:/t/g.msi", "/qb+", "/promptrestart",
                                                     "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS="}));
}

}  // namespace
