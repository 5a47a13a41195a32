#include "db/sqlite/SqliteSession.h"

#include "db/DbMessages.h"
#include "db/Errors.h"
#include "db/sql/OneRowSql.h"
#include "db/sqlite/SqliteFunctions.h"
#include "db/sqlite/SqliteRowReader.h"
#include "db/sqlite/SqliteStatement.h"
#include "db/sqlite/TsqlBatch.h"

#include <sqlite3.h>

#include <QFileInfo>

namespace db::sqlite {

namespace {

// Long enough to ride out another writer's commit, short enough not to look hung.
constexpr int kBusyTimeoutMs = 2000;

// Helper threads of the sorter behind an Order By (PRAGMA threads): they sort and write the
// sorter's runs and merge them while the main thread goes on reading. Measured on a sort of a
// million audit rows, 4 took the time to about 0.75 of the single-threaded sort, 8 gave no
// more, 2 and 3 less. Kept in temporary files as by default: holding the sort in memory
// (temp_store=MEMORY) runs it in one thread, twice as long and with the whole sort in memory;
// a larger page cache (cache_size, which also sizes the sorter's runs) and mmap_size were slower
// or no faster, and held more memory.
constexpr int kSorterThreads = 4;

}  // namespace

SqliteSession::SqliteSession(const QString& path) {
  const QFileInfo file(path);
  if (!file.exists())
    throw EDatabaseError(QStringLiteral("Database file '%1' does not exist").arg(path));
  if (!file.isFile())
    throw EDatabaseError(QStringLiteral("Database file '%1' is not a file").arg(path));
  // A file marked read-only opens read-only, also for a user the marks do not bind.
  const bool readOnly = !(file.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup |
                                                QFileDevice::WriteOther));
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
  try {
    if (rc != SQLITE_OK) SqliteStatement::Fail(db_);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_limit(db_, SQLITE_LIMIT_WORKER_THREADS, kSorterThreads);
    // "name" is always a name, as on the server; never a text literal in disguise.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Opening reads nothing; reading the schema once tells a database from any other file.
    SqliteStatement(db_, "SELECT count(*) FROM sqlite_master").Run();
    RegisterFunctions(db_);
  } catch (const EDatabaseError& e) {
    sqlite3_close_v2(db_);
    throw EDatabaseError(
        QStringLiteral("Cannot open database file '%1': %2").arg(path, e.Message()), e.SqlState(),
        e.NativeCode());
  }
}

SqliteSession::~SqliteSession() {
  sqlite3_close_v2(db_);
}

SqliteSession::Outcome SqliteSession::Run(const QString& batch, const Params& params,
                                          bool wantRows) {
  const std::vector<BatchStatement> statements = ParseBatch(batch);
  const size_t markers = MarkerCount(statements);
  if (markers != params.size())
    throw EDatabaseError(QStringLiteral("The command holds %1 parameter markers, %2 values given")
                             .arg(markers)
                             .arg(params.size()));

  Outcome outcome;
  size_t next = 0;  // the parameters go to the markers in the order they stand in the batch
  const auto prepare = [&](const SqlText& sql) {
    auto statement = std::make_unique<SqliteStatement>(db_, sql.sql);
    if (statement->ParameterCount() != sql.parameters)
      throw EDatabaseError(QStringLiteral("Only '?' parameter markers are supported: %1")
                               .arg(QString::fromUtf8(sql.sql)));
    for (int i = 1; i <= sql.parameters; ++i) statement->Bind(i, params[next++]);
    return statement;
  };

  for (const BatchStatement& s : statements) {
    bool holds = true;
    for (const SqlText& condition : s.conditions) {
      if (!holds) {
        next += static_cast<size_t>(condition.parameters);
        continue;
      }
      auto test = prepare(condition);
      holds = test->Step() && sqlite3_column_int(test->Handle(), 0) != 0;
    }
    if (!holds) {
      next += static_cast<size_t>(s.body.parameters);
      continue;
    }
    auto statement = prepare(s.body);
    if (wantRows && !outcome.rows && statement->ColumnCount() > 0)
      outcome.rows = ReadRowSet(db_, statement->Handle());
    else
      statement->Run();  // later results are passed over, as the server's client does
    // The engine's own count of the statement, not of the triggers it fired.
    if (s.countsRows) outcome.changes = sqlite3_changes64(db_);
  }
  return outcome;
}

std::unique_ptr<RowSet> SqliteSession::OpenRowSet(const QString& batch, const Params& params) {
  Outcome outcome = Run(batch, params, true);
  if (!outcome.rows) throw ENoResultSet(QString::fromLatin1(msg::kNoResultSet));
  return std::move(outcome.rows);
}

int64_t SqliteSession::Execute(const QString& statement, const Params& params) {
  return Run(statement, params, false).changes;
}

void SqliteSession::Exec(const char* sql) {
  SqliteStatement(db_, sql).Run();
}

void SqliteSession::BeginTransaction() {
  Exec("BEGIN");
}
void SqliteSession::Commit() {
  Exec("COMMIT");
}
void SqliteSession::Rollback() {
  Exec("ROLLBACK");
}

QString SqliteSession::QuoteIdentifier(const QString& name) const {
  QString quoted = name;
  quoted.replace(u'"', QLatin1String("\"\""));
  return u'"' + quoted + u'"';
}

QString SqliteSession::UpdateOneRowSql(const QString& table, const QString& assignments,
                                       const QString& where) const {
  return sql::SqliteUpdateOneRow(table, assignments, where);
}

QString SqliteSession::DeleteOneRowSql(const QString& table, const QString& where) const {
  return sql::SqliteDeleteOneRow(table, where);
}

QString SqliteSession::EqualsSql(const QString& column, ColumnType type) const {
  // The engine keeps a date-time as whatever text wrote it ("...15", "...15.000", "...T..."),
  // and the parameter carries our own form: compare the instants, not the texts.
  if (type == ColumnType::DateTime)
    return QStringLiteral("julianday(%1) = julianday(?)").arg(column);
  return Driver::EqualsSql(column, type);
}

}  // namespace db::sqlite
