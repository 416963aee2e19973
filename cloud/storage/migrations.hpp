#pragma once
// The database's versions: each migration is applied once, in order, in a
// transaction of its own, and recorded in schema_migrations, so a database
// made by an earlier release is brought up to date at start.

#include <span>
#include <string_view>

namespace glimmet::cloud::storage {

struct Migration {
  int version;
  std::string_view sql;  // statements without parameters
};

std::span<const Migration> sqlite_migrations();
std::span<const Migration> postgres_migrations();

}  // namespace glimmet::cloud::storage
