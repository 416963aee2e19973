#pragma once
// A durable PostgreSQL cluster of a benchmark run's own
// (tests/support/postgres-cluster), one schema per configuration measured.
#include <cstdlib>
#include <list>
#include <stdexcept>
#include <string>

#include "cloud/tests/test_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace glimmet::bench {

class Cluster {
 public:
  Cluster() { script("start", " durable"); }
  ~Cluster() { script("stop", ""); }
  // A schema of its own for one configuration.
  std::string database() {
    ::setenv("CLOUD_TEST_POSTGRES", folder_.path().c_str(), 1);
    schemas_.emplace_back("glimmet-bench-schema");
    return cloud::testing::database_url_for(schemas_.back().path());
  }

 private:
  void script(const char* command, const char* extra) const {
    const auto line = std::string(GLIMMET_SOURCE_DIR) + "/tests/support/postgres-cluster " +
                      command + " '" + folder_.path().string() + "'" + extra;
    if (std::system(line.c_str()) != 0) throw std::runtime_error("postgres-cluster failed");
  }
  glimmet::testing::TempFolder folder_{"glimmet-bench-cluster"};
  std::list<glimmet::testing::TempFolder> schemas_;
};

}  // namespace glimmet::bench
