/*
 * Puts downloaded installer bytes into a fresh temporary folder and builds the command that starts
 * them. write_installer stores a plain download under a name made from the version, while a ZIP is
 * read in memory and gives up one matching entry. The returned path then goes to installer_command
 * with the same kind string, since the kind decides the ending, the execute permission and the
 * arguments.
 */
#include "updates/installer.hpp"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace glimmet::host::updates {

namespace {

using core::Failure;
namespace fs = std::filesystem;
using Written = core::Result<fs::path, std::string>;

bool is_zip(std::string_view bytes) { return bytes.starts_with(std::string_view("PK\x03\x04", 4)); }

bool ends_with_case_blind(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - ending.size(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

core::Result<fs::path, std::string> new_temporary_folder() {
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string,
  // and afterwards it holds the real folder path.
  auto pattern = (fs::temp_directory_path() / "glimmet-den-update-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return Failure{std::string("a temporary folder for the installer could not be made")};
  return fs::path(pattern);
}

// The inner block closes the stream before the permissions change and before the path is returned,
// because a file still open for writing may refuse to start.
Written write_file(const fs::path& path, std::string_view bytes, bool executable) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return Failure{std::string("the installer could not be written")};
  }
  if (executable) {
    std::error_code ec;
    // Replace sets exactly read, write and execute for the owner and drops the rights of group and
    // others.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) return Failure{std::string("the installer could not be made executable")};
  }
  return path;
}

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The first entry ending in `extension`: its base name and bytes.
core::Result<std::pair<std::string, std::string>, std::string> installer_from_zip(
    std::string_view archive_bytes, const std::string& extension) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads straight from archive_bytes, which must
  // outlive the archive.
  zip_source_t* source =
      zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &error);
  if (!source) return Failure{std::string("the update archive could not be read")};
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  zip_error_fini(&error);
  if (!archive) {
    // The archive takes over the source only when opening succeeds. Freeing it here is needed
    // after a failure, but after a success it would be a double free.
    zip_source_free(source);
    return Failure{std::string("the update archive could not be read")};
  }
  auto entries = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    // Name and size are both used below, so an entry that reports only one of them is passed over.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
      continue;
    std::string_view name = stat.name;
    if (name.ends_with('/') || !ends_with_case_blind(name, extension)) continue;
    // Only the base name: an entry's folders must not choose where it lands.
    auto base = std::string(name.substr(name.find_last_of("/\\") + 1));
    if (base.empty() || base == "." || base == "..") continue;
    // Declared after the archive so that it is destroyed first; an entry must be closed before its
    // archive goes away.
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
    if (!file) return Failure{std::string("the update archive could not be read")};
    std::string bytes(stat.size, '\0');
    auto read = zip_fread(file.get(), bytes.data(), bytes.size());
    // A short read is a failure too, so a truncated entry never reaches the disk.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
      return Failure{std::string("the update archive could not be read")};
    return std::pair{std::move(base), std::move(bytes)};
  }
  return Failure{"the update archive holds no " + extension + " installer"};
}

}  // namespace

std::string installer_extension(std::string_view kind) {
  // Kinds other than these two fall through to the last return, as in installer_command, so a new
  // kind needs a branch in both.
  if (kind == "nsis") return ".exe";
  if (kind == "msi") return ".msi";
  return ".run";
}

Written write_installer(std::string_view download, std::string_view kind,
                        std::string_view version) {
  const auto extension = installer_extension(kind);
  const bool executable = kind == "run";
  auto folder = new_temporary_folder();
  if (!folder) return Failure{folder.error()};
  if (!is_zip(download)) {
    // Version 1.4.0 of kind nsis becomes glimmet-den-1.4.0-installer.exe.
    auto name = "glimmet-den-" + std::string(version) + "-installer" + extension;
    return write_file(*folder / name, download, executable);
  }
  auto entry = installer_from_zip(download, extension);
  if (!entry) return Failure{entry.error()};
  return write_file(*folder / entry->first, entry->second, executable);
}

InstallerCommand installer_command(std::string_view kind, const fs::path& installer) {
  // An msi package is not a program itself, so msiexec is the program and the package path follows
  // /i.
  if (kind == "msi")
    return {"msiexec.exe",
            {"/i", installer.string(), "/qb+", "/promptrestart", "AUTOLAUNCHAPP=True",
             "LAUNCHAPPARGS="}};
  if (kind == "nsis") return {installer.string(), {"/UPDATE", "/P", "/R"}};
  return {installer.string(), {"--update"}};
}

}  // namespace glimmet::host::updates
