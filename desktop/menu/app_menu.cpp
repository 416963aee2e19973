/*
 * Describes the menu as plain data and maps a chosen item's id to an action. The ids link the two
 * halves, so a new command item needs a branch in handle_menu_choice as well, or choosing it does
 * nothing.
 */
#include "menu/app_menu.hpp"

#include <string>

namespace glimmet::host::menu {

namespace {

// Separators are written out by hand instead, with empty id and text.
platform::MenuItem command(std::string_view item_id, std::string text) {
  return {platform::MenuItem::Kind::command, std::string(item_id), std::move(text)};
}

}  // namespace

platform::Menu application_menu() {
  return {
      {"File", {command(id::new_chat, "New Chat")}},
      {"Window",
       {command(id::reload, "Reload"),
        command(id::about, "About Glimmet Den"),
        {platform::MenuItem::Kind::separator, "", ""},
        command(id::quit, "Quit Glimmet Den")}},
      {"Help", {command(id::support, "Support & Feedback")}},
  };
}

void handle_menu_choice(std::string_view item_id, const MenuActions& actions) {
  if (item_id == id::new_chat || item_id == id::about || item_id == id::support)
    actions.emit(item_id);  // the event name is the item id
  else if (item_id == id::reload)
    actions.reload("main");
  else if (item_id == id::quit)
    actions.exit(0);
}

}  // namespace glimmet::host::menu
