/*
 * Reads and writes whole files in binary mode, so line ends and NUL bytes stay as they are.
 */
#include "tests/support/files.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace glimmet::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that didn't open adds nothing, which leaves the empty result.
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace glimmet::testing
