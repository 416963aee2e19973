/*
 * Turns the JSON of document requests into Write, Query and ListenPoll values, and a commit's
 * result back into JSON. Input that breaks a rule throws, so callers receive structures that have
 * passed these checks. A poll's targets go through parse_target, which reuses parse_query and
 * gives each target the key the change hub is asked about. An error ends the whole request, except
 * that in the many-target form a faulty target is recorded in its own entry.
 */
#include "cloud/documents/wire.hpp"

#include "cloud/listen/watch_keys.hpp"
#include "cloud/request_fields.hpp"

namespace glimmet::cloud::documents {
namespace {

// The error messages below spell these bounds out as digits, so a changed constant needs its
// message changed with it.
constexpr std::int64_t kMaxLimit = 100'000;
constexpr std::int64_t kMaxWaitMs = 55'000;
constexpr std::size_t kMaxPollTargets = 1000;
constexpr std::size_t kMaxTargetId = 128;

Write parse_write(const json& body) {
  RequestFields fields(body, {"op", "path", "collection", "data", "fields"});
  const auto op = fields.text("op");
  Write write;
  if (op == "add") {
    // A new document with an id chosen here.
    auto collection = fields.text("collection");
    // Called for its check alone: the collection must be a valid path by itself before an id is
    // appended.
    parse_collection_path(collection);
    write.kind = Write::Kind::create;
    write.target = parse_document_path(collection + "/" + generate_document_id());
  } else {
    write.target = parse_document_path(fields.text("path"));
    if (op == "set")
      write.kind = Write::Kind::set;
    else if (op == "merge")
      write.kind = Write::Kind::merge;
    else if (op == "update")
      write.kind = Write::Kind::update;
    else if (op == "create")
      write.kind = Write::Kind::create;
    else if (op == "delete")
      write.kind = Write::Kind::remove;
    else
      fields.fail("Unknown write op \"" + op + "\".");
  }
  if (fields.has("collection") && op != "add") fields.fail("\"collection\" is only for add.");
  switch (write.kind) {
    case Write::Kind::remove:
      if (fields.has("data") || fields.has("fields")) fields.fail("A delete carries no data.");
      break;
    case Write::Kind::update: {
      if (fields.has("data")) fields.fail("An update carries \"fields\", not \"data\".");
      const auto& updates = fields.value("fields");
      if (!updates.is_object() || updates.empty())
        fields.fail("\"fields\" must be a non-empty object of field paths.");
      // The number of names in the path is the depth at which the value starts: a value at "a.b"
      // is checked from depth 2, so an update cannot nest deeper than a whole document may.
      for (const auto& [path, value] : updates.items())
        validate_value(value, true, validate_field_path(path));
      write.data = updates;
      break;
    }
    default: {
      if (fields.has("fields")) fields.fail("\"fields\" is only for update.");
      const auto& data = fields.value("data");
      if (!data.is_object()) fields.fail("\"data\" must be an object.");
      // Only a merge may remove fields by sentinel; a set or create gives the whole document, so a
      // field is removed by leaving it out.
      validate_value(data, write.kind == Write::Kind::merge);
      write.data = data;
    }
  }
  return write;
}

}  // namespace

std::vector<Write> parse_writes(const json& writes) {
  if (!writes.is_array()) throw invalid_argument("\"writes\" must be an array.");
  if (writes.size() > kMaxBatchWrites)
    throw invalid_argument("A batch holds at most 500 writes, this one " +
                           std::to_string(writes.size()) + ".");
  std::vector<Write> result;
  result.reserve(writes.size());
  // The first bad write throws, and none of the batch is returned.
  for (const auto& write : writes) result.push_back(parse_write(write));
  return result;
}

Query parse_query(const json& body) {
  RequestFields fields(body, {"collection", "where", "orderBy", "limit"});
  Query query;
  query.collection = fields.text("collection");
  query.segments = parse_collection_path(query.collection);
  if (const auto* where = fields.optional("where")) {
    if (!where->is_array()) fields.fail("\"where\" must be an array.");
    for (const auto& filter : *where) {
      RequestFields f(filter, {"field", "op", "value"});
      const auto field = f.text("field");
      validate_field_path(field);
      if (f.text("op") != "==") f.fail("Only equality filters (\"==\") are supported.");
      const auto& value = f.value("value");
      validate_value(value, false);
      // validate_value with false refuses the delete sentinel but still accepts the server time
      // one, which stands for a commit time that a query does not have.
      if (sentinel_of(value) != Sentinel::none)
        f.fail("A filter value cannot be a field operation.");
      query.equalities.emplace_back(field, value);
    }
  }
  if (const auto* order = fields.optional("orderBy")) {
    // An empty array means no ordering, the same as leaving the field out.
    if (!order->is_array() || order->size() > 1)
      fields.fail("\"orderBy\" must be an array of at most one ordering.");
    if (!order->empty()) {
      RequestFields o((*order)[0], {"field", "direction"});
      query.order_field = o.text("field");
      validate_field_path(*query.order_field);
      const auto direction = o.optional_text("direction").value_or("asc");
      if (direction != "asc" && direction != "desc")
        o.fail("\"direction\" must be \"asc\" or \"desc\".");
      query.descending = direction == "desc";
    }
  }
  if (const auto* limit = fields.optional("limit"); limit && !limit->is_null()) {
    // A JSON 10.0 is a floating-point number and is refused. An unsigned value too large for
    // int64_t, such as 18446744073709551615, reads as -1 and fails the lower bound.
    if (!limit->is_number_integer() || limit->get<std::int64_t>() <= 0 ||
        limit->get<std::int64_t>() > kMaxLimit)
      fields.fail("\"limit\" must be a whole number from 1 to 100000.");
    query.limit = limit->get<std::int64_t>();
  }
  return query;
}

namespace {

// The key is assigned last, so it stays empty when a path or query fails to parse and throws.
void parse_target(const json& body, PolledTarget& out) {
  RequestFields target(body, {"document", "query"});
  // Equal answers mean that both or neither were given; exactly one makes them differ.
  if (target.has("document") == target.has("query"))
    target.fail("A target is exactly one of \"document\" and \"query\".");
  if (target.has("document")) {
    out.target.document = parse_document_path(target.text("document"));
    out.key = out.target.document->path;
  } else {
    out.target.query = parse_query(target.value("query"));
    out.key = listen::query_key(*out.target.query);
  }
}

// Null and absent both mean that the client names no earlier version; 0 is a valid version and is
// kept distinct from them.
std::optional<std::int64_t> parse_since(const RequestFields& f) {
  const auto* value = f.optional("since");
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_number_integer() || value->get<std::int64_t>() < 0)
    f.fail("\"since\" must be a version from an earlier answer.");
  return value->get<std::int64_t>();
}

}  // namespace

