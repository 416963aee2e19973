#include "verify_bench.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/base64.hpp"
#include "timing.hpp"
#include "updates/minisign.hpp"

extern char** environ;

namespace glimmet::bench {

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    auto pattern = (fs::temp_directory_path() / "glimmet-verify-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Runs a program without a shell in between, so only minisign's own start-up
// is counted; its output goes to /dev/null. True when it exits with 0.
bool run_program(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("could not start " + arguments[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the whole file into `bytes`, whose pages are reused when it is
// already the file's size.
void read_into(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.resize(fs::file_size(path));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw std::runtime_error("could not read " + path.string());
}

std::string read_whole(const fs::path& path) {
  std::string bytes;
  read_into(path, bytes);
  return bytes;
}

// Incompressible bytes, like a packed installer.
void write_installer(const fs::path& path, std::size_t size) {
  std::mt19937_64 random(20261216);
  std::string bytes(size, '\0');
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    const auto word = random();
    std::memcpy(bytes.data() + at, &word, 8);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

template <class Step>
Clock::duration timed(Step&& step) {
  const auto started = Clock::now();
  step();
  return Clock::now() - started;
}

void expect(bool verified, const std::string& what) {
  if (!verified) throw std::runtime_error(what + " refused a good signature");
}

}  // namespace

std::vector<VerifyRow> bench_verification(std::size_t size, int runs, bool with_legacy) {
  ScratchFolder folder;
  const auto installer = folder / "installer.bin";
  const auto public_key = folder / "key.pub";
  const auto secret_key = folder / "key.sec";
  write_installer(installer, size);
  if (!run_program({"minisign", "-G", "-W", "-p", public_key, "-s", secret_key}))
    throw std::runtime_error("minisign could not make a key pair (is it installed?)");
  const auto public_key_base64 = core::base64_encode(read_whole(public_key));

  struct Form {
    std::string name;
    bool legacy;
  };
  std::vector<Form> forms{{"ED (prehashed)", false}};
  if (with_legacy) forms.push_back({"Ed (legacy)", true});

  std::vector<VerifyRow> rows;
  for (const auto& form : forms) {
    const auto signature = folder / (form.legacy ? "legacy.minisig" : "prehashed.minisig");
    std::vector<std::string> sign{
        "minisign", "-S", "-s",      secret_key, "-m",
        installer,  "-x", signature, "-t",       "timestamp:1700000000\tfile:installer.bin"};
    if (form.legacy) sign.insert(sign.begin() + 2, "-l");
    if (!run_program(sign)) throw std::runtime_error("minisign could not sign the installer");
    const auto signature_base64 = core::base64_encode(read_whole(signature));
    const std::vector<std::string> check{"minisign", "-V",      "-q", "-p",     public_key,
                                         "-m",       installer, "-x", signature};

    const auto ours = [&](const std::string& bytes) {
      auto verified =
          host::updates::minisign_verify_base64(bytes, signature_base64, public_key_base64);
      expect(verified.ok(), "our verification");
    };
    // One untimed round of each, so every run finds the file in the page cache.
    expect(run_program(check), "minisign -V");
    const auto in_memory = read_whole(installer);
    ours(in_memory);

    // A fresh 100 MB buffer costs its page faults, which on a virtual
    // machine can outweigh the hashing; the download pays them once whatever
    // the verifier does, so the file row reads into a buffer already mapped.
    std::string reused = in_memory;
    std::vector<double> minisign, from_file, from_memory, fresh_read;
    for (int run = 0; run < runs; ++run) {
      minisign.push_back(milliseconds(timed([&] { expect(run_program(check), "minisign -V"); })));
      from_file.push_back(milliseconds(timed([&] {
        read_into(installer, reused);
        ours(reused);
      })));
      fresh_read.push_back(milliseconds(timed([&] { read_whole(installer); })));
      from_memory.push_back(milliseconds(timed([&] { ours(in_memory); })));
    }
    // The timed path must be the one that refuses: one flipped byte fails.
    auto tampered = in_memory;
    tampered[tampered.size() / 2] ^= 1;
    if (host::updates::minisign_verify_base64(tampered, signature_base64, public_key_base64).ok())
      throw std::runtime_error("our verification accepted a tampered installer");
    rows.push_back(
        {form.name, median(minisign), median(from_file), median(from_memory), median(fresh_read)});
  }
  return rows;
}

}  // namespace glimmet::bench
