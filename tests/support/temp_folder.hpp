#pragma once
// A fresh folder under the system's temporary directory, removed with
// everything in it when the object goes.

#include <filesystem>
#include <string>

namespace glimmet::testing {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "glimmet-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace glimmet::testing
