/*
 * Turns snapshots into JSON by appending to a string the caller owns. Paths are escaped here,
 * while a document's `data` is copied in untouched, so it must already be valid JSON text.
 */
#include "cloud/documents/document_types.hpp"

namespace glimmet::cloud::documents {
namespace {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as below 0x20; as
    // unsigned values they are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out.append("\\u00");
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void append_timestamp(std::string& out, const Timestamp& time) {
  out.append("{\"seconds\":").append(std::to_string(time.seconds));
  out.append(",\"nanoseconds\":").append(std::to_string(time.nanoseconds)).push_back('}');
}

}  // namespace

void Snapshot::append_json(std::string& out) const {
  out.append("{\"path\":");
  append_json_string(out, path);
  if (!exists) {
    out.append(",\"exists\":false}");
    return;
  }
  out.append(",\"exists\":true,\"data\":").append(data);
  out.append(",\"createTime\":");
  append_timestamp(out, create_time);
  out.append(",\"updateTime\":");
  append_timestamp(out, update_time);
  out.push_back('}');
}

void append_documents(std::string& out, const std::vector<Snapshot>& documents) {
  // An estimate that saves regrowing the string; too small a guess costs time, not correctness.
  std::size_t size = 16;
  for (const auto& doc : documents) size += doc.path.size() + doc.data.size() + 160;
  out.reserve(out.size() + size);
  out.append("\"documents\":[");
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (i) out.push_back(',');
    documents[i].append_json(out);
  }
  out.push_back(']');
}

}  // namespace glimmet::cloud::documents
