// The Glimmet Den desktop host. Takes no arguments of its own.

#include <iostream>

#include "assets/asset_table.hpp"
#include "lib/startup.hpp"
#include "platform/gtk/gtk_platform.hpp"

int main() {
  glimmet::platform::GtkPlatform platform;
  return glimmet::host::run_application(platform, glimmet::host::built_in_inputs(),
                                        glimmet::assets::built_in_assets(), std::cerr);
}
