#pragma once
// Start-up: build the application context on its own thread, open the main
// window and run until the application exits.

#include <ostream>

#include "assets/asset_table.hpp"
#include "lib/app_context.hpp"
#include "platform/platform.hpp"

namespace glimmet::host {

inline constexpr int kFatalStatus = 101;
inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// The process exit status. Fatal start-up failures are written to `errors`
// and end with kFatalStatus. With GLIMMET_DEN_TRACE_STARTUP=1 in the
// environment, the first paint's time goes to the standard error stream.
int run_application(platform::Platform& platform, const ContextInputs& inputs,
                    assets::AssetTable assets, std::ostream& errors);

// The error dialog's text when the system web view is missing.
std::string runtime_missing_text(const platform::RunError& error);

}  // namespace glimmet::host
