// Builds the library template from the schema file: make_template <schema.sql> <output>.
// The schema file is the base version of the library; every later step is applied on top and
// the template carries the program's library version. The file is written beside its final
// name and renamed into place, so a failed build never leaves half a template.

#include "platform/db/LibrarySchema.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s schema.sql output.mdb\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream schema;
  schema << in.rdbuf();

  const std::string output = argv[2];
  const std::string temp = output + ".tmp";
  std::remove(temp.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot create %s\n", temp.c_str());
    return 1;
  }
  char* error = nullptr;
  std::string script = "BEGIN;\n" + schema.str() + "\n";
  for (const db::SchemaStep& step : db::kLibrarySteps) script += std::string(step.sql) + "\n";
  script += "PRAGMA user_version = " + std::to_string(db::kLibraryVersion) + ";\nCOMMIT;\n";
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error ? error : "failed");
    sqlite3_free(error);
    sqlite3_close(db);
    std::remove(temp.c_str());
    return 1;
  }
  sqlite3_close(db);
  if (std::rename(temp.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", output.c_str());
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
