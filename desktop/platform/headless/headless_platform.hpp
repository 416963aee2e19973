#pragma once
// A platform without a display: the event loop is a task queue on the thread
// that calls run(), the "window" is a record of what was asked of it. Used by
// unit tests to drive the host exactly as a real window would.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace glimmet::platform {

class HeadlessPlatform final : public Platform {
 public:
  std::string asset_origin() const override { return "glimmet://localhost"; }
  core::Result<int, RunError> run(const RunSettings& settings, Delegate& delegate) override;
  void answer(CallId id, std::string json) override;
  void post(std::function<void()> task) override;
  bool evaluate(std::string_view label, std::string script) override;
  bool reload(std::string_view label) override;
  void exit(int status) override;
  bool open_url(const std::string& url) override;
  bool write_clipboard_text(const std::string& text) override;
  void show_error_dialog(const std::string& title, const std::string& text) override;
  core::Result<bool, std::string> start_program(const std::string& program,
                                                const std::vector<std::string>& arguments) override;
  std::string executable_path() const override { return "/opt/glimmet-den/glimmet-den"; }
  InstallerTarget installer_target() const override;

  // Stands in for the system's default browser: called on the loop thread
  // (the platform's lock released) for every address open_url is given; its
  // answer is open_url's. Without one, addresses are only recorded.
  void set_url_opener(std::function<bool(const std::string&)> opener);
  // Makes start_program fail with `error` from now on.
  void refuse_program_starts(std::string error);

  // What a user or a page does, delivered on the loop thread like real input.
  void send_message(CallId id, std::string page_uri, std::string message);
  void choose_menu_item(std::string item_id);
  void close_window();
  // Makes the next run() fail the way a real layer would.
  void fail_next_run(RunError error);

  // Blocks until the loop is running (the window "shows" its start page).
  void wait_until_running();
  // Blocks until `id` is answered, the loop ended, or a generous bound passed.
  std::optional<std::string> wait_for_answer(CallId id);

  // Observations, safe from any thread.
  struct Record {
    RunSettings settings;
    AssetReply start_page;
    std::vector<std::string> scripts;  // evaluated in the main window
    std::vector<std::string> opened_urls;
    std::vector<std::string> clipboard;
    std::vector<std::string> dialogs;
    // Each started program: the program, then its arguments.
    std::vector<std::vector<std::string>> started_programs;
    int reloads = 0;
  };
  Record record() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::map<CallId, std::string> answers_;
  Record record_;
  Delegate* delegate_ = nullptr;
  bool running_ = false;
  bool ended_ = false;
  std::optional<int> exit_status_;
  std::optional<RunError> next_failure_;
  std::function<bool(const std::string&)> url_opener_;
  std::optional<std::string> program_start_error_;
};

}  // namespace glimmet::platform
