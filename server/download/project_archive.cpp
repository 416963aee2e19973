#include "server/download/project_archive.hpp"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "core/text.hpp"

namespace glimmet::server {
namespace {

struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

bool ends_with_any(const std::string& name, std::initializer_list<std::string_view> suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(),
                     [&](std::string_view s) { return name.ends_with(s); });
}

}  // namespace

bool excluded_from_archive(const std::filesystem::path& relative, bool directory) {
  const auto name = core::ascii_lower(relative.filename().string());
  const bool top = !relative.has_parent_path();
  if (directory) {
    if (name == "node_modules" || name == ".git" || name == "logs" || name == "data" ||
        name == ".ssh" || name == ".gnupg" || name == "__pycache__")
      return true;
    // Build output: dist at the top, and every CMake build tree.
    return top && (name == "dist" || name.starts_with("build"));
  }
  if (name.starts_with(".env")) return true;
  if (name == "package-lock.json" || name == "npm-shrinkwrap.json" || name == "yarn.lock" ||
      name == "pnpm-lock.yaml")
    return true;
  if (name.starts_with("id_rsa") || name.starts_with("id_ed25519") || name.starts_with("id_ecdsa"))
    return true;
  if (name.find("service-account") != std::string::npos ||
      name.find("credentials") != std::string::npos)
    return true;
  return ends_with_any(name, {".pem", ".key", ".p12", ".pfx", ".jks", ".keystore", ".der", ".db",
                              ".sqlite", ".sqlite3", "-wal", "-shm", ".log"});
}

core::Result<std::vector<std::string>, std::string> write_project_archive(
    const std::filesystem::path& root, const std::filesystem::path& target, ArchiveLimits limits) {
  namespace fs = std::filesystem;
  int error = 0;
  std::unique_ptr<zip_t, ArchiveDiscard> archive(
      zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive) return core::Failure{std::string("cannot create the archive")};

  std::vector<std::string> names;
  std::uintmax_t total = 0;
  std::error_code ec;
  const auto target_abs = fs::weakly_canonical(target, ec);
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
       end;
       it != end; it.increment(ec)) {
    if (ec) return core::Failure{"cannot list " + root.string() + ": " + ec.message()};
    const auto relative = it->path().lexically_relative(root);
    // Symbolic links are neither followed nor archived: they could point anywhere.
    if (it->is_symlink(ec)) continue;
    if (it->is_directory(ec)) {
      if (excluded_from_archive(relative, true) || fs::exists(it->path() / "CMakeCache.txt", ec))
        it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec) || excluded_from_archive(relative, false)) continue;
    if (fs::weakly_canonical(it->path(), ec) == target_abs) continue;
    total += it->file_size(ec);
    if (total > limits.max_total_bytes || names.size() >= limits.max_files)
      return core::Failure{std::string("the project is too large to archive")};

    zip_source_t* source =
        zip_source_file(archive.get(), it->path().c_str(), 0, -1);  // -1: to the end of the file
    if (!source) return core::Failure{"cannot read " + relative.string()};
    const auto index =
        zip_file_add(archive.get(), relative.generic_string().c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      return core::Failure{"cannot add " + relative.string()};
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    names.push_back(relative.generic_string());
  }
  if (zip_close(archive.get()) != 0)
    return core::Failure{std::string("cannot write the archive: ") + zip_strerror(archive.get())};
  archive.release();  // closed and freed by zip_close
  return names;
}

}  // namespace glimmet::server
