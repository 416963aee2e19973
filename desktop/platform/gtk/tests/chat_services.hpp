#pragma once
// The real services behind a chat in the desktop window: the provider fakes
// and the API service with the account and document service under /cloud,
// each a child process in a folder of its own.

#include <string>
#include <vector>

#include "tests/support/services.hpp"

namespace glimmet::platform::gtk::testing {

using glimmet::testing::TempFolder;

class ChatServices {
 public:
  // The API service serves the UI built into `static_dir`; `more_settings`
  // are further settings of the API service (e.g. a route service's address).
  explicit ChatServices(const std::string& static_dir,
                        const glimmet::testing::Environment& more_settings = {});
  // The API service's origin, e.g. "http://127.0.0.1:43121".
  std::string origin() const { return server_.origin(); }
  std::string server_output() const { return server_.output(); }
  // Queues a streamed reply on one provider fake ("gemini", "openai", ...):
  // `texts` one event each, `delay_ms` apart; with `hold_last` the last
  // one waits until `release(fake)`.
  void stream_reply(const std::string& fake, const std::vector<std::string>& texts, int delay_ms,
                    bool hold_last = false) const;
  // Lets every held stream of `fake` send its last event.
  void release(const std::string& fake) const;
  // The API service goes away (its data kept) and comes back on the same address.
  void halt_server() { server_.halt(); }
  void restart_server() { server_.again(); }

 private:
  glimmet::testing::FakesProcess fakes_;
  glimmet::testing::ServerProcess server_;
};

}  // namespace glimmet::platform::gtk::testing
