// libFuzzer target: the cloud's request bodies as a stranger sends them.
// The bytes go through the service's body parser, then through the reading
// of document paths, batches of writes, queries and live-query polls. Writes
// that pass are applied to a document the way a commit applies them, and the
// result is serialised and given ordering keys, so every value that the
// checks let through is one the store can hold. The only acceptable
// failures are the answers a client would get (CloudError, ApiError).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/documents/query_sql.hpp"
#include "cloud/documents/wire.hpp"
#include "cloud/errors.hpp"
#include "server/frame/api_error.hpp"
#include "server/frame/body_parser.hpp"

namespace {

using namespace glimmet::cloud::documents;

void apply(const Write& write, json& document) {
  const Timestamp now{1'700'000'000, 5};
  switch (write.kind) {
    case Write::Kind::remove:
      document = json::object();
      return;
    case Write::Kind::create:
    case Write::Kind::set:
      document = resolve_sentinels(write.data, now);
      return;
    case Write::Kind::merge:
      merge_into(document, write.data, now);
      return;
    case Write::Kind::update:
      for (const auto& [field, value] : write.data.items())
        update_field(document, field, value, now);
      return;
  }
}

// What a stored document costs later: its text, and the keys queries sort by.
void store(const json& document) {
  const auto text = document.dump();
  for (const auto& [name, value] : document.items()) {
    if (name.find('.') != std::string::npos) continue;  // a path, not one name
    if (order_key_of_field(text, name) != order_key(value)) __builtin_trap();
  }
}

void one_request(std::uint8_t kind, const json& body) {
  switch (kind % 4) {
    case 0:
      if (body.is_object() && body.contains("path") && body["path"].is_string())
        (void)parse_document_path(body["path"].get<std::string>());
      break;
    case 1: {
      if (!body.is_object() || !body.contains("writes")) break;
      json document = json::object();
      for (const auto& write : parse_writes(body["writes"])) apply(write, document);
      store(document);
      break;
    }
    case 2: {
      const auto query = parse_query(body);
      (void)build_query_sql(query, std::nullopt);
      break;
    }
    case 3: {
      const auto poll = parse_listen(body);
      for (const auto& polled : poll.targets)
        if (polled.target.query) (void)build_query_sql(*polled.target.query, std::string("uid"));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const auto body = glimmet::server::parse_body("application/json", text);
    one_request(data[0], body);
  } catch (const glimmet::server::ApiError&) {
    // Malformed JSON: answered 400 before the cloud sees it.
  } catch (const glimmet::cloud::CloudError&) {
    // A refused request.
  }
  return 0;
}
