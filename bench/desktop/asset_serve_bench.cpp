// Time to serve the largest script of the built-in asset table, Brotli
// decompression included. Prints the median and the slowest of many runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "assets/asset_table.hpp"
#include "assets/resolver.hpp"

int main() {
  auto table = glimmet::assets::built_in_assets();
  const glimmet::assets::AssetEntry* largest = nullptr;
  for (const auto& entry : table.entries())
    if (entry.path.ends_with(".js") && (!largest || entry.size > largest->size)) largest = &entry;
  if (!largest) {
    std::puts("no script in the asset table (build the UI first)");
    return 1;
  }
  std::vector<double> ms;
  for (int i = 0; i < 200; ++i) {
    auto start = std::chrono::steady_clock::now();
    auto served = glimmet::assets::serve(table, largest->path);
    auto end = std::chrono::steady_clock::now();
    if (served.body.size() != largest->size) return 1;
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.*s %zu bytes (%zu compressed): median %.3f ms, max %.3f ms\n",
              static_cast<int>(largest->path.size()), largest->path.data(), largest->size,
              largest->compressed.size(), ms[ms.size() / 2], ms.back());
}
