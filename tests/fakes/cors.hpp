#pragma once
// Routes whose answers a page of any origin may read, as the public services
// the browser calls itself answer them: every answer (scripted ones too)
// carries Access-Control-Allow-Origin, and preflights are answered.

#include <string>

#include "tests/fakes/fake_server.hpp"

namespace glimmet::fakes {

FakeResponse with_cors(FakeResponse response);

void serve_with_cors(FakeServer& server, const std::string& method, const std::string& path,
                     FakeServer::Handler handler);

// The same for every path under `prefix`.
void serve_prefix_with_cors(FakeServer& server, const std::string& method,
                            const std::string& prefix, FakeServer::Handler handler);

}  // namespace glimmet::fakes
