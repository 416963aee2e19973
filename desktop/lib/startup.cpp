#include "lib/startup.hpp"

#include <iostream>

#include "core/env.hpp"
#include "lib/host.hpp"
#include "lib/stack_thread.hpp"

namespace glimmet::host {

std::string runtime_missing_text(const platform::RunError& error) {
  return "Could not find the " + error.runtime_name +
         " Runtime.\n\nPlease install it: " + error.install_link +
         "\n\nYou may have it installed on another user account, but it is not available for "
         "this one.";
}

int run_application(platform::Platform& platform, const ContextInputs& inputs,
                    assets::AssetTable assets, std::ostream& errors) {
  // The context is built once, on a thread with a generous stack.
  auto built = run_on_thread_with_stack(kContextStackBytes, [&] { return build_context(inputs); });
  if (!built) {
    errors << "unable to create thread with 8MiB stack\n";
    return kFatalStatus;
  }
  if (!*built) {
    errors << "the generated application context failed during creation: " << built->error()
           << '\n';
    return kFatalStatus;
  }
  const AppContext& context = built->value();

  // GLIMMET_DEN_TRACE_STARTUP=1 has the first paint's time written to the
  // standard error stream, for start-up benchmarks.
  const bool trace = core::env_or("GLIMMET_DEN_TRACE_STARTUP", "") == "1";
  Host host(platform, context, assets, trace ? &std::cerr : nullptr);
  auto status = platform.run(host.run_settings(), host);
  if (!status) {
    const auto& error = status.error();
    if (error.kind == platform::RunErrorKind::runtime_missing)
      platform.show_error_dialog(context.identity.product_name, runtime_missing_text(error));
    errors << "error while running the application: " << error.message << '\n';
    return kFatalStatus;
  }
  return *status;
}

}  // namespace glimmet::host
