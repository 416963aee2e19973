#pragma once
#include "cloud/storage/sqlite.hpp"

namespace glimmet::cloud::storage {

// Creates the tables and indexes that are missing; safe on every start.
void apply_schema(Connection& writer);

}  // namespace glimmet::cloud::storage
