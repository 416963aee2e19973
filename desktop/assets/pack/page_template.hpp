#pragma once
// The website's pages keep only their own content; the head they share (the
// title, taken from the page's first <h1>, the styles and the navigation) and
// the footer come from one template when the asset table is packed.

#include <string>
#include <string_view>

namespace glimmet::assets {

// The page: `page_template` with "{{title}}" replaced by the inner text of
// the first <h1> of `content`, and "{{content}}" by `content` without its
// final line break. Throws when the page has no <h1>.
std::string render_page(std::string_view page_template, std::string_view content);

}  // namespace glimmet::assets
