/*
 * Creates the SQLite session and hands it over as a Driver.
 */
#include "db/sqlite/SqliteDriver.h"

#include "db/sqlite/SqliteSession.h"

namespace db {

std::unique_ptr<Driver> OpenSqlite(const QString& path) {
  return std::make_unique<sqlite::SqliteSession>(path);
}

}  // namespace db
