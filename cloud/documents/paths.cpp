/*
 * Turns path text into checked segments and makes new document ids. Both parsers go through
 * split_segments, which enforces the rules on a single segment and on the whole path; the parsers
 * then tell documents from collections by the parity of the segment count alone. Bad input is
 * reported as an invalid-argument CloudError, while a failing random source raises a plain
 * runtime_error.
 */
#include "cloud/documents/paths.hpp"

#include <openssl/rand.h>

#include <stdexcept>

#include "cloud/errors.hpp"

namespace glimmet::cloud::documents {
namespace {

constexpr std::size_t kMaxSegmentBytes = 1500;
constexpr std::size_t kMaxPathBytes = 6 * 1024;
constexpr std::size_t kMaxSegments = 100;

std::vector<std::string> split_segments(std::string_view path) {
  if (path.empty()) throw invalid_argument("A path must not be empty.");
  if (path.size() > kMaxPathBytes) throw invalid_argument("The path is too long.");
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    const auto slash = path.find('/', start);
    // An id may not be empty, so a leading, doubled or trailing slash is refused here: "chats/"
    // yields "chats" and then an empty segment.
    const auto segment =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (segment.empty() || segment == "." || segment == "..")
      throw invalid_argument("Invalid path \"" + std::string(path) +
                             "\": segments must not be empty, \".\" or \"..\".");
    if (segment.size() > kMaxSegmentBytes)
      throw invalid_argument("Invalid path: an id is longer than 1500 bytes.");
    for (unsigned char c : segment)
      if (c < 0x20 || c == 0x7f)
        throw invalid_argument("Invalid path: ids must not contain control characters.");
    // The length test keeps the two underscore pairs from overlapping: "___" is allowed, "____" is
    // reserved.
    if (segment.size() >= 4 && segment.starts_with("__") && segment.ends_with("__"))
      throw invalid_argument("Invalid path: ids matching __.*__ are reserved.");
    segments.emplace_back(segment);
    if (segments.size() > kMaxSegments) throw invalid_argument("The path is nested too deeply.");
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

}  // namespace

DocumentPath parse_document_path(std::string_view path) {
  auto segments = split_segments(path);
  if (segments.size() % 2 != 0)
    throw invalid_argument(
        "Invalid document reference. Document references must have an even "
        "number of segments, but " +
        std::string(path) + " has " + std::to_string(segments.size()) + ".");
  DocumentPath result;
  result.path = std::string(path);
  result.id = segments.back();
  // An even, non-zero count means at least two segments, so the subtraction cannot wrap. For
  // "chats/abc/messages/m1" it is 21 - 2 - 1 = 18 characters, "chats/abc/messages".
  result.parent = result.path.substr(0, result.path.size() - result.id.size() - 1);
  result.segments = std::move(segments);
  return result;
}

std::vector<std::string> parse_collection_path(std::string_view path) {
  auto segments = split_segments(path);
  if (segments.size() % 2 != 1)
    throw invalid_argument(
        "Invalid collection reference. Collection references must have an odd "
        "number of segments, but " +
        std::string(path) + " has " + std::to_string(segments.size()) + ".");
  return segments;
}

std::string generate_document_id() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  // Dropped bytes can leave fewer than 20 characters after one block of 32, so the loop draws
  // another block until the id is full.
  while (id.size() < 20) {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
    for (unsigned char b : bytes) {
      // 248 = 4 * 62: dropping the rest keeps every character equally likely.
      if (b < 248 && id.size() < 20) id.push_back(kAlphabet[b % 62]);
    }
  }
  return id;
}

}  // namespace glimmet::cloud::documents
