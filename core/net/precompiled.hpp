#pragma once
// The precompiled header of glimmet_core_net and of every library and program
// that reuses it: Asio and Beast, JSON and the standard headers nearly every
// networked file includes. Parsed once per build instead of once per file.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/asio.hpp"
