#pragma once

#include "db/Driver.h"

struct sqlite3;

namespace db::sqlite {

/// The embedded engine's session: runs batches of the server's dialect (see TsqlBatch) on one
/// private SQLite connection, each statement committed on its own unless a transaction is
/// open.
class SqliteSession : public Driver {
 public:
  /// See db::OpenSqlite.
  explicit SqliteSession(const QString& path);
  ~SqliteSession() override;

  std::unique_ptr<RowSet> OpenRowSet(const QString& batch, const Params& params) override;
  int64_t Execute(const QString& statement, const Params& params) override;
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  QString QuoteIdentifier(const QString& name) const override;
  QString UpdateOneRowSql(const QString& table, const QString& assignments,
                          const QString& where) const override;
  QString DeleteOneRowSql(const QString& table, const QString& where) const override;
  QString EqualsSql(const QString& column, ColumnType type) const override;

 private:
  struct Outcome {
    std::unique_ptr<RowSet> rows;
    int64_t changes = 0;  ///< the count of the last INSERT, UPDATE or DELETE
  };
  /// Runs every statement of the batch; keeps the first set of rows when `wantRows`.
  Outcome Run(const QString& batch, const Params& params, bool wantRows);
  void Exec(const char* sql);

  sqlite3* db_ = nullptr;
};

}  // namespace db::sqlite
