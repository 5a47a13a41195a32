/*
 * Carries one SQL text through SQLite's prepare, bind, step and finalize calls. The constructor
 * compiles the text, Bind fills its markers, and Step or Run executes it; binding has to come
 * before the first step, since SQLite refuses it on a statement in mid-run. Engine errors from
 * preparing, binding and stepping all go through Fail.
 */
#include "db/sqlite/SqliteStatement.h"

#include "db/Errors.h"

#include <sqlite3.h>

namespace db::sqlite {

// Reads the error state off the connection, so it must run right after the failing call, before
// another call on db replaces the code and text.
void SqliteStatement::Fail(sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  // The engine calls a file taken away under the session a read-only database, which sends
  // the user looking for permissions instead of for the file.
  if (code == SQLITE_READONLY_DBMOVED) {
    const char* file = sqlite3_db_filename(db, "main");
    throw EDatabaseError(
        QStringLiteral("The database file '%1' is no longer there: it was moved or deleted while "
                       "open")
            .arg(QString::fromUtf8(file != nullptr ? file : "")),
        QString(), code);
  }
  throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), QString(), code);
}

SqliteStatement::SqliteStatement(sqlite3* db, const QByteArray& sql) : db_(db) {
  const char* tail = nullptr;
  // On an error SQLite leaves stmt_ null, so nothing leaks although the destructor does not run
  // when the constructor throws.
  if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt_, &tail) !=
      SQLITE_OK)
    Fail(db);
  if (stmt_ == nullptr)  // only blanks or comments
    throw EDatabaseError(QStringLiteral("Empty statement"));
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(stmt_);
}

int SqliteStatement::ParameterCount() const {
  return sqlite3_bind_parameter_count(stmt_);
}

int SqliteStatement::ColumnCount() const {
  return sqlite3_column_count(stmt_);
}

void SqliteStatement::Bind(int index, const Variant& value) {
  int rc;
  if (value.IsNull()) {
    rc = sqlite3_bind_null(stmt_, index);
  } else if (value.IsInt()) {
    rc = sqlite3_bind_int64(stmt_, index, value.Int());
  } else if (value.IsFloat()) {
    rc = sqlite3_bind_double(stmt_, index, value.Float());
  } else {
    const QByteArray text =
        (value.IsDateTime() ? value.Date().ToIsoText() : value.String()).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning; text is gone by the time the
    // statement steps.
    rc = sqlite3_bind_text64(stmt_, index, text.constData(),
                             static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) Fail(db_);
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(db_);
}

void SqliteStatement::Run() {
  while (Step()) {
  }
}

}  // namespace db::sqlite
