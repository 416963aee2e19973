#pragma once
// Keeps provider keys out of logs: values of the key variables and anything
// shaped like a Groq or OpenAI-style secret key become "[REDACTED]".

#include <string>
#include <string_view>

namespace glimmet::server {

std::string mask_secrets(std::string_view text);

}  // namespace glimmet::server
