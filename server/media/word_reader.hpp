#pragma once
// The raw text of a Word (.docx) document: the paragraphs of its main part in
// order, without formatting. The archive is untrusted, so entry count and the
// decompressed size are capped.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace glimmet::server {

struct WordLimits {
  std::size_t max_entries = 10'000;
  std::size_t max_document_bytes = 64u << 20;  // word/document.xml, decompressed
};

// The text, or why the document cannot be read.
core::Result<std::string, std::string> word_text(std::string_view docx, WordLimits limits = {});

}  // namespace glimmet::server
