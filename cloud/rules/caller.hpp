#pragma once
#include <optional>
#include <string>

namespace glimmet::cloud::rules {

// Who sends a request, from its verified identity token.
struct Caller {
  std::string uid;
  std::string email;
  bool email_verified = false;
  bool anonymous = false;
  // An administrator address, and verified: anyone can sign up with any
  // address by password, so an unverified one proves nothing.
  bool admin = false;
};

using OptionalCaller = std::optional<Caller>;

}  // namespace glimmet::cloud::rules
