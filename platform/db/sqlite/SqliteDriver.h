#pragma once

#include "db/Driver.h"

#include <QString>
#include <memory>

namespace db {

/// Opens an existing SQLite database file as a private session: its `#name` temporary tables
/// are seen by this session alone. The file is never created: a missing file, or one that is
/// no SQLite database, is an EDatabaseError naming it. A file without write permission opens
/// read-only. A file locked by another writer gives "database is locked" after a short wait.
std::unique_ptr<Driver> OpenSqlite(const QString& path);

}  // namespace db
