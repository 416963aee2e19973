#pragma once
// The HTTP responses the loopback listener writes to the browser, byte for
// byte. Every response closes the connection.

#include <string>

namespace glimmet::host::auth {

// "Authentication complete" or "Authentication not completed", as a whole
// HTTP/1.1 200 response.
std::string result_page_response(bool success);

// The answer to the browser's icon request.
std::string not_found_response();

}  // namespace glimmet::host::auth
