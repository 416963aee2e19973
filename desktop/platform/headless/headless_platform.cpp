/*
 * Runs the application without a window: `run` serves the start page, then works through a queue
 * of tasks until an exit status is set, while requests to the desktop are recorded for tests to
 * inspect. Other threads act as user and page by posting tasks, which call the delegate on the
 * thread inside `run`. One mutex guards the shared state, and one condition variable announces new
 * tasks, answers and changes of the run's state.
 */
#include "platform/headless/headless_platform.hpp"

#include <chrono>

#include "platform/linux_installer_target.hpp"

namespace glimmet::platform {

namespace {
// Only a bound against a broken test hanging forever; nothing waits this long.
constexpr auto kWaitBound = std::chrono::seconds(30);
}  // namespace

core::Result<int, RunError> HeadlessPlatform::run(const RunSettings& settings, Delegate& delegate) {
  std::unique_lock lock(mutex_);
  // The exchange clears the stored failure, so it affects one run and the next one starts
  // normally.
  if (next_failure_) return core::Failure(*std::exchange(next_failure_, std::nullopt));
  delegate_ = &delegate;
  record_.settings = settings;
  // The delegate is called without the lock, since the mutex is not recursive and a call back into
  // this platform would deadlock.
  lock.unlock();
  AssetReply start = delegate.serve_asset(settings.window.start_path);
  lock.lock();
  record_.start_page = std::move(start);
  // Set after the start page is recorded, so a thread released by `wait_until_running` finds it in
  // `record()`.
  running_ = true;
  ended_ = false;
  exit_status_.reset();
  changed_.notify_all();
  while (!exit_status_) {
    changed_.wait(lock, [&] { return exit_status_ || !tasks_.empty(); });
    // The status is checked between tasks: once one of them exits, those queued behind it are
    // dropped, not run.
    while (!tasks_.empty() && !exit_status_) {
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }
  tasks_.clear();
  running_ = false;
  ended_ = true;
  delegate_ = nullptr;
  changed_.notify_all();
  return *exit_status_;
}

void HeadlessPlatform::answer(CallId id, std::string json) {
  std::lock_guard lock(mutex_);
  answers_[id] = std::move(json);
  changed_.notify_all();
}

void HeadlessPlatform::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  // After a run has ended no loop would pick the task up, so it is discarded.
  if (ended_) return;
  tasks_.push_back(std::move(task));
  changed_.notify_all();
}

bool HeadlessPlatform::evaluate(std::string_view label, std::string script) {
  std::lock_guard lock(mutex_);
  if (!running_ || label != record_.settings.window.label) return false;
  record_.scripts.push_back(std::move(script));
  return true;
}

bool HeadlessPlatform::reload(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (!running_ || label != record_.settings.window.label) return false;
  ++record_.reloads;
  return true;
}

void HeadlessPlatform::exit(int status) {
  std::lock_guard lock(mutex_);
  // The first status wins: `exit(3)` followed by `exit(0)` ends the run with 3.
  if (!exit_status_) exit_status_ = status;
  changed_.notify_all();
}

bool HeadlessPlatform::open_url(const std::string& url) {
  std::function<bool(const std::string&)> opener;
  {
    std::lock_guard lock(mutex_);
    record_.opened_urls.push_back(url);
    // Copied under the lock and called outside it, so the opener may use this platform itself. The
    // URL is recorded even if the opener then returns false.
    opener = url_opener_;
  }
  return opener ? opener(url) : true;
}

void HeadlessPlatform::set_url_opener(std::function<bool(const std::string&)> opener) {
  std::lock_guard lock(mutex_);
  url_opener_ = std::move(opener);
}

core::Result<bool, std::string> HeadlessPlatform::start_program(
    const std::string& program, const std::vector<std::string>& arguments) {
  std::lock_guard lock(mutex_);
  // A refused start is not recorded, and the error stays in force for later starts.
  if (program_start_error_) return core::Failure{*program_start_error_};
  std::vector<std::string> started{program};
  started.insert(started.end(), arguments.begin(), arguments.end());
  record_.started_programs.push_back(std::move(started));
  return true;
}

void HeadlessPlatform::refuse_program_starts(std::string error) {
  std::lock_guard lock(mutex_);
  program_start_error_ = std::move(error);
}

InstallerTarget HeadlessPlatform::installer_target() const {
  // The same as the Linux desktop layer's, so update tests run its manifests.
  return linux_installer_target();
}

bool HeadlessPlatform::write_clipboard_text(const std::string& text) {
  std::lock_guard lock(mutex_);
  record_.clipboard.push_back(text);
  return true;
}

void HeadlessPlatform::show_error_dialog(const std::string& title, const std::string& text) {
  std::lock_guard lock(mutex_);
  record_.dialogs.push_back(title + "\n" + text);
}

void HeadlessPlatform::send_message(CallId id, std::string page_uri, std::string message) {
  post([this, id, uri = std::move(page_uri), message = std::move(message)]() mutable {
    // The delegate is read without the lock because `run` sets and clears it on the same thread
    // that runs this task.
    if (delegate_) delegate_->on_message(id, uri, std::move(message));
  });
}

void HeadlessPlatform::choose_menu_item(std::string item_id) {
  post([this, item_id = std::move(item_id)] {
    if (delegate_) delegate_->on_menu(item_id);
  });
}

void HeadlessPlatform::close_window() {
  // Posted instead of calling `exit` directly, so messages and menu choices queued earlier are
  // handled before the window closes.
  post([this] { exit(0); });
}

void HeadlessPlatform::fail_next_run(RunError error) {
  std::lock_guard lock(mutex_);
  next_failure_ = std::move(error);
}

void HeadlessPlatform::wait_until_running() {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, kWaitBound, [&] { return running_ || ended_; });
}

std::optional<std::string> HeadlessPlatform::wait_for_answer(CallId id) {
  std::unique_lock lock(mutex_);
  // The end of the run also ends the wait, as does the time bound, so the lookup below may find
  // nothing and return no value. A found answer stays stored and can be read again.
  changed_.wait_for(lock, kWaitBound, [&] { return answers_.contains(id) || ended_; });
  auto found = answers_.find(id);
  if (found == answers_.end()) return std::nullopt;
  return found->second;
}

HeadlessPlatform::Record HeadlessPlatform::record() const {
  // Returns a copy taken under the lock, so the caller can read it while the run goes on.
  std::lock_guard lock(mutex_);
  return record_;
}

}  // namespace glimmet::platform