ListenPoll parse_listen(const json& body) {
  RequestFields f(body, {"target", "targets", "since", "waitMs"});
  ListenPoll poll;
  if (const auto* value = f.optional("waitMs")) {
    if (!value->is_number_integer() || value->get<std::int64_t>() < 0 ||
        value->get<std::int64_t>() > kMaxWaitMs)
      f.fail("\"waitMs\" must be a whole number from 0 to 55000.");
    poll.wait_ms = value->get<std::int64_t>();
  }
  if (f.has("target") == f.has("targets")) f.fail("A poll names either \"target\" or \"targets\".");
  if (f.has("target")) {
    // The single form has its "since" beside "target" at the top level, and its errors reach the
    // caller instead of being stored in the target.
    poll.single = true;
    auto& one = poll.targets.emplace_back();
    parse_target(f.value("target"), one);
    one.since = parse_since(f);
    return poll;
  }
  if (f.has("since")) f.fail("\"since\" goes with each of \"targets\".");
  const auto& targets = f.value("targets");
  if (!targets.is_array() || targets.empty() || targets.size() > kMaxPollTargets)
    f.fail("\"targets\" must be an array of 1 to 1000 targets.");
  for (const auto& entry : targets) {
    RequestFields t(entry, {"id", "target", "since"});
    auto& polled = poll.targets.emplace_back();
    polled.id = t.text("id");
    if (polled.id.empty() || polled.id.size() > kMaxTargetId)
      t.fail("A target's \"id\" must have 1 to 128 characters.");
    // The entry just added is the last one, and i + 1 < size leaves it out so that it does not
    // match itself. A full poll of 1000 targets makes 499,500 comparisons.
    for (std::size_t i = 0; i + 1 < poll.targets.size(); ++i)
      if (poll.targets[i].id == polled.id) t.fail("Two targets are named \"" + polled.id + "\".");
    // Read outside the try: a malformed "since", like a bad id, refuses the whole poll.
    polled.since = parse_since(t);
    // One target the service cannot follow is refused alone: the others go on.
    try {
      parse_target(t.value("target"), polled);
    } catch (const CloudError& error) {
      polled.error = error;
    }
  }
  return poll;
}

json commit_to_json(const CommitResult& result) {
  // Starts as an array so that a commit without paths answers [] and not null.
  json writes = json::array();
  for (const auto& path : result.paths) writes.push_back({{"path", path}});
  return {{"version", result.version},
          {"commitTime", result.commit_time.to_json()},
          {"writeResults", writes}};
}

}  // namespace glimmet::cloud::documents
