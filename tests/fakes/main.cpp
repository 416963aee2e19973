// Runs the loopback fakes as a program, for benchmarks and manual runs:
// prints the JWKS address and a signed token, then serves until killed.
#include <csignal>
#include <iostream>

#include "tests/fakes/identity_provider.hpp"

int main(int argc, char** argv) {
  using namespace glimmet::fakes;
  const std::string uid = argc > 1 ? argv[1] : "bench-user";
  FakeServer server;
  FakeIdentityProvider identity(server);
  std::cout << "JWKS_URL=" << identity.jwks_url() << "\n"
            << "ISSUER=" << identity.issuer() << "\n"
            << "AUDIENCE=" << identity.audience() << "\n"
            << "TOKEN=" << identity.mint_for(uid) << std::endl;

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  int received = 0;
  sigwait(&signals, &received);
  return 0;
}
