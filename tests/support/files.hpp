#pragma once
// Whole files in and out, as bytes.

#include <filesystem>
#include <string>
#include <string_view>

namespace glimmet::testing {

// The file's bytes; "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Replaces the file's content; an exception when it cannot be written.
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace glimmet::testing
