#pragma once
// Key pairs and signatures made by the real `minisign` program, in a
// temporary folder of their own.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/base64.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_folder.hpp"

namespace glimmet::testing {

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
