/*
 * Fills the template in one left-to-right pass; inserted text is not scanned again, so markers
 * inside a page's content stay literal.
 */
#include "page_template.hpp"

#include <stdexcept>

namespace glimmet::assets {

std::string render_page(std::string_view page_template, std::string_view content) {
  const auto open = content.find("<h1>");
  // Carries npos through, so one test catches a missing opening or closing tag.
  const auto close = open == std::string_view::npos ? open : content.find("</h1>", open);
  if (close == std::string_view::npos) throw std::runtime_error("a website page has no <h1>");
  const auto title = content.substr(open + 4, close - open - 4);
  while (content.ends_with('\n')) content.remove_suffix(1);

  std::string page;
  for (std::size_t at = 0; at < page_template.size();) {
    const auto next = page_template.find("{{", at);
    // With no marker left, next is npos and substr clamps the count to the remaining text.
    page.append(page_template.substr(at, next - at));
    if (next == std::string_view::npos) break;
    const auto rest = page_template.substr(next);
    if (rest.starts_with("{{title}}")) {
      page.append(title);
      at = next + 9;
    } else if (rest.starts_with("{{content}}")) {
      page.append(content);
      at = next + 11;
    } else {
      // An unknown marker stays as text.
      page.append("{{");
      at = next + 2;
    }
  }
  return page;
}

}  // namespace glimmet::assets
