#pragma once

#include "db/RowSet.h"
#include "db/Variant.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace db {

/// One open database session. Two implementations: the embedded engine (SQLite, speaking the
/// subset of the server's dialect the program sends) and ODBC (a real server).
/// Every failure is raised as EDatabaseError with the engine's or the driver's own text and,
/// where they give them, its SQLSTATE and native code; no message ever shows a password.
class Driver {
 public:
  virtual ~Driver() = default;

  /// Runs a batch of statements with positional '?' parameters (spread over the batch's
  /// statements in order) and returns the first set of rows it yields, read in full. Results
  /// before it that are no set of rows (row counts) are passed over; the statements after it
  /// still run and their results are passed over too, but a failure among them is raised. A
  /// batch that yields no set of rows raises ENoResultSet
  /// "CommandText does not return a result set". What ran before a failing statement stays.
  virtual std::unique_ptr<RowSet> OpenRowSet(const QString& batch, const Params& params) = 0;

  /// Runs a statement with positional '?' parameters and returns the number of rows it
  /// touched. Given a batch, the count is that of its last INSERT, UPDATE or DELETE (0 when
  /// it holds none), never a sum: write-back sends one statement and must see exactly its
  /// count, and a server may report the counts of the triggers a statement fires as results
  /// of their own before the statement's.
  virtual int64_t Execute(const QString& statement, const Params& params) = 0;

  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;

  /// An identifier quoted for this driver's dialect.
  virtual QString QuoteIdentifier(const QString& name) const = 0;

  /// An UPDATE of at most one row of `table` that matches `where` (a condition that may hold
  /// '?' markers); `assignments` is the SET list. Used where identical rows must be told apart.
  virtual QString UpdateOneRowSql(const QString& table, const QString& assignments,
                                  const QString& where) const = 0;
  /// A DELETE of at most one row of `table` that matches `where`.
  virtual QString DeleteOneRowSql(const QString& table, const QString& where) const = 0;

  /// The condition that `column` (quoted) equals one '?' parameter holding a value of `type`
  /// as this driver reads it back.
  virtual QString EqualsSql(const QString& column, ColumnType type) const {
    (void)type;
    return column + QStringLiteral(" = ?");
  }
};

}  // namespace db
