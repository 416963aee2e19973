/*
 * Decides whether a caller may perform a document operation or run a query. allows and
 * allows_query walk kRules from the top, and the first row whose pattern fits the path settles the
 * answer through its check for that operation; a path that fits no row is refused. The checks see
 * the request only through Input, which carries the caller, the path's bound names, the documents
 * or query at hand, and a lookup for a parent chat. A query has no single document, so it is
 * matched with a placeholder id that the ownership checks refuse.
 */
#include "cloud/rules/rules.hpp"

#include <array>
#include <map>
#include <string_view>

namespace glimmet::cloud::rules {
namespace {

// Placeholder id when a query is checked as "some document of the collection".
constexpr std::string_view kAnyDocument = "\x01any";

using Bindings = std::map<std::string, std::string, std::less<>>;

// Lives for one check only: apart from the pointers, its members are references to the caller's
// objects and to the bindings of the matched rule.
struct Input {
  const OptionalCaller& caller;
  const Bindings& bound;
  const StoredDocument* existing;
  const json* incoming;
  const QueryShape* query;  // set when a query is checked
  const Lookup& lookup;

  bool signed_in() const { return caller.has_value(); }
  // The placeholder is refused explicitly, so listing the "users" collection itself, where {uid}
  // binds to it, fails, while listing "users/u1/notes" as u1 passes.
  bool is(std::string_view uid) const {
    return caller && uid != kAnyDocument && caller->uid == uid;
  }
  bool admin() const { return caller && caller->admin; }
  // `name` must be bound by the pattern of the rule that runs the check, as the result of find is
  // dereferenced without a test.
  std::string var(std::string_view name) const { return bound.find(name)->second; }
  bool created_it() const {
    return caller && existing && existing->creator && *existing->creator == caller->uid;
  }
  // Gives nullopt for a missing field or one that is not a string. Comparing that with a uid is
  // false, so callers need no separate test.
  static std::optional<std::string> text(const json* data, std::string_view field) {
    if (!data || !data->is_object()) return std::nullopt;
    const auto it = data->find(field);
    if (it == data->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  }
  // The query compares `field` with the caller's uid.
  bool query_pins(std::string_view field) const {
    // Any one equality on the field with the caller's uid is enough, because equalities narrow the
    // result together.
    if (!query || !caller) return false;
    for (const auto& [name, value] : query->equalities)
      if (name == field && value.is_string() && value.get<std::string>() == caller->uid)
        return true;
    return false;
  }
  // The chat above a message belongs to the caller.
  bool owns_chat(const std::string& chat_id) const {
    // The placeholder is turned away before the lookup, since it names no stored chat.
    if (!caller || chat_id == kAnyDocument) return false;
    const auto* chat = lookup("chats/" + chat_id);
    return chat && text(&chat->data, "userId") == caller->uid;
  }
};

using Check = bool (*)(const Input&);

bool never(const Input&) { return false; }
bool anyone(const Input&) { return true; }
bool signed_in(const Input& in) { return in.signed_in(); }
bool admin_only(const Input& in) { return in.admin(); }

bool own_user_tree(const Input& in) { return in.is(in.var("uid")); }

bool read_chat(const Input& in) {
  return in.caller && in.existing && Input::text(&in.existing->data, "userId") == in.caller->uid;
}
bool create_chat(const Input& in) {
  return in.caller && Input::text(in.incoming, "userId") == in.caller->uid;
}
// Both the stored and the new userId must be the caller's, so an owner cannot hand a chat to
// another account.
bool update_chat(const Input& in) { return read_chat(in) && create_chat(in); }
bool list_chats(const Input& in) { return in.query_pins("userId"); }
bool own_chat_tree(const Input& in) { return in.owns_chat(in.var("chat")); }

bool read_feedback(const Input& in) { return in.admin() || in.created_it(); }
// The creator may add or change the reason of a vote, nothing else.
bool update_feedback(const Input& in) {
  if (!in.created_it() || !in.existing || !in.incoming || !in.incoming->is_object()) return false;
  auto before = in.existing->data;
  auto after = *in.incoming;
  // Dropping "reason" from both copies leaves the rest to compare: stored {"vote":1} and incoming
  // {"vote":1,"reason":"x"} pass, while a change to "vote":2 is refused.
  before.erase("reason");
  after.erase("reason");
  return before == after;
}

bool creator_only(const Input& in) { return in.created_it(); }

struct Rule {
  std::string_view pattern;  // "{name}" binds one segment, "**" any rest
  Check read, list, create, update, remove;
};

// clang-format off
constexpr std::array kRules = {
  //   pattern                     read           list           create         update           delete
  Rule{"users/{uid}/**",           own_user_tree, own_user_tree, own_user_tree, own_user_tree,   own_user_tree},
  Rule{"chats/{chat}",             read_chat,     list_chats,    create_chat,   update_chat,     read_chat},
  Rule{"chats/{chat}/**",          own_chat_tree, own_chat_tree, own_chat_tree, own_chat_tree,   own_chat_tree},
  Rule{"feedback/{id}",            read_feedback, signed_in,     signed_in,     update_feedback, never},
  Rule{"publicShares/{id}",        anyone,        never,         signed_in,     creator_only,    creator_only},
  Rule{"publicProfiles/{slug}",    anyone,        never,         never,         never,           never},
  // Mobile shells send their identity token to this address: only
  // administrators may point it elsewhere.
  Rule{"system_config/api_base",   anyone,        never,         admin_only,    admin_only,      never},
  Rule{"test/connection",          anyone,        never,         never,         never,           never},
};
// clang-format on

std::optional<Bindings> match(std::string_view pattern, const std::vector<std::string>& segments) {
  Bindings bound;
  std::size_t index = 0;
  while (!pattern.empty()) {
    const auto slash = pattern.find('/');
    const auto part = pattern.substr(0, slash);
    pattern = slash == std::string_view::npos ? std::string_view{} : pattern.substr(slash + 1);
    if (part == "**") return bound;
    if (index >= segments.size()) return std::nullopt;
    if (part.front() == '{')
      bound.emplace(std::string(part.substr(1, part.size() - 2)), segments[index]);
    else if (part != segments[index])
      return std::nullopt;
    ++index;
  }
  // Without "**" the lengths must agree, so "chats/{chat}" does not fit chats/c1/messages.
  if (index != segments.size()) return std::nullopt;
  return bound;
}

}  // namespace

bool allows(Operation operation, const OptionalCaller& caller,
            const std::vector<std::string>& segments, const StoredDocument* existing,
            const json* incoming, const Lookup& lookup) {
  for (const auto& rule : kRules) {
    const auto bound = match(rule.pattern, segments);
    if (!bound) continue;
    // The bindings must outlive `in`, which refers to them.
    const Input in{caller, *bound, existing, incoming, nullptr, lookup};
    switch (operation) {
      // A missing document is checked like the hosted rules check it: with
      // no stored data, so rules that look at that data refuse.
      case Operation::read:
        return rule.read(in);
      case Operation::create:
        return rule.create(in);
      case Operation::update:
        return rule.update(in);
      case Operation::remove:
        return rule.remove(in);
    }
  }
  return false;
}

std::optional<QueryGrant> allows_query(const OptionalCaller& caller,
                                       const std::vector<std::string>& collection,
                                       const QueryShape& query, const Lookup& lookup) {
  auto segments = collection;
  // Makes the collection path as long as a document path, so that document patterns fit it:
  // "chats" becomes two segments and matches "chats/{chat}".
  segments.emplace_back(kAnyDocument);
  for (const auto& rule : kRules) {
    const auto bound = match(rule.pattern, segments);
    if (!bound) continue;
    const Input in{caller, *bound, nullptr, nullptr, &query, lookup};
    if (!rule.list(in)) return std::nullopt;
    // The narrowing below dereferences `caller`. That holds because the feedback row's list check
    // is signed_in; loosening that check would break it. The row is recognised by its read check,
    // so another row using read_feedback would be narrowed too.
    QueryGrant grant;
    // Feedback: administrators see every record, everyone else their own.
    if (rule.read == read_feedback && !in.admin()) grant.only_creator = caller->uid;
    return grant;
  }
  return std::nullopt;
}

}  // namespace glimmet::cloud::rules
