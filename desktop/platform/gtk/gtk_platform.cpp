/*
 * Runs the desktop window: run builds a web view under a menu bar, loads the delegate's pages
 * through a custom URI scheme and blocks in a GLib main loop until the window is destroyed. Script
 * messages arrive as numbered calls that stay pending until answer replies to them, or are refused
 * once the loop has ended. One State carries the window, view, loop and pending calls; signal
 * handlers get it as a raw pointer, queued tasks hold it weakly. The window is mapped when the
 * page reports content, a load fails or a timeout runs out, and at once when scripts are off.
 */
#include "platform/gtk/gtk_platform.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "platform/gtk/first_frame.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/gtk_menu.hpp"
#include "platform/linux_installer_target.hpp"

namespace glimmet::platform {

using gtk::CharPtr;
using gtk::ErrorPtr;
using gtk::ObjectPtr;

namespace {

constexpr const char* kScheme = "glimmet";
constexpr const char* kOrigin = "glimmet://localhost";
// The signal name "script-message-with-reply-received::glimmet" in run spells this channel out
// again, so the two have to change together.
constexpr const char* kChannel = "glimmet";
// A page that never reports content (scripts off, a blank page) still gets
// its window after this long.
constexpr guint kShowAnywayMs = 3000;

bool is_asset_uri(const char* uri) {
  std::string_view view = uri ? uri : "";
  std::string_view origin = kOrigin;
  return view.starts_with(origin) && (view.size() == origin.size() || view[origin.size()] == '/');
}

// The web process helper is what is missing when WebKitGTK is installed only
// in part; without it no page can ever load.
bool web_runtime_present() {
  // An override that is set but empty counts as unset.
  const char* override_dir = std::getenv("WEBKIT_EXEC_PATH");
  std::filesystem::path dir =
      override_dir && *override_dir ? override_dir : GLIMMET_WEBKIT_EXEC_DIR;
  // With an error code, a folder that cannot be read counts as a missing helper instead of
  // throwing.
  std::error_code ignored;
  return std::filesystem::exists(dir / "WebKitWebProcess", ignored);
}

}  // namespace

// Signal handlers, the scheme handler and the timeout hold this by raw pointer, so it has to
// outlive the window and the loop. The window and view pointers turn null when the window is
// destroyed, which is why their users test them first.
struct GtkPlatform::State {
  Delegate* delegate = nullptr;
  RunSettings settings;
  GMainLoop* loop = nullptr;
  GtkWidget* window = nullptr;  // owned by GTK as a toplevel
  WebKitWebView* view = nullptr;
  // One script call waiting for its answer. The reply carries a reference of its own, given back
  // once, by finish_call or drop_pending.
  struct Pending {
    WebKitScriptMessageReply* reply;
    // Answers are values of the message's own context: creating a context of
    // our own in this process would stall the web view.
    ObjectPtr<JSCContext> context;
  };
  std::map<CallId, Pending> pending;
  // Not reset by run, so a late answer to a call of an earlier run cannot meet a newer call with
  // the same number.
  CallId next_call = 1;
  // The first status set in a run stays: after exit(3) destroys the window, on_destroy finds 3 and
  // does not replace it with 0.
  std::optional<int> exit_status;
  // True only while run is in its main loop; run_task drops tasks that come up outside it.
  bool running = false;
  bool shown = false;
  // Keeps a second paint report in the same run, such as after a reload, from reaching the
  // delegate.
  bool painted = false;
  // GLib source id of the waiting timeout, 0 when there is none.
  guint show_anyway = 0;

  // Maps the window, in `background` (a CSS colour) until the page paints.
  void show_window(const std::string& background = {}) {
    // Whichever trigger comes first cancels the timeout, even if the window then stays hidden
    // because its settings say so.
    if (show_anyway) g_source_remove(show_anyway);
    show_anyway = 0;
    if (shown || !window || !settings.window.visible) return;
    shown = true;
    GdkRGBA colour;
    // Only an opaque colour is taken: "rgba(0, 0, 0, 0)" parses but has alpha 0, so the view keeps
    // its default background. The colour is set before mapping so that the window already opens in
    // it.
    if (!background.empty() && gdk_rgba_parse(&colour, background.c_str()) && colour.alpha == 1.0)
      webkit_web_view_set_background_color(view, &colour);
    gtk_widget_show(window);
  }

