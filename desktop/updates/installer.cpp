/*
 * Turns a finished download into an installer on disk and builds the command line that starts it.
 * unpack_installer looks at the file's first bytes, then either renames the download or extracts
 * one entry from it through libzip, and both paths end in make_executable. The installer lands in
 * the folder that holds the download, so new_update_folder has to come first when a private folder
 * is wanted. Failures travel back as short texts in the Result, and the file system calls here
 * mostly use error codes for that reason.
 */
#include "updates/installer.hpp"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace glimmet::host::updates {

namespace {

using core::Failure;
namespace fs = std::filesystem;
using Written = core::Result<fs::path, std::string>;

constexpr std::size_t kPieceBytes = 64 * 1024;

// A file that cannot be opened or is shorter than four bytes leaves gcount below 4, so it counts
// as no archive and unpack_installer goes on to the rename.
bool is_zip(const fs::path& file) {
  char magic[4] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(magic, sizeof magic);
  return in.gcount() == 4 && std::string_view(magic, 4) == std::string_view("PK\x03\x04", 4);
}

// The length test must come first, because it keeps the start position inside the text. For
// "Setup.EXE" and ".exe" the comparison starts at 9 - 4 = 5 and matches.
bool ends_with_case_blind(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - ending.size(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

Written make_executable(const fs::path& path, bool executable) {
  if (executable) {
    std::error_code ec;
    // Replacing sets the mode to exactly 0700, so group and others lose whatever access they had.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) return Failure{std::string("the installer could not be made executable")};
  }
  return path;
}

struct ZipCloser {
  // Discarding closes the archive without writing anything back, which suits one opened read-only.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Copies the first entry ending in `extension` out of the archive into
// `folder`, under its base name, piece by piece.
Written installer_from_zip(const fs::path& archive_path, const fs::path& folder,
                           const std::string& extension) {
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open(archive_path.c_str(), ZIP_RDONLY, &error));
  if (!archive) return Failure{std::string("the update archive could not be read")};
  auto entries = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    // Both fields are needed later: the name to choose the entry, the size to check the finished
    // copy. An entry lacking either is passed over rather than failing the archive.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
      continue;
    std::string_view name = stat.name;
    if (name.ends_with('/') || !ends_with_case_blind(name, extension)) continue;
    // Only the base name: an entry's folders must not choose where it lands.
    auto base = std::string(name.substr(name.find_last_of("/\\") + 1));
    if (base.empty() || base == "." || base == "..") continue;
    // Declared after the archive, so on each return the entry is closed before the archive it
    // belongs to.
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
    if (!file) return Failure{std::string("the update archive could not be read")};
    const auto target = folder / base;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    std::vector<char> piece(kPieceBytes);
    zip_uint64_t copied = 0;
    for (;;) {
      auto read = zip_fread(file.get(), piece.data(), piece.size());
      if (read < 0) return Failure{std::string("the update archive could not be read")};
      if (read == 0) break;
      out.write(piece.data(), static_cast<std::streamsize>(read));
      copied += static_cast<zip_uint64_t>(read);
    }
    // Closing flushes what is still buffered, so the test after it also catches a disk that fills
    // up at the very end, as well as a file that never opened.
    out.close();
    if (!out) return Failure{std::string("the installer could not be written")};
    if (copied != stat.size) return Failure{std::string("the update archive could not be read")};
    return target;
  }
  return Failure{"the update archive holds no " + extension + " installer"};
}

}  // namespace

Written new_update_folder() {
  // mkdtemp overwrites the six X characters in place, so it needs a mutable string, and that same
  // string then holds the folder's real name.
  auto pattern = (fs::temp_directory_path() / "glimmet-den-update-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return Failure{std::string("a temporary folder for the installer could not be made")};
  return fs::path(pattern);
}

std::string installer_extension(std::string_view kind) {
  if (kind == "nsis") return ".exe";
  if (kind == "msi") return ".msi";
  return ".run";
}

Written unpack_installer(const fs::path& download, std::string_view kind,
                         std::string_view version) {
  const auto extension = installer_extension(kind);
  const bool executable = kind == "run";
  const auto folder = download.parent_path();
  std::error_code ec;
  if (!is_zip(download)) {
    // Version "1.2.0" of kind "msi" becomes "glimmet-den-1.2.0-installer.msi". Staying in the same
    // folder keeps the rename within one file system.
    const auto target = folder / ("glimmet-den-" + std::string(version) + "-installer" + extension);
    fs::rename(download, target, ec);
    if (ec) return Failure{std::string("the installer could not be written")};
    return make_executable(target, executable);
  }
  auto entry = installer_from_zip(download, folder, extension);
  // The archive goes whether or not an entry was extracted, and a failed removal is ignored: the
  // outcome depends on the entry alone.
  fs::remove(download, ec);
  if (!entry) return entry;
  return make_executable(*entry, executable);
}

// An MSI package is data for msiexec and so appears among the arguments, while the other kinds are
// themselves the program to run.
InstallerCommand installer_command(std::string_view kind, const fs::path& installer) {
  if (kind == "msi")
    return {"msiexec.exe",
            {"/i", installer.string(), "/qb+", "/promptrestart", "AUTOLAUNCHAPP=True",
             "LAUNCHAPPARGS="}};
  if (kind == "nsis") return {installer.string(), {"/UPDATE", "/P", "/R"}};
  return {installer.string(), {"--update"}};
}

}  // namespace glimmet::host::updates
