/*
 * Creates a uniquely named folder and removes its whole tree on destruction.
 */
#include "tests/support/temp_folder.hpp"

#include <stdlib.h>

#include <stdexcept>

namespace glimmet::testing {

TempFolder::TempFolder(const std::string& prefix) {
  auto pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace glimmet::testing
