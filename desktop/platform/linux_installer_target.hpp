#pragma once
// Linux builds take a self-contained installer executable ("run") from the
// manifest entry of their architecture.

#include "platform/platform.hpp"

namespace glimmet::platform {

inline InstallerTarget linux_installer_target() {
#if defined(__x86_64__)
  return {"linux-x86_64", "run"};
#elif defined(__aarch64__)
  return {"linux-aarch64", "run"};
#else
  return {"linux-unknown", "run"};
#endif
}

}  // namespace glimmet::platform
