#pragma once
// The desktop Google sign-in against the loopback fakes, timed from the
// browser's callback request (the user has already approved) to the verified
// token handed back by the sign-in.

#include <vector>

namespace glimmet::bench {

struct SignInTimes {
  std::vector<double> callback_to_token_ms;
  // Of that, the fake service signing the identity token (RSA-2048), work the
  // real service does not do on this path.
  std::vector<double> fake_minting_ms;
  std::vector<double> plain_round_trip_ms;  // one GET to a fake on a fresh connection
};

SignInTimes bench_sign_in(int sign_ins);

}  // namespace glimmet::bench
