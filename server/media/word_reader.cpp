#include "server/media/word_reader.hpp"

#include <zip.h>

#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace glimmet::server {
namespace {

using Outcome = core::Result<std::string, std::string>;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Element names without their namespace prefix ("w:p" -> "p").
std::string_view local_name(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// How a subtree is read: outside a paragraph only paragraphs count; inside
// one, text, tabs and breaks do (nested paragraphs of text boxes and table
// cells become paragraphs of their own).
enum class Mode { paragraphs, runs };

struct Frame {
  pugi::xml_node next;  // the next child to visit
  Mode mode;
  bool ends_paragraph;  // a blank line follows once the subtree is read
};

// Paragraphs in document order, each followed by a blank line. The walk keeps
// its own stack: a hostile document may nest elements hundreds of thousands
// deep, far beyond what a worker thread's stack holds.
std::string paragraphs_text(const pugi::xml_node& root) {
  std::string out;
  std::vector<Frame> stack{{root.first_child(), Mode::paragraphs, false}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (!top.next) {
      if (top.ends_paragraph) out += "\n\n";
      stack.pop_back();
      continue;
    }
    const pugi::xml_node child = top.next;
    const Mode mode = top.mode;
    top.next = child.next_sibling();
    if (child.type() != pugi::node_element) continue;
    const auto name = local_name(child);
    if (name == "p") {
      stack.push_back({child.first_child(), Mode::runs, true});
    } else if (mode == Mode::paragraphs) {
      stack.push_back({child.first_child(), Mode::paragraphs, false});
    } else if (name == "t") {
      out += child.text().get();
    } else if (name == "tab") {
      out += '\t';
    } else if (name == "br" || name == "cr") {
      out += '\n';
    } else if (name != "instrText" && name != "delText") {
      stack.push_back({child.first_child(), Mode::runs, false});
    }
  }
  return out;
}

std::string trim(const std::string& text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

Outcome word_text(std::string_view docx, WordLimits limits) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(docx.data(), docx.size(), 0, &error);
  if (!source) return core::Failure{std::string("Could not read the Word document.")};
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    zip_source_free(source);
    zip_error_fini(&error);
    return core::Failure{
        std::string("Could not find the body of the Word document (not a zip "
                    "archive).")};
  }
  zip_error_fini(&error);

  if (zip_get_num_entries(archive.get(), 0) > static_cast<zip_int64_t>(limits.max_entries))
    return core::Failure{std::string("The Word document has too many parts.")};
  const auto index = zip_name_locate(archive.get(), "word/document.xml", 0);
  if (index < 0) return core::Failure{std::string("Could not find the body of the Word document.")};

  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), index, 0));
  if (!entry) return core::Failure{std::string("Could not read the Word document.")};
  // Read no more than the cap, whatever the entry claims its size to be.
  std::string xml;
  char chunk[64 * 1024];
  for (;;) {
    const auto n = zip_fread(entry.get(), chunk, sizeof chunk);
    if (n < 0) return core::Failure{std::string("Could not read the Word document.")};
    if (n == 0) break;
    if (xml.size() + static_cast<std::size_t>(n) > limits.max_document_bytes)
      return core::Failure{std::string("The Word document is too large once decompressed.")};
    xml.append(chunk, static_cast<std::size_t>(n));
  }

  pugi::xml_document document;
  const auto parsed =
      document.load_buffer_inplace(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_eol);
  if (!parsed) return core::Failure{std::string("The Word document's body is not valid XML.")};
  return trim(paragraphs_text(document));
}

}  // namespace glimmet::server
