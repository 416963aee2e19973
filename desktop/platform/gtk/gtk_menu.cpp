/*
 * Turns the menu description into GTK widgets and routes each activation back to one callback with
 * the item's id.
 */
#include "platform/gtk/gtk_menu.hpp"

#include <memory>
#include <string>

namespace glimmet::platform::gtk {

namespace {

// Holds its own copy of the id, so it does not depend on the Menu that the bar was built from.
struct ItemTarget {
  std::string id;
  std::shared_ptr<std::function<void(std::string_view)>> chosen;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* target = static_cast<ItemTarget*>(data);
  (*target->chosen)(target->id);
}

// GLib calls this when the signal closure is finalized; it pairs with the release() in
// build_menu_bar.
void delete_target(gpointer data, GClosure*) { delete static_cast<ItemTarget*>(data); }

}  // namespace

GtkWidget* build_menu_bar(const Menu& menu, std::function<void(std::string_view)> chosen) {
  // The items share one callable, which lives until the last item's target is deleted.
  auto shared = std::make_shared<std::function<void(std::string_view)>>(std::move(chosen));
  GtkWidget* bar = gtk_menu_bar_new();
  for (const auto& submenu : menu) {
    GtkWidget* top = gtk_menu_item_new_with_label(submenu.text.c_str());
    GtkWidget* list = gtk_menu_new();
    for (const auto& item : submenu.items) {
      GtkWidget* widget;
      if (item.kind == MenuItem::Kind::separator) {
        widget = gtk_separator_menu_item_new();
      } else {
        widget = gtk_menu_item_new_with_label(item.text.c_str());
        gtk_widget_set_name(widget, item.id.c_str());
        // The closure owns its target and frees it with the widget.
        g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate),
                              std::make_unique<ItemTarget>(ItemTarget{item.id, shared}).release(),
                              delete_target, GConnectFlags(0));
      }
      // New widgets have a floating reference that the parent takes over, so nothing here is
      // unreferenced by hand. The caller adopts the returned bar the same way.
      gtk_menu_shell_append(GTK_MENU_SHELL(list), widget);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), list);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

}  // namespace glimmet::platform::gtk
