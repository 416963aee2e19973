/*
 * Builds complete HTTP/1.1 responses as strings, headers and body together, so that a caller can
 * write one to the socket and close it. The result pages share one HTML frame and differ only in
 * their two texts.
 */
#include "auth/callback_pages.hpp"

#include <string_view>

namespace glimmet::host::auth {

namespace {

// Both texts go into the markup as they are, so they must already be valid HTML. The title appears
// twice, in the head and as the heading.
std::string page_body(std::string_view title, std::string_view message) {
  std::string body = "<!doctype html><html><head><meta charset=\"utf-8\">";
  body += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">";
  body += "<title>";
  body += title;
  body += "</title></head>";
  body +=
      "<body style=\"font-family:system-ui,sans-serif;background:#0f172a;color:#f8fafc;"
      "display:grid;place-items:center;min-height:100vh;margin:0\">";
  body += "<main style=\"max-width:34rem;padding:2rem;text-align:center\">";
  body += "<h1 style=\"color:#f59e0b\">";
  body += title;
  body += "</h1><p>";
  body += message;
  body += "</p></main></body></html>";
  return body;
}

}  // namespace

std::string result_page_response(bool success) {
  auto body = success ? page_body("Authentication complete",
                                  "Authentication complete. You can close this window and return "
                                  "to Glimmet Den.")
                      : page_body("Authentication not completed",
                                  "Authentication was not completed. You can close this window "
                                  "and return to Glimmet Den.");
  // The status is 200 for a failed attempt too; only the page text tells the two apart.
  // Content-Length counts bytes, so it is taken from the finished body.
  return "HTTP/1.1 200 OK\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "Content-Length: " +
         std::to_string(body.size()) +
         "\r\n"
         "Connection: close\r\n"
         "Cache-Control: no-store\r\n"
         "\r\n" +
         body;
}

std::string not_found_response() {
  return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace glimmet::host::auth
