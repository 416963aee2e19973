#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "platform/platform.hpp"

namespace glimmet::platform::gtk {

// A menu bar for `menu`; each command item is named by its id and calls
// `chosen` with it when activated.
GtkWidget* build_menu_bar(const Menu& menu, std::function<void(std::string_view)> chosen);

}  // namespace glimmet::platform::gtk
