/*
 * Turns JSON field values into byte strings that sort in the order of the values, and checks and
 * applies the values that writes bring. order_key joins the leaf_key of each part, and plain byte
 * comparison of two keys then orders values across types. For writes, validate_field_path and
 * validate_value come first; resolve_sentinels, merge_into and update_field then put the value in
 * place, swapping field operations for the commit time or a removal. Throughout, an object shaped
 * like a timestamp counts as a single value when sorted or merged.
 */
#include "cloud/documents/value.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "cloud/errors.hpp"

namespace glimmet::cloud::documents {
namespace {

// Counted in bytes, so a name in a multi-byte script reaches it with fewer characters.
constexpr std::size_t kMaxFieldNameBytes = 1500;

// The first byte of every key, which makes type decide before content: any number sorts before any
// string. Indexes hold keys built with these numbers, so changing one would put stored keys at
// odds with new ones.
enum Rank : char {
  kNull = 0,
  kBoolean = 1,
  kNumber = 2,
  kTimestamp = 3,
  kString = 4,
  kArray = 8,
  kMap = 9,
};

// The highest byte goes first so that comparing bytes agrees with comparing numbers: 258 in 4
// bytes is 00 00 01 02.
void append_big_endian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Nested keys are escaped (0x00 -> 0x00 0xff) and ended by 0x00 0x01, so that
// a shorter array or map sorts before a longer one sharing its prefix.
void append_nested(std::string& out, const std::string& key) {
  for (char c : key) {
    out.push_back(c);
    if (c == '\0') out.push_back('\xff');
  }
  // The end mark 00 01 sorts below an escaped zero, 00 ff, so a key that ends here comes before
  // one that goes on with a zero byte.
  out.push_back('\0');
  out.push_back('\x01');
}

// Keeps empty parts, which lets validate_field_path reject them: "a..b" gives "a", "" and "b". The
// parts are views into path and must not outlive it.
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = path.find('.', start);
    parts.push_back(path.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// At least four characters are required so that the two underscore pairs cannot overlap: "___" is
// allowed, "____" is reserved.
bool is_reserved_name(std::string_view name) {
  return name.size() >= 4 && name.starts_with("__") && name.ends_with("__");
}

}  // namespace

// Rounds seconds down so that the nanoseconds are never negative: -1 becomes -1 second and
// 999'999'999 nanoseconds, where plain division would give 0 and -1.
Timestamp Timestamp::from_nanos(std::int64_t nanos) {
  auto seconds = nanos / 1'000'000'000;
  auto rest = nanos % 1'000'000'000;
  if (rest < 0) {
    rest += 1'000'000'000;
    --seconds;
  }
  return {seconds, static_cast<std::int32_t>(rest)};
}

// Goes by shape alone: exactly these two integer fields, with nanoseconds in range. A third field
// makes it an ordinary map.
bool is_timestamp(const json& value) {
  if (!value.is_object() || value.size() != 2) return false;
  const auto seconds = value.find("seconds");
  const auto nanos = value.find("nanoseconds");
  return seconds != value.end() && nanos != value.end() && seconds->is_number_integer() &&
         nanos->is_number_integer() && nanos->get<std::int64_t>() >= 0 &&
         nanos->get<std::int64_t>() < 1'000'000'000;
}

namespace {

// The key of a value that has no parts of its own to visit: scalars, time
// stamps, and containers nested beyond the limit (only documents stored
// before the limit was held can have those; they sort as empty ones).
std::string leaf_key(const json& value) {
  std::string key;
  switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
      key.push_back(kNull);
      break;
    case json::value_t::boolean:
      key.push_back(kBoolean);
      key.push_back(value.get<bool>() ? 1 : 0);
      break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: {
      key.push_back(kNumber);
      // Integers go through double as well, so 1 and 1.0 get the same key.
      double number = value.get<double>();
      if (number == 0) number = 0;  // -0 equals 0
      // Doubles of one sign order like their bits, but negatives run backwards and would follow
      // the positives. Setting the top bit of positives and inverting negatives mends both: 1.0
      // starts with bf f0, -1.0 with 40 0f and -2.0 with 3f ff.
      auto bits = std::bit_cast<std::uint64_t>(number);
      if (std::isnan(number))
        bits = 0;  // NaN sorts before every other number
      else
        bits = (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
      append_big_endian(key, bits, 8);
      break;
    }
    case json::value_t::string:
      // No end mark here: a string that stands alone needs none, and append_nested adds one inside
      // a container.
      key.push_back(kString);
      key += value.get_ref<const std::string&>();
      break;
    case json::value_t::array:
      key.push_back(kArray);
      break;
    case json::value_t::object:
      if (is_timestamp(value)) {
        key.push_back(kTimestamp);
        const auto seconds = value["seconds"].get<std::int64_t>();
        // Flipping the sign bit puts times before the epoch first: -1 becomes 7f ff ... and 0
        // becomes 80 00 ... . Nanoseconds stay below 1'000'000'000 and fit in 4 bytes.
        append_big_endian(key, static_cast<std::uint64_t>(seconds) ^ (std::uint64_t{1} << 63), 8);
        append_big_endian(key, value["nanoseconds"].get<std::uint64_t>(), 4);
      } else {
        key.push_back(kMap);
      }
      break;
    case json::value_t::binary:
      key.push_back(kString);
      break;
  }
  return key;
}

// True for empty arrays and maps too; order_key then finds no elements and returns the rank byte
// alone.
bool has_parts(const json& value) {
  return value.is_array() || (value.is_object() && !is_timestamp(value));
}

}  // namespace

// Arrays and maps are walked with a stack of their own: a stored value may be
// nested far deeper than a thread's stack would hold.
std::string order_key(const json& value) {
  if (!has_parts(value)) return leaf_key(value);
  // One open container: the element to visit next and the key built so far. node points into the
  // caller's value, so nothing is copied.
  struct Frame {
    const json* node;
    json::const_iterator next;
    std::string key;
  };
  std::vector<Frame> stack;
  // The key starts as the rank byte and grows by one ended piece per element: ["a"] gives 08 04 61
  // 00 01, a prefix of the key of ["a","b"], and so sorts first.
  stack.push_back({&value, value.cbegin(), leaf_key(value)});
  for (;;) {
    Frame& top = stack.back();
    if (top.next == top.node->cend()) {
      // The outermost key is returned as it is, without escapes or end mark, since nothing
      // encloses it.
      if (stack.size() == 1) return std::move(top.key);
      // Moved out before the pop, which destroys the frame that top refers to.
      std::string done = std::move(top.key);
      stack.pop_back();
      append_nested(stack.back().key, done);
      continue;
    }
    // Advanced before a child is pushed: the push may move the stack's frames and leave top
    // dangling, and the walk must resume behind the child.
    const auto element = top.next++;
    // A map entry adds its name and then its value: {"a":true} gives 09, then 61 00 01, then 01 01
    // 00 01.
    if (top.node->is_object()) append_nested(top.key, element.key());
    if (has_parts(*element) && stack.size() <= static_cast<std::size_t>(kMaxNestingDepth)) {
      stack.push_back({&*element, element->cbegin(), leaf_key(*element)});
    } else {
      append_nested(top.key, leaf_key(*element));
    }
  }
}

// Returns nullopt for text that is not JSON and for a missing field. A field that holds null does
// have a key, the single byte 00.
std::optional<std::string> order_key_of_field(std::string_view document_json,
                                              std::string_view field_path) {
  const auto data = json::parse(document_json, nullptr, false);
  if (data.is_discarded()) return std::nullopt;
  const auto* field = find_field(data, field_path);
  if (!field) return std::nullopt;
  return order_key(*field);
}

int validate_field_path(std::string_view field_path) {
  if (field_path.empty()) throw invalid_argument("Field paths must not be empty.");
  // Counted before the path is split: each segment is one level of nesting.
  const auto segments = std::count(field_path.begin(), field_path.end(), '.') + 1;
  if (segments > kMaxNestingDepth)
    throw invalid_argument("Field path (" + std::string(field_path.substr(0, 100)) +
                           (field_path.size() > 100 ? "..." : "") + ") is nested more than " +
                           std::to_string(kMaxNestingDepth) + " levels deep.");
  for (const auto part : split_path(field_path)) {
    if (part.empty())
      throw invalid_argument("Invalid field path (" + std::string(field_path) +
                             "). Paths must not be empty, begin with '.', end with '.', or "
                             "contain '..'");
    if (part.size() > kMaxFieldNameBytes || is_reserved_name(part))
      throw invalid_argument("Invalid field name \"" + std::string(part) + "\".");
  }
  // The number of names in the path, 3 for "a.b.c".
  return static_cast<int>(segments);
}

// Returns a pointer into data, valid only while data lives unchanged, or nullptr when a name is
// missing or a step on the way is not a map.
const json* find_field(const json& data, std::string_view field_path) {
  const json* node = &data;
  for (const auto part : split_path(field_path)) {
    if (!node->is_object()) return nullptr;
    const auto it = node->find(part);
    if (it == node->end()) return nullptr;
    node = &*it;
  }
  return node;
}

// A field operation is an object whose only field is "__op"; with a second field it is ordinary
// data. An operation not known here throws, so every function that asks can throw.
Sentinel sentinel_of(const json& value) {
  if (!value.is_object() || value.size() != 1) return Sentinel::none;
  const auto op = value.find("__op");
  if (op == value.end()) return Sentinel::none;
  if (*op == "serverTimestamp") return Sentinel::server_timestamp;
  if (*op == "delete") return Sentinel::delete_field;
  throw invalid_argument("Unknown field operation " + op->dump() + ".");
}

// Iterative, and the depth is checked before a level is looked into: the
// value came from a stranger.
void validate_value(const json& value, bool allow_delete, int depth) {
  struct Pending {
    const json* value;
    bool allow_delete;
    int depth;
  };
  // The walk starts at the caller's depth, so levels already used up by a field path can count
  // towards the limit.
  std::vector<Pending> pending{{&value, allow_delete, depth}};
  while (!pending.empty()) {
    // Copied, not referenced, because pop_back destroys the entry.
    const auto [node, may_delete, level] = pending.back();
    pending.pop_back();
    if (level > kMaxNestingDepth)
      throw invalid_argument("Property value is nested more than " +
                             std::to_string(kMaxNestingDepth) + " levels deep.");
    // Operations are leaves: continue skips the name checks below, and their "__op" field is never
    // looked into.
    switch (sentinel_of(*node)) {
      case Sentinel::server_timestamp:
        continue;
      case Sentinel::delete_field:
        if (!may_delete)
          throw invalid_argument(
              "deleteField() can only be used with update() and set() with {merge:true}.");
        continue;
      case Sentinel::none:
        break;
    }
    if (node->is_object()) {
      for (const auto& [name, element] : node->items()) {
        if (name.empty() || name.size() > kMaxFieldNameBytes || is_reserved_name(name))
          throw invalid_argument("Invalid field name \"" + name + "\".");
        pending.push_back({&element, may_delete, level + 1});
      }
    } else if (node->is_array()) {
      for (const auto& element : *node) {
        if (element.is_array()) throw invalid_argument("Nested arrays are not supported.");
        if (sentinel_of(element) != Sentinel::none)
          throw invalid_argument("Field operations cannot be used inside arrays.");
        // Deletion is switched off for everything below an array, while a map hands down what it
        // was given.
        pending.push_back({&element, false, level + 1});
      }
    } else if (node->is_binary()) {
      throw invalid_argument("Unsupported field value.");
    }
  }
}

// Returns a copy with the commit time in place of serverTimestamp and without the fields marked
// for deletion. It recurses, so the depth must have been checked by validate_value first.
json resolve_sentinels(const json& value, const Timestamp& commit_time) {
  if (sentinel_of(value) == Sentinel::server_timestamp) return commit_time.to_json();
  if (value.is_object()) {
    json copy = json::object();
    for (const auto& [name, element] : value.items()) {
      if (sentinel_of(element) == Sentinel::delete_field) continue;
      copy[name] = resolve_sentinels(element, commit_time);
    }
    return copy;
  }
  return value;
}

// Merges maps level by level and leaves fields the patch does not name: {a:{x:1,y:2}} with the
// patch {a:{x:3}} becomes {a:{x:3,y:2}}.
void merge_into(json& target, const json& patch, const Timestamp& commit_time) {
  if (!target.is_object()) target = json::object();
  for (const auto& [name, element] : patch.items()) {
    switch (sentinel_of(element)) {
      case Sentinel::delete_field:
        target.erase(name);
        continue;
      case Sentinel::server_timestamp:
        target[name] = commit_time.to_json();
        continue;
      case Sentinel::none:
        break;
    }
    // Recurse only when both sides are true maps. A timestamp is replaced whole, or its fields
    // would mix with those of the other side.
    if (element.is_object() && !is_timestamp(element) && target.contains(name) &&
        target[name].is_object() && !is_timestamp(target[name])) {
      merge_into(target[name], element, commit_time);
    } else {
      target[name] = resolve_sentinels(element, commit_time);
    }
  }
}

// Sets or removes one field by its path and keeps its siblings: "a.y" set to 2 in {a:{x:1}} gives
// {a:{x:1,y:2}}. Unlike merge_into, a map given as value replaces the old one entirely.
void update_field(json& target, std::string_view field_path, const json& value,
                  const Timestamp& commit_time) {
  const auto parts = split_path(field_path);
  json* node = &target;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string name(parts[i]);
    if (!node->is_object()) *node = json::object();
    // operator[] adds a missing name as null, which the next line turns into an empty map, as it
    // does any scalar, array or timestamp in the way.
    auto& child = (*node)[name];
    if (!child.is_object() || is_timestamp(child)) child = json::object();
    node = &child;
  }
  if (!node->is_object()) *node = json::object();
  const std::string last(parts.back());
  if (sentinel_of(value) == Sentinel::delete_field)
    node->erase(last);
  else
    (*node)[last] = resolve_sentinels(value, commit_time);
}

}  // namespace glimmet::cloud::documents
