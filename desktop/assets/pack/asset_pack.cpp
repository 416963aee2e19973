// Build-time generator of the host's asset table: walks the given folders,
// Brotli-compresses every file and writes a C++ source holding the
// compressed bytes and a sorted index, plus a depfile naming every file and
// folder it read so that the table is rebuilt when any of them changes.
//
//   glimmet-asset-pack --out table.cpp --stamp table.stamp --depfile table.d
//       --map DIR=PREFIX ... [--alias PATH=EXISTING ...] [--exclude SUFFIX ...]
//       [--page-template DIR=FILE]
//
// Later --map folders override earlier ones for the same path; a missing
// folder contributes nothing (the host still builds before the UI is built).
// The .html files directly in a --page-template DIR are pages rendered with
// the template FILE (page_template.hpp).

#include <brotli/encode.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "page_template.hpp"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path out, stamp, depfile;
  std::vector<std::pair<fs::path, std::string>> maps;
  std::vector<std::pair<std::string, std::string>> aliases;
  std::vector<std::string> excludes;
  std::vector<std::pair<fs::path, fs::path>> page_templates;  // folder, template
};

std::pair<std::string, std::string> split_pair(const std::string& arg) {
  auto eq = arg.find('=');
  if (eq == std::string::npos) throw std::runtime_error("expected A=B, got " + arg);
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing value after " + flag);
    std::string value = argv[++i];
    if (flag == "--out")
      o.out = value;
    else if (flag == "--stamp")
      o.stamp = value;
    else if (flag == "--depfile")
      o.depfile = value;
    else if (flag == "--map") {
      auto [dir, prefix] = split_pair(value);
      o.maps.emplace_back(dir, prefix);
    } else if (flag == "--alias")
      o.aliases.push_back(split_pair(value));
    else if (flag == "--exclude")
      o.excludes.push_back(value);
    else if (flag == "--page-template") {
      auto [dir, file] = split_pair(value);
      o.page_templates.emplace_back(fs::absolute(dir).lexically_normal(), fs::absolute(file));
    } else
      throw std::runtime_error("unknown option " + flag);
  }
  if (o.out.empty() || o.stamp.empty() || o.depfile.empty())
    throw std::runtime_error("--out, --stamp and --depfile are required");
  return o;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool excluded(const std::string& name, const std::vector<std::string>& excludes) {
  if (name.starts_with(".")) return true;
  for (const auto& suffix : excludes)
    if (name.ends_with(suffix)) return true;
  return false;
}

bool already_compressed(const std::string& path) {
  for (const char* ext : {".png", ".jpg", ".jpeg", ".woff2"})
    if (path.ends_with(ext)) return true;
  return false;
}

std::string compress(const std::string& data, bool dense) {
  // Images and fonts are compressed already: a light setting keeps the build
  // fast and loses almost nothing.
  int quality = dense ? 4 : BROTLI_MAX_QUALITY;
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("Brotli compression failed");
  out.resize(size);
  return out;
}

// The nearest existing folder at or above `path`, so a missing folder's
// later creation still shows up as a change.
fs::path watch_point(fs::path path) {
  path = fs::absolute(path);
  while (!fs::exists(path) && path.has_parent_path() && path != path.parent_path())
    path = path.parent_path();
  return path;
}

std::string escape_dep(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '$') out += '\\';
    out += c;
  }
  return out;
}

std::string cpp_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void write_if_changed(const fs::path& path, const std::string& text) {
  if (fs::exists(path) && read_file(path) == text) return;
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) try {
  Options options = parse(argc, argv);

  std::map<std::string, fs::path> files;  // table path -> source file
  std::set<std::string> watched;
  for (const auto& [dir, prefix] : options.maps) {
    watched.insert(watch_point(dir).string());
    if (!fs::is_directory(dir)) continue;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
      std::string name = it->path().filename().string();
      if (excluded(name, options.excludes)) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_directory()) {
        watched.insert(fs::absolute(it->path()).string());
        continue;
      }
      if (!it->is_regular_file()) continue;
      std::string relative = fs::relative(it->path(), dir).generic_string();
      files[prefix + relative] = fs::absolute(it->path());
    }
  }
  for (const auto& [alias, source] : options.aliases) {
    auto found = files.find(source);
    if (found != files.end()) files[alias] = found->second;
  }

  std::vector<std::pair<fs::path, std::string>> templates;  // folder, template text
  for (const auto& [dir, file] : options.page_templates) {
    templates.emplace_back(dir, read_file(file));
    watched.insert(file.string());
  }

  std::ostringstream data, index;
  std::size_t offset = 0;
  std::size_t column = 0;
  for (const auto& [path, source] : files) {
    std::string raw = read_file(source);
    if (source.extension() == ".html")
      for (const auto& [dir, page_template] : templates)
        if (source.parent_path().lexically_normal() == dir)
          raw = glimmet::assets::render_page(page_template, raw);
    std::string packed = compress(raw, already_compressed(path));
    for (unsigned char byte : packed) {
      data << static_cast<unsigned>(byte) << ',';
      if (++column % 32 == 0) data << '\n';
    }
    index << "    {" << cpp_string(path) << ", {kData + " << offset << ", " << packed.size()
          << "}, " << raw.size() << "},\n";
    offset += packed.size();
  }

  std::ostringstream source;
  source << "// Generated by glimmet-asset-pack. Do not edit.\n"
         << "#include \"assets/asset_table.hpp\"\n\n"
         << "namespace glimmet::assets {\n\nnamespace {\n\n"
         << "const std::uint8_t kData[] = {\n"
         << data.str() << (offset == 0 ? "0" : "") << "\n};\n\n"
         << "const AssetEntry kEntries[] = {\n"
         << index.str() << (files.empty() ? "    {\"\", {}, 0},\n" : "") << "};\n\n"
         << "}  // namespace\n\n"
         << "AssetTable built_in_assets() {\n"
         << "  return AssetTable(std::span<const AssetEntry>(kEntries, " << files.size()
         << "));\n}\n\n}  // namespace glimmet::assets\n";
  write_if_changed(options.out, source.str());

  std::ostringstream deps;
  deps << escape_dep(fs::absolute(options.stamp).string()) << ':';
  for (const auto& [path, file] : files) watched.insert(file.string());
  for (const auto& each : watched) deps << " \\\n  " << escape_dep(each);
  deps << '\n';
  write_if_changed(options.depfile, deps.str());

  std::ofstream(options.stamp, std::ios::trunc) << files.size() << " assets\n";
  return 0;
} catch (const std::exception& e) {
  std::cerr << "glimmet-asset-pack: " << e.what() << '\n';
  return 1;
}
