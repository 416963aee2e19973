/*
 * Runs the installed minisign program through the shell, so that tests can hold the host's own
 * verification against the reference tool. A key pair object owns a temporary folder, makes its
 * two key files there on construction, and then signs or checks by writing the bytes to a file in
 * that folder, running the tool and reading back its output or exit status. The work files have
 * fixed names, so one object must not be used from two threads at once. The folder and the keys go
 * away with the object.
 */
#pragma once
// Key pairs and signatures made by the real `minisign` program, in a
// temporary folder of their own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/base64.hpp"

namespace glimmet::testing {

// Reads in binary so that payload bytes come back unchanged. A file that cannot be opened gives an
// empty string, not an error.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Owns a directory with a unique name and deletes it with its contents on destruction. Copying is
// off because two owners would delete the same directory.
class TempFolder {
 public:
  TempFolder() {
    auto pattern = (std::filesystem::temp_directory_path() / "glimmet-host-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, which is why the pattern is a
    // modifiable string and is read again afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One minisign key pair (no password).
class MinisignKeys {
 public:
  MinisignKeys() {
    // -W makes a key without a password, so later signing never stops to ask for one.
    run("minisign -G -W -p " + quoted(pub()) + " -s " + quoted(sec()) + " > /dev/null");
  }

  // The public-key file's text and its Base64 form (what the host is built with).
  std::string public_key_file() const { return read_file(pub()); }
  std::string public_key_base64() const { return core::base64_encode(public_key_file()); }

  // The signature file's text for `bytes`; legacy or prehashed.
  std::string sign(
      std::string_view bytes, bool legacy = false,
      const std::string& trusted_comment = "timestamp:1700000000\tfile:installer") const {
    auto file = folder_.path() / "payload";
    write_file(file, bytes);
    // Clears the result of an earlier call, so the read below cannot pick up an old signature. It
    // is no error when there is none yet.
    std::filesystem::remove(folder_.path() / "payload.minisig");
    // The tool prehashes unless -l asks for the legacy form, and it writes its result next to the
    // payload with .minisig added.
    run(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s " + quoted(sec()) + " -m " +
        quoted(file) + " -t " + quoted(trusted_comment) + " > /dev/null");
    return read_file(folder_.path() / "payload.minisig");
  }
  std::string sign_base64(std::string_view bytes, bool legacy = false) const {
    return core::base64_encode(sign(bytes, legacy));
  }

  // What `minisign -V` says about `signature` over `bytes`.
  bool minisign_accepts(std::string_view bytes, const std::string& signature) const {
    write_file(folder_.path() / "checked", bytes);
    // -V looks for the signature under the checked file's name plus .minisig, so the two names
    // must stay in step.
    write_file(folder_.path() / "checked.minisig", signature);
    return std::system(("minisign -V -q -p " + quoted(pub()) + " -m " +
                        quoted(folder_.path() / "checked") + " 2> /dev/null")
                           .c_str()) == 0;
  }

 private:
  // Single quotes keep a text with spaces or tabs as one shell argument. The trusted comment,
  // which holds a tab by default, goes through here too.
  static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
  static void run(const std::string& command) {
    // Throwing on a nonzero exit stops a test at the failed command, before it reads key or
    // signature files that were not written.
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error("failed (is minisign installed?): " + command);
  }
  std::filesystem::path pub() const { return folder_.path() / "key.pub"; }
  std::filesystem::path sec() const { return folder_.path() / "key.sec"; }

  TempFolder folder_;
};

}  // namespace glimmet::testing