  // Sends the answer to the page and forgets the call. An unknown id is ignored, which covers a
  // call answered twice or already dropped.
  void finish_call(CallId id, const std::string& json) {
    auto found = pending.find(id);
    if (found == pending.end()) return;
    auto& [reply, context] = found->second;
    // The page receives the JSON as a string and has to parse it itself.
    ObjectPtr<JSCValue> value(jsc_value_new_string(context.get(), json.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
    webkit_script_message_reply_unref(reply);
    // Erased last, because reply and context are references into this entry.
    pending.erase(found);
  }

  // Refuses the open calls, so that scripts waiting on them get an error instead of no reply. Used
  // after the loop ends and again by the destructor, when the map is normally empty.
  void drop_pending() {
    for (auto& [id, call] : pending) {
      webkit_script_message_reply_return_error_message(call.reply, "The application is closing.");
      webkit_script_message_reply_unref(call.reply);
    }
    pending.clear();
  }
};

namespace {

// A weak reference lets a task still queued after the platform is gone be dropped without running.
struct Task {
  std::weak_ptr<GtkPlatform::State> state;
  std::function<void()> run;
};

gboolean run_task(gpointer data) {
  auto* task = static_cast<Task*>(data);
  // The lock keeps State alive until the task returns; the raw pointer captured in answer relies
  // on this.
  if (auto state = task->state.lock(); state && state->running) task->run();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

// Answers a page's request for an asset with the delegate's status, type and body. Once run has
// cleared the delegate, requests end in a not-found error.
void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  if (!state->delegate || !is_asset_uri(webkit_uri_scheme_request_get_uri(request))) {
    ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Unknown asset host"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  AssetReply reply = state->delegate->serve_asset(webkit_uri_scheme_request_get_path(request));
  auto size = static_cast<gint64>(reply.body.size());
  // g_bytes_new copies the body, as WebKit may read the stream after reply has gone out of scope.
  auto* bytes = g_bytes_new(reply.body.data(), reply.body.size());
  ObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // The stream holds its own reference to the bytes, so ours can go.
  g_bytes_unref(bytes);
  ObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), reply.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), reply.content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Files the call under a new id and hands it to the delegate. TRUE tells WebKit that a reply will
// come, possibly long after this handler returns; FALSE leaves the message unhandled.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  if (!state->delegate || !state->view) return FALSE;
  std::string message;
  // A message that is not a string goes on as empty text, so it still gets an id and can be
  // answered.
  if (jsc_value_is_string(value)) message = CharPtr(jsc_value_to_string(value)).get();
  CallId id = state->next_call++;
  // The value only lends its context, so a reference is taken to keep it until the answer.
  auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  // Stored before the delegate hears of the call, so finish_call can find it however soon the
  // answer comes. The added reference keeps the reply alive after the signal.
  state->pending.emplace(id, GtkPlatform::State::Pending{webkit_script_message_reply_ref(reply),
                                                         ObjectPtr<JSCContext>(context)});
  const char* uri = webkit_web_view_get_uri(state->view);
  state->delegate->on_message(id, uri ? uri : "", std::move(message));
  return TRUE;
}

gboolean on_frame_message(WebKitUserContentManager*, JSCValue* value,
                          WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  ObjectPtr<JSCValue> nothing(jsc_value_new_undefined(jsc_value_get_context(value)));
  // Replied to before any check, so each path below leaves the script with a settled call.
  webkit_script_message_reply_return_value(reply, nothing.get());
  // The channel exists in whatever page the view shows, so reports from pages outside the asset
  // origin are ignored.
  if (!state->view || !is_asset_uri(webkit_web_view_get_uri(state->view)) ||
      !jsc_value_is_string(value))
    return TRUE;
  auto report = gtk::parse_frame_report(CharPtr(jsc_value_to_string(value)).get());
  if (!report) return TRUE;
  if (auto* content = std::get_if<gtk::ContentShown>(&*report)) {
    state->show_window(content->background);
  } else if (!state->painted && state->delegate) {
    // FirstPaint is the only other alternative of the report, which is why std::get below cannot
    // throw.
    state->painted = true;
    state->delegate->on_first_paint(std::get<gtk::FirstPaint>(*report).unix_ms);
  }
  return TRUE;
}

gboolean show_anyway(gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  // GLib removes this source when the function returns G_SOURCE_REMOVE, so the id is cleared first
  // and show_window does not remove it as well.
  state->show_anyway = 0;
  state->show_window();
  return G_SOURCE_REMOVE;
}

// An error page has nothing to wait for.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  // Returning FALSE lets WebKit go on to its own error page, which the window then shows.
  static_cast<GtkPlatform::State*>(data)->show_window();
  return FALSE;
}

// The UI asks for the device position (weather and maps cards) and the
// microphone (voice notes). Only the product's own pages get them: any other
// page the view may show is refused, as WebKit would refuse everything if the
// request went unanswered.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  // Other kinds of permission are denied to asset pages too.
  const bool device_request = WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request) ||
                              WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request);
  if (device_request && is_asset_uri(webkit_web_view_get_uri(view)))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

