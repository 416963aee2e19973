// Document endpoints under /cloud/v1/documents.
#include "cloud/cloud_service.hpp"
#include "cloud/documents/wire.hpp"
#include "cloud/request_fields.hpp"

namespace glimmet::cloud {

// The handlers parse the body first, then start the store call for the caller named by the
// Authorization header, and await it last. They keep a reference to `context`, so it has to
// outlive the routes.
void add_document_routes(Routes& routes, CloudContext& context) {
  auto& c = context;
  auto caller = [&c](const ApiRequest& r) {
    return c.auth.caller_from_header(r.header[net::http::field::authorization]);
  };

  routes.add("POST", "/v1/documents/get",
             [&c, caller](ApiRequest& r) -> net::awaitable<ApiResponse> {
               RequestFields f(r.body, {"path"});
               auto path = documents::parse_document_path(f.text("path"));
               auto pending_get = c.documents.get(caller(r), std::move(path));
               auto read = co_await std::move(pending_get);
               // Put together as text because the snapshot splices in its stored JSON. A missing
               // "chats/a" at version 7 gives
               // {"version":7,"document":{"path":"chats/a","exists":false}}.
               std::string body = "{\"version\":" + std::to_string(read.version) + ",\"document\":";
               read.snapshot.append_json(body);
               body.push_back('}');
               co_return raw_json_response(std::move(body));
             });

  routes.add("POST", "/v1/documents/commit",
             [&c, caller](ApiRequest& r) -> net::awaitable<ApiResponse> {
               RequestFields f(r.body, {"writes"});
               auto writes = documents::parse_writes(f.value("writes"));
               auto pending_commit = c.documents.commit(caller(r), std::move(writes));
               auto result = co_await std::move(pending_commit);
               // The result holds a version, a time and paths but no stored document text, so
               // there is nothing to splice here.
               co_return json_response(documents::commit_to_json(result));
             });

  routes.add("POST", "/v1/documents/query",
             [&c, caller](ApiRequest& r) -> net::awaitable<ApiResponse> {
               auto query = documents::parse_query(r.body);
               auto pending_query = c.documents.query(caller(r), std::move(query));
               auto read = co_await std::move(pending_query);
               // `append_documents` writes the member name as well as the array, so the prefix
               // ends with a comma: an empty result at version 7 is {"version":7,"documents":[]}.
               std::string body = "{\"version\":" + std::to_string(read.version) + ",";
               documents::append_documents(body, read.documents);
               body.push_back('}');
               co_return raw_json_response(std::move(body));
             });
}

}  // namespace glimmet::cloud
