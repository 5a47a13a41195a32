#pragma once

// Shared by the data set tests: a real SQLite file per test, written and read back with the
// sqlite3 C API directly, and the data components of the audit window (support/AuditComponents.h).

#include "db/ADOConnection.h"
#include "db/ADOQuery.h"
#include "db/DataSet.h"
#include "db/Errors.h"
#include "db/Field.h"
#include "support/AuditComponents.h"
#include "support/ErrorOf.h"
#include "support/LookupStatements.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {

/// A SQLite database file in a fresh temporary folder.
class TestDb {
 public:
  TestDb() : path_(dir_.filePath(QStringLiteral("j4ptest.db"))) {
    sqlite3* db = Connect();
    sqlite3_close(db);
  }

  const QString& Path() const { return path_; }
  QString Folder() const { return dir_.path(); }
  /// An init string that names the file, as a data link file would hold it.
  QString ConnectionString() const {
    return QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(path_);
  }

  /// Runs statements on a connection of its own, as a second user would.
  void Exec(const std::string& sql) const {
    sqlite3* db = Connect();
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(message + " in: " + sql);
  }

  /// Every row of a query, each cell as text or nullopt for NULL.
  using Row = std::vector<std::optional<std::string>>;
  std::vector<Row> Rows(const std::string& sql) const {
    sqlite3* db = Connect();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      const std::string message = sqlite3_errmsg(db);
      sqlite3_close(db);
      throw std::runtime_error(message + " in: " + sql);
    }
    std::vector<Row> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        row.push_back(text != nullptr ? std::optional<std::string>(text) : std::nullopt);
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
  }

  long long Count(const std::string& sql) const {
    const auto rows = Rows(sql);
    return rows.empty() || !rows[0][0] ? -1 : std::stoll(*rows[0][0]);
  }

 private:
  sqlite3* Connect() const {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path_.toStdString());
    return db;
  }

  QTemporaryDir dir_;
  QString path_;
};

inline const char* kAuditTable =
    "CREATE TABLE J4Protocol (EvDate datetime, Login varchar(32), Oper int, ProjID int, "
    "SmObjID int, SmType int, LogText varchar(1024));";

inline std::string Str(const QString& s) {
  return s.toStdString();
}

}  // namespace support
