#pragma once
// The application menu: its tree and what choosing each item does.

#include <functional>
#include <string_view>

#include "platform/platform.hpp"

namespace glimmet::host::menu {

namespace id {
inline constexpr std::string_view new_chat = "glimmet-menu-new-chat";
inline constexpr std::string_view reload = "glimmet-menu-reload";
inline constexpr std::string_view about = "glimmet-menu-about";
inline constexpr std::string_view quit = "glimmet-menu-quit";
inline constexpr std::string_view support = "glimmet-menu-support";
}  // namespace id

platform::Menu application_menu();

// What the host can do in answer to a menu choice.
struct MenuActions {
  std::function<void(std::string_view event)> emit;
  std::function<void(std::string_view window_label)> reload;
  std::function<void(int status)> exit;
};

// Main thread. Unknown ids do nothing.
void handle_menu_choice(std::string_view item_id, const MenuActions& actions);

}  // namespace glimmet::host::menu