// Runs however the window goes: closed by the user, by exit or by the clean-up in run and the
// destructor. Clearing the pointers stops later callbacks from using freed widgets, and quitting
// the loop lets run return.
void on_destroy(GtkWidget*, gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  state->window = nullptr;
  state->view = nullptr;
  if (!state->exit_status) state->exit_status = 0;  // closed by the user
  if (state->loop) g_main_loop_quit(state->loop);
}

void apply_window_settings(GtkWindow* window, const WindowSettings& s) {
  gtk_window_set_title(window, s.title.c_str());
  gtk_window_set_resizable(window, s.resizable);
  gtk_window_set_decorated(window, s.decorated);
  gtk_window_set_deletable(window, s.closable);
  gtk_window_set_skip_taskbar_hint(window, s.skip_taskbar);
  gtk_window_set_keep_above(window, s.always_on_top);
  gtk_window_set_keep_below(window, s.always_on_bottom);
  gtk_window_set_accept_focus(window, s.focusable);
  gtk_window_set_focus_on_map(window, s.focused);
  // From here on a setting acts only when it departs from GTK's default, so nothing is undone for
  // the other value.
  if (s.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (s.on_all_workspaces) gtk_window_stick(window);
  if (s.maximized) gtk_window_maximize(window);
  if (s.fullscreen) gtk_window_fullscreen(window);
  // GTK 3 has no switch for the maximize button; window managers commonly leave it off dialogs,
  // but this is only a hint to them.
  if (!s.maximizable) gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
}

// The caller owns the returned settings; run keeps them in an ObjectPtr.
WebKitSettings* make_web_settings(const WebViewSettings& s) {
  // Zoom shortcuts, extensions and link previews have no WebKitGTK switch:
  // it offers none of them, which matches the settings the host asks for.
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, s.scripts);
  // Microphone capture; each use still passes on_permission_request.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  // Pages are painted into the window without a compositor: the UI uses no
  // 3D transforms, WebGL or video, and composited layers cost the web
  // process a third of the window's memory (about 120 MiB at start) for
  // nothing it draws.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

}  // namespace

GtkPlatform::GtkPlatform() : state_(std::make_shared<State>()) {}

GtkPlatform::~GtkPlatform() {
  state_->drop_pending();
  // Destroying the window fires on_destroy, which still finds State because state_ is released
  // only after this body.
  if (state_->window) gtk_widget_destroy(state_->window);
}

std::string GtkPlatform::asset_origin() const { return kOrigin; }

