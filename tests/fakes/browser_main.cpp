// A user's default browser as a program, for tests that go through the
// system's own opener: given an address, it loads it and follows the
// redirects (Google's consent page sends it on to a loopback callback),
// then prints each visit's address and status.
//   glimmet-fake-browser URL
#include <iostream>

#include "tests/fakes/fake_browser.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: glimmet-fake-browser URL\n";
    return 2;
  }
  glimmet::fakes::FakeBrowser browser;
  if (!browser.open(argv[1])) return 1;
  browser.wait_until_idle();
  for (const auto& visit : browser.visits()) std::cout << visit.status << ' ' << visit.url << '\n';
  return 0;
}
