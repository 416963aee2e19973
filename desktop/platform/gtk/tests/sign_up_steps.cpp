/*
 * Turns the way into the workspace into queued steps and repeatable page scripts, and runs the
 * host they act on. add_to merely queues steps on a Script; they run from the main loop that
 * run_host enters and blocks in, so the script must be started first. A page script is asked again
 * until it answers true, so the scripts that click a button leave a flag on the page's window
 * object to keep a repeat from clicking twice. Those flags vanish with a reload.
 */
#include "platform/gtk/tests/sign_up_steps.hpp"

#include <sstream>

#include "assets/asset_table.hpp"
#include "lib/startup.hpp"
#include "platform/gtk/gtk_platform.hpp"

namespace glimmet::platform::gtk::testing {

// Blocks until the application returns. Apart from the API origin, the inputs are the built-in
// ones, and error text is collected in a string so the test can compare it.
HostRun run_host(const std::string& api_origin) {
  GtkPlatform platform;
  auto inputs = host::built_in_inputs();
  inputs.api_origin = api_origin;
  std::ostringstream errors;
  const int status = host::run_application(platform, inputs, assets::built_in_assets(), errors);
  return {status, errors.str()};
}

// The flag is kept per prompt text, so two different prompts can be sent from one page but the
// same text goes out once. It is set after the click; an attempt that finds the button disabled
// returns false and types the text afresh next time. The prompt lands in a single-quoted literal,
// so it must hold no single quote, backslash or line break.
std::string send_once(const std::string& prompt) {
  return std::string(kPageHelpers) + R"JS(
    window.__sent = window.__sent || {};
    const prompt = ')JS" +
         prompt + R"JS(';
    if (window.__sent[prompt]) return true;
    type(document.querySelector('[aria-label="Message"]'), prompt);
    // While the last turn is stored the button is a stop button.
    const send = document.querySelector('button[aria-label="Send"]');
    if (!send || !(await enabled(send))) return false;
    send.click();
    window.__sent[prompt] = true;
    return true;
  )JS";
}

const char* const kWorkspaceReady = R"JS(
  const input = document.querySelector('[aria-label="Message"]');
  return !!document.querySelector('nav[aria-label="Workspace"]') && !!input && !input.disabled;
)JS";

// The attempt that clicks still returns false; a later one returns true when the flag is set and
// the dialog has gone. A dialog that has not appeared yet is thus not taken for one already
// passed.
std::string pass_age_dialog(const std::string& birth_date) {
  return std::string(kPageHelpers) + "const birthDate = '" + birth_date + "';" + R"JS(
    const dialog = document.querySelector('[role="dialog"][aria-modal="true"]');
    if (!dialog) return window.__ageSent === true;
    if (window.__ageSent) return false;
    const field = labelled('Date of Birth');
    if (!field) return false;
    type(field, birthDate);
    const verify = button('Verify & Enter Glimmet Den');
    if (!(await enabled(verify))) return false;
    verify.click();
    window.__ageSent = true;
    return false;
  )JS";
}

// The steps keep pointers to this object and its probes, so it must outlive the script's run. The
// page scripts are put together here from member_, which is why the move comes first.
void SignUpSteps::add_to(Script& script, NewMember member) {
  member_ = std::move(member);
  script.step("window with a web view", web_view_shown(script));
  script.step("app.html loaded", [&script] {
    const char* uri = webkit_web_view_get_uri(script.view);
    return uri && std::string(uri) == "glimmet://localhost/app.html" &&
           !webkit_web_view_is_loading(script.view);
  });
  // Past the first-start dialogs; the page reads these when it starts,
  // hence the reload.
  script.step("first-start flags stored",
              flags_.until(script,
                           "localStorage.setItem('glimmet_den_device_type', 'laptop');"
                           "localStorage.setItem('glimmet_den_seen_onboarding_v3', 'true');" +
                               member_.more_flags + "return true;"),
              [this, &script] {
                gtk_window_resize(GTK_WINDOW(script.window), 1280, 1000);
                // An empty std::function throws when called, hence the test.
                if (member_.before_reload) member_.before_reload();
                webkit_web_view_reload(script.view);
              });
  script.step("sign-up screen", form_.until(script,
                                            "return document.querySelector('h1')?.textContent === "
                                            "'Join the Swarm' && (" +
                                                member_.screen_check + ");"));
  // Done as soon as the form is submitted, without waiting for the server, so a following step has
  // to wait for what comes next. The terms box is clicked only while unticked, or a repeated
  // attempt would clear it.
  script.step("signed up on the sign-in screen",
              sent_.until(script, std::string(kPageHelpers) + "const member = { name: '" +
                                      member_.name + "', email: '" + member_.email +
                                      "', password: '" + member_.password + "' };" + R"JS(
                if (window.__signUpSent) return true;
                type(labelled('Trainer Name'), member.name);
                type(labelled('Email Address'), member.email);
                type(labelled('Password'), member.password);
                const terms = labelled('I agree to the');
                if (!terms.checked) terms.click();
                const submit = Array.from(document.querySelectorAll('button[type="submit"]'))
                  .find((b) => b.textContent.includes('Get My First Pet'));
                if (!(await enabled(submit))) return false;
                submit.click();
                window.__signUpSent = true;
                return true;
              )JS"));
}

}  // namespace glimmet::platform::gtk::testing