// Blocks until the window is gone and returns the status given to exit, or 0 if the user closed
// it. The web process is looked for first, so its absence is reported even without a display.
core::Result<int, RunError> GtkPlatform::run(const RunSettings& settings, Delegate& delegate) {
  if (!web_runtime_present())
    return core::Failure(RunError{RunErrorKind::runtime_missing,
                                  "the WebKitGTK web process is not installed", "WebKitGTK",
                                  "https://webkitgtk.org/"});
  if (!gtk_init_check(nullptr, nullptr))
    return core::Failure(RunError{RunErrorKind::failed, "cannot open the display", "", ""});

  State& state = *state_;
  state.delegate = &delegate;
  state.settings = settings;
  // Keeps the status of an earlier run from being returned by this one.
  state.exit_status.reset();

  // The profile lives in per-user folders named by the application, so local
  // storage survives between runs of the same user.
  std::filesystem::path data_dir = g_get_user_data_dir();
  std::filesystem::path cache_dir = g_get_user_cache_dir();
  // An ephemeral manager keeps a private profile's data off the disk.
  ObjectPtr<WebKitWebsiteDataManager> data(
      settings.web_view.private_profile
          ? webkit_website_data_manager_new_ephemeral()
          : webkit_website_data_manager_new(
                "base-data-directory", (data_dir / settings.profile_name).c_str(),
                "base-cache-directory", (cache_dir / settings.profile_name).c_str(), nullptr));
  ObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
  // The scheme has to be known to the context before the view loads its first page from it.
  webkit_web_context_register_uri_scheme(context.get(), kScheme, serve_request, &state, nullptr);
  auto* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  ObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The pattern keeps the scripts out of pages from any other origin the view may reach.
  const std::string allowed = std::string(kOrigin) + "/*";
  const char* allow_list[] = {allowed.c_str(), nullptr};
  // The platform's script goes in first, ahead of the host's own init scripts.
  std::vector<std::string> scripts{gtk::kFirstFrameScript};
  scripts.insert(scripts.end(), settings.init_scripts.begin(), settings.init_scripts.end());
  for (const auto& source : scripts) {
    auto* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    // The content manager holds its own reference to the script.
    webkit_user_script_unref(script);
  }
  // Connected before the channel is registered, so no message can arrive without a handler.
  g_signal_connect(content.get(), "script-message-with-reply-received::glimmet",
                   G_CALLBACK(on_script_message), &state);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kChannel,
                                                                         nullptr);
  g_signal_connect(content.get(), "script-message-with-reply-received::glimmet-frame",
                   G_CALLBACK(on_frame_message), &state);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content.get(), gtk::kFrameChannel, nullptr);

  ObjectPtr<WebKitSettings> web_settings(make_web_settings(settings.web_view));
  // The context and content manager can be given only at construction, hence g_object_new with
  // properties.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "user-content-manager", content.get(), "settings",
                                            web_settings.get(), nullptr));
  state.view = view;
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &state);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  state.window = window;
  apply_window_settings(GTK_WINDOW(window), settings.window);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The menu outlives this statement but not State, so capturing the reference holds for as long
  // as items can be chosen.
  GtkWidget* bar = gtk::build_menu_bar(settings.menu, [&state](std::string_view id) {
    if (state.delegate) state.delegate->on_menu(id);
  });
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  // Shows the contents but not the window itself, which is left to show_window.
  gtk_widget_show_all(box);
  // The inner size is the web view's; the menu bar comes on top of it.
  int bar_height = 0;
  // Takes the bar's natural height: with an inner height of 720 and a bar of 28, the window asks
  // for 748.
  gtk_widget_get_preferred_height(bar, nullptr, &bar_height);
  gtk_window_set_default_size(GTK_WINDOW(window), settings.window.inner_width,
                              settings.window.inner_height + bar_height);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &state);

  std::string start = std::string(kOrigin) + settings.window.start_path;
  state.shown = false;
  state.painted = false;
  webkit_web_view_load_uri(view, start.c_str());
  // Shown once the page holds something to see (on_frame_message): mapped
  // at once, the window would show an empty view until the page paints.
  if (settings.web_view.scripts)
    state.show_anyway = g_timeout_add(kShowAnywayMs, show_anyway, &state);
  else
    state.show_window();

  state.loop = g_main_loop_new(nullptr, FALSE);
  state.running = true;
  g_main_loop_run(state.loop);
  state.running = false;
  g_main_loop_unref(state.loop);
  state.loop = nullptr;

  state.drop_pending();
  // Still waiting if the window was closed before the page reported anything.
  if (state.show_anyway) g_source_remove(state.show_anyway);
  state.show_anyway = 0;
  // on_destroy has already cleared the pointer if the window's end is what stopped the loop.
  if (state.window) gtk_widget_destroy(state.window);
  // The delegate belongs to the caller and may go after run returns. It is cleared before the
  // events below are handled, so late requests and messages no longer reach it.
  state.delegate = nullptr;
  // Let the web view's teardown finish before the context goes.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return state.exit_status.value_or(0);
}

