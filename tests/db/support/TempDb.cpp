/*
 * Creates and changes SQLite files for the tests, each call over a connection opened and closed
 * within it. MakeDb and ExecOn both go through Run, which turns an SQLite failure into an
 * exception.
 */
#include "TempDb.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <stdexcept>
#include <string>

namespace support {

namespace {

void Run(const QString& path, const char* sql, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
  char* error = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  // Copied before the free and the close, which end the life of both buffers; when the open fails,
  // `error` is still null and the connection's message serves.
  std::string message = error ? error : sqlite3_errmsg(db);
  sqlite3_free(error);
  sqlite3_close_v2(db);
  if (rc != SQLITE_OK) throw std::runtime_error(path.toStdString() + ": " + message);
}

}  // namespace

TempDir::TempDir() {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary directory");
}

QString TempDir::Path(const QString& name) const {
  return dir_.filePath(name);
}

void MakeDb(const QString& path, const char* sql) {
  if (QFileInfo::exists(path)) throw std::runtime_error(path.toStdString() + " exists already");
  Run(path, sql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

// Without SQLITE_OPEN_CREATE a missing file makes this throw instead of leaving a new, empty
// database.
void ExecOn(const QString& path, const char* sql) {
  Run(path, sql, SQLITE_OPEN_READWRITE);
}

}  // namespace support
