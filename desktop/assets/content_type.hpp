#pragma once

#include <string_view>

namespace glimmet::assets {

// The content type served for a path, from its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace glimmet::assets
