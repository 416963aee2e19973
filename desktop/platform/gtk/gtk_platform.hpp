#pragma once
// The platform on Linux: a GTK 3 window with a menu bar and a WebKitGTK 4.1
// web view. Assets are served under the custom scheme "glimmet://localhost",
// registered as secure and CORS-enabled so the UI can call the API service.
// No GTK type appears in this header.

#include <memory>

#include "platform/platform.hpp"

namespace glimmet::platform {

class GtkPlatform final : public Platform {
 public:
  GtkPlatform();
  ~GtkPlatform() override;
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;

  std::string asset_origin() const override;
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
  std::string executable_path() const override;
  InstallerTarget installer_target() const override;

  // Defined with the implementation; named here for its callbacks.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace glimmet::platform