// Goes through post because replies must be made on the loop's thread, while the answer may be
// ready on another one.
void GtkPlatform::answer(CallId id, std::string json) {
  post([state = state_.get(), id, json = std::move(json)] { state->finish_call(id, json); });
}

// g_idle_add_full may be called from any thread; the task runs later on the loop's thread, never
// inside this call. G_PRIORITY_DEFAULT ranks it with ordinary events, ahead of redraws, where an
// idle source's usual priority would put it behind them.
void GtkPlatform::post(std::function<void()> task) {
  auto owned = std::make_unique<Task>(Task{state_, std::move(task)});
  // GLib owns the task from here and deletes it once run or dropped.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, owned.release(), delete_task);
}

// True means the script was handed to the page, not that it ran well: no callback is given, so its
// result and errors are dropped. A page outside the asset origin gets no script.
bool GtkPlatform::evaluate(std::string_view label, std::string script) {
  auto& state = *state_;
  if (!state.view || label != state.settings.window.label) return false;
  if (!is_asset_uri(webkit_web_view_get_uri(state.view))) return false;
  webkit_web_view_evaluate_javascript(state.view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  return true;
}

// The shown and painted flags stay as they are, so a reload neither maps the window again nor
// reports another first paint.
bool GtkPlatform::reload(std::string_view label) {
  auto& state = *state_;
  if (!state.view || label != state.settings.window.label) return false;
  webkit_web_view_reload(state.view);
  return true;
}

// Destroying the window leads through on_destroy to the end of the loop; without a window the loop
// is stopped directly. This touches GTK at once, so other threads have to come through post.
void GtkPlatform::exit(int status) {
  auto& state = *state_;
  if (!state.exit_status) state.exit_status = status;
  if (state.window)
    gtk_widget_destroy(state.window);
  else if (state.loop)
    g_main_loop_quit(state.loop);
}

bool GtkPlatform::open_url(const std::string& url) {
  GError* raw = nullptr;
  bool opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw);
  // GLib sets raw only on failure; the wrapper frees it, and the caller learns just that opening
  // failed.
  ErrorPtr error(raw);
  return opened;
}

core::Result<bool, std::string> GtkPlatform::start_program(
    const std::string& program, const std::vector<std::string>& arguments) {
  // GLib wants a null-ended array of char* with the program first; the casts only fit that
  // signature. The strings stay owned by the arguments.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  GError* raw = nullptr;
  // With G_SPAWN_DEFAULT the PATH is not searched, so program has to be a path. True means it was
  // launched; its exit status is not followed.
  bool started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                               nullptr, &raw);
  ErrorPtr error(raw);
  if (!started) return core::Failure{std::string(error ? error->message : "could not start")};
  return true;
}

std::string GtkPlatform::executable_path() const {
  std::error_code ec;
  // The link names the running binary itself, whatever the command line said; an empty string
  // means it could not be read.
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

InstallerTarget GtkPlatform::installer_target() const { return linux_installer_target(); }

bool GtkPlatform::write_clipboard_text(const std::string& text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return false;
  // The length is passed along, so the text needs no terminating zero; GTK keeps its own copy.
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  return true;
}

void GtkPlatform::show_error_dialog(const std::string& title, const std::string& text) {
  // Initialises GTK again because the dialog may be wanted before run or after it failed. Without
  // a display it returns silently.
  if (!gtk_init_check(nullptr, nullptr)) return;
  // The "%s" format keeps percent signs in text from being read as format codes.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // Runs a loop of its own and blocks until the dialog is dismissed.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace glimmet::platform
