/*
 * Lets unique_ptr release GLib objects, memory and errors with the matching GLib call. An empty
 * pointer does not invoke its deleter, so none of these calls receives null.
 */
#pragma once
// Ownership of GLib references.

#include <glib-object.h>

#include <memory>

namespace glimmet::platform::gtk {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct Free {
  void operator()(gpointer memory) const { g_free(memory); }
};
using CharPtr = std::unique_ptr<char, Free>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

}  // namespace glimmet::platform::gtk
