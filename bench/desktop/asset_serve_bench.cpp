// Time to serve the largest script of the built-in asset table: decompressed
// on every request (the table as it is), and from the bytes the host's asset
// server keeps after the first request. Prints the medians and the slowest of
// many runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "assets/asset_server.hpp"
#include "assets/asset_table.hpp"
#include "assets/resolver.hpp"

namespace {

struct Timing {
  double median_ms;
  double max_ms;
};

Timing time_runs(const std::function<std::size_t()>& serve_once, std::size_t expected) {
  std::vector<double> ms;
  for (int i = 0; i < 200; ++i) {
    auto start = std::chrono::steady_clock::now();
    auto size = serve_once();
    auto end = std::chrono::steady_clock::now();
    if (size != expected) std::exit(1);
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main() {
  auto table = glimmet::assets::built_in_assets();
  const glimmet::assets::AssetEntry* largest = nullptr;
  for (const auto& entry : table.entries())
    if (entry.path.ends_with(".js") && (!largest || entry.size > largest->size)) largest = &entry;
  if (!largest) {
    std::puts("no script in the asset table (build the UI first)");
    return 1;
  }
  const std::string path(largest->path);
  const auto every_time =
      time_runs([&] { return glimmet::assets::serve(table, path).body.size(); }, largest->size);
  glimmet::assets::AssetServer server(table);
  server.serve(path);
  const auto kept = time_runs([&] { return server.serve(path).body.size(); }, largest->size);
  std::printf(
      "%s %zu bytes (%zu compressed): decompressed per request median %.3f ms (max %.3f), "
      "kept median %.3f ms (max %.3f), %.1fx faster\n",
      path.c_str(), largest->size, largest->compressed.size(), every_time.median_ms,
      every_time.max_ms, kept.median_ms, kept.max_ms, every_time.median_ms / kept.median_ms);
}
