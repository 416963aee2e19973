#pragma once
// Document and collection paths: "chats/abc" names a document,
// "chats/abc/messages" a collection. Segments are never empty, "." or "..",
// carry no control characters and no "/", and are at most 1,500 bytes.

#include <string>
#include <string_view>
#include <vector>

namespace glimmet::cloud::documents {

struct DocumentPath {
  std::string path;    // "chats/abc/messages/m1"
  std::string parent;  // "chats/abc/messages"
  std::string id;      // "m1"
  std::vector<std::string> segments;
};

// Both throw invalid-argument for a malformed path.
DocumentPath parse_document_path(std::string_view path);
std::vector<std::string> parse_collection_path(std::string_view path);

// 20 characters from [A-Za-z0-9], from the system's secure random source.
std::string generate_document_id();

}  // namespace glimmet::cloud::documents
