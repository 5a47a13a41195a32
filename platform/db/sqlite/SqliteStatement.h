#pragma once

#include "db/Variant.h"

#include <QByteArray>

struct sqlite3;
struct sqlite3_stmt;

namespace db::sqlite {

/// One prepared statement, finalized when it goes out of scope. Every failure is raised as
/// EDatabaseError with the engine's own text.
class SqliteStatement {
 public:
  /// Prepares exactly one statement of UTF-8 text.
  SqliteStatement(sqlite3* db, const QByteArray& sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  sqlite3_stmt* Handle() const { return stmt_; }
  int ParameterCount() const;
  int ColumnCount() const;
  /// Binds parameter `index` (1-based). Date-times go as "YYYY-MM-DD HH:MM:SS[.zzz]" text, the
  /// form the reader expects of date-time columns.
  void Bind(int index, const Variant& value);
  /// Steps once; true while a row is there.
  bool Step();
  /// Steps to the end, passing over any rows.
  void Run();

  /// Raises the connection's last error as EDatabaseError, with the engine's extended result
  /// code as its native code.
  [[noreturn]] static void Fail(sqlite3* db);

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace db::sqlite
