#pragma once
// The way into the workspace every window test takes: the window opens on
// app.html, the first-start dialogs are marked as seen, and a new member
// signs up through the form on the sign-in screen; then prompts are sent
// from the composer.

#include <functional>
#include <string>

#include "platform/gtk/tests/window_script.hpp"

namespace glimmet::platform::gtk::testing {

struct NewMember {
  std::string name;
  std::string email;
  std::string password = "correct horse 42";
  // More first-start script run with the flags (e.g. the persona mode).
  std::string more_flags;
  // A further condition the sign-up screen must meet (page script, true when met).
  std::string screen_check = "true";
  // Runs just before the reload that starts the page past its first start.
  std::function<void()> before_reload;
};

// How the host ended once its window closed.
struct HostRun {
  int status = -1;
  std::string errors;
};

// Runs the host with the asset table this test links against the API
// service at `api_origin`, on this thread, until its window closes.
HostRun run_host(const std::string& api_origin);

// Page script that types `prompt` into the composer and sends it, once per page.
std::string send_once(const std::string& prompt);

// Page script, true once the workspace shows with an enabled message field.
extern const char* const kWorkspaceReady;

// Page script that states `birth_date` (YYYY-MM-DD) in the age dialog a new
// member meets before the workspace opens, as a person does; true once the
// dialog has gone.
std::string pass_age_dialog(const std::string& birth_date);

class SignUpSteps {
 public:
  // Adds the steps up to the sent sign-up form; the window is resized to
  // 1280 × 1000 and reloaded once the flags are stored.
  void add_to(Script& script, NewMember member);

 private:
  NewMember member_;
  PageProbe flags_, form_, sent_;
};

}  // namespace glimmet::platform::gtk::testing
