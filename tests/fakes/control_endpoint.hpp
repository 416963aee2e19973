#pragma once
// An HTTP window onto fakes that run in another process (the glimmet-fakes
// program): a test reads back what a fake was asked and queues the answers
// it wants next, the same things in-process tests do through the C++ API.
//   GET  /requests/<name>  -> [{"method","path","target","headers":{...},"body":...}]
//   POST /script/<name>    <- {"status": 503, "body": {...} or "text"}
//   POST /script/<name>    <- {"stream": {"texts": [...], "delayMs", "cut", "hold",
//                                          "stamped", "error": {"code", "type", "message"}}}
//   POST /release/<name>   -> lets every held stream of that fake finish

#include <functional>
#include <map>
#include <string>

#include "tests/fakes/ai_providers.hpp"
#include "tests/fakes/fake_server.hpp"

namespace glimmet::fakes {

struct ControlledFake {
  std::reference_wrapper<FakeServer> server;
  std::reference_wrapper<Script> script;
};

// Registers the two routes on `control` for the named fakes.
void serve_control(FakeServer& control, std::map<std::string, ControlledFake> fakes);

}  // namespace glimmet::fakes
