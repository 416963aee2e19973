/*
 * Registers nothing: add_web_sign_in_routes has an empty body and leaves both arguments untouched.
 */
#include "cloud/cloud_service.hpp"

namespace glimmet::cloud {

void add_web_sign_in_routes(Routes&, CloudContext&) {}

}  // namespace glimmet::cloud
