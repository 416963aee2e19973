#pragma once
// Loading of KEY=VALUE settings files into the process environment.

#include <cstddef>
#include <filesystem>

namespace glimmet::core {

// Sets each variable the file defines that is not already set; a variable
// from the real environment always wins. Understands:
//   # comments and blank lines
//   export KEY=value
//   KEY=unquoted value   # trailing comment, surrounding blanks trimmed
//   KEY='literal, no escapes'
//   KEY="with \n, \t, \" and \\ escapes"
// Lines that do not parse are skipped. A missing file sets nothing. Returns the
// number of variables set. Changes the environment, so call it at start-up
// before other threads exist.
std::size_t load_dotenv(const std::filesystem::path& file);

}  // namespace glimmet::core
