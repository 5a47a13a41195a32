#include "db/odbc/OdbcDriver.h"

#include "db/odbc/OdbcColumns.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/OdbcFetch.h"
#include "db/odbc/OdbcHandle.h"
#include "db/odbc/OdbcParams.h"
#include "db/odbc/PlainSelect.h"

#include "db/DbMessages.h"
#include "db/Errors.h"
#include "db/sql/OneRowSql.h"

#include <QHash>

namespace db {

namespace odbc {

namespace {

/// The SQL the server speaks where it matters here: quoting and one-row writes.
enum class Dialect { SqlServer, Sqlite, Other };

class OdbcDriver final : public Driver {
 public:
  OdbcDriver(const QString& connectionString, int loginTimeout, int commandTimeout);
  ~OdbcDriver() override;

  std::unique_ptr<RowSet> OpenRowSet(const QString& batch, const Params& params) override;
  int64_t Execute(const QString& statement, const Params& params) override;
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  QString QuoteIdentifier(const QString& name) const override;
  QString UpdateOneRowSql(const QString& table, const QString& assignments,
                          const QString& where) const override;
  QString DeleteOneRowSql(const QString& table, const QString& where) const override;

 private:
  Handle NewStatement() const;
  /// Binds `params` and runs `sql`; SQL_NO_DATA (nothing touched) is no failure.
  SQLRETURN Run(const Handle& stmt, BoundParams& bound, const QString& sql,
                const Params& params) const;
  QString InfoText(SQLUSMALLINT type) const;
  /// The table's primary key columns in lower case, asked once per table. Asked while
  /// another result is pending, a driver may refuse: then the keys are unknown (empty) and
  /// asked again next time.
  QStringList PrimaryKeys(const QString& table);
  void EndTransaction(SQLSMALLINT completion);

  Secrets secrets_;
  Handle env_;
  Handle dbc_;  // after env_, so that it is freed first
  bool connected_ = false;
  bool inTransaction_ = false;
  Dialect dialect_ = Dialect::Other;
  QString quote_ = QStringLiteral("\"");
  int commandTimeout_ = 0;
  QHash<QString, QStringList> keys_;
};

SQLPOINTER IntAttr(SQLULEN value) {
  return reinterpret_cast<SQLPOINTER>(value);
}

// A table name as the driver reports it may carry its catalog and schema.
bool SameTable(const QString& reported, const QString& table) {
  if (reported.isEmpty()) return true;
  const QString last = reported.mid(reported.lastIndexOf(u'.') + 1);
  return last.compare(table, Qt::CaseInsensitive) == 0;
}

// SQL Server names base tables only in browse mode: a plain single-table select says it.
void ApplyPlainSelect(std::vector<ResultColumn>& columns, const PlainSelect& plain) {
  if (!plain.star && plain.columns.size() != columns.size()) return;
  for (size_t i = 0; i < columns.size(); ++i) {
    ColumnInfo& c = columns[i].info;
    if (!SameTable(c.baseTable, plain.table)) continue;
    QString column = c.name;
    if (!plain.star) {
      if (plain.columns[i].isEmpty() || plain.names[i].compare(c.name, Qt::CaseInsensitive) != 0)
        continue;
      column = plain.columns[i];
    }
    c.baseTable = plain.table;
    if (c.baseColumn.isEmpty()) c.baseColumn = column;
  }
}

OdbcDriver::OdbcDriver(const QString& connectionString, int loginTimeout, int commandTimeout)
    : commandTimeout_(commandTimeout) {
  for (const OdbcPair& p : SplitOdbcConnectionString(connectionString)) {
    if (p.key != QLatin1String("pwd") && p.key != QLatin1String("password")) continue;
    secrets_.Add(p.value);
    secrets_.Add(p.raw);
    // FreeTDS reads a braced value without undoubling its braces.
    if (p.raw.startsWith(u'{') && p.raw.endsWith(u'}'))
      secrets_.Add(p.raw.mid(1, p.raw.size() - 2));
  }
  env_ = Handle(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  Check(SQLSetEnvAttr(env_.Get(), SQL_ATTR_ODBC_VERSION, IntAttr(SQL_OV_ODBC3), 0), env_,
        "SQLSetEnvAttr", secrets_);
  dbc_ = Handle(SQL_HANDLE_DBC, env_.Get());
  // A driver without a login time-out of its own still connects, only without the limit.
  SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                     IntAttr(static_cast<SQLULEN>(std::max(loginTimeout, 0))), 0);
  const SQLRETURN rc = SQLDriverConnectW(dbc_.Get(), nullptr, W(connectionString), SQL_NTS, nullptr,
                                         0, nullptr, SQL_DRIVER_NOPROMPT);
  Check(rc, dbc_, "SQLDriverConnectW", secrets_);
  connected_ = true;

  const QString dbms = InfoText(SQL_DBMS_NAME);
  if (dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
    dialect_ = Dialect::SqlServer;
  else if (dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
    dialect_ = Dialect::Sqlite;
  const QString quote = InfoText(SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
  if (!quote.isEmpty()) quote_ = quote;
}

OdbcDriver::~OdbcDriver() {
  if (!connected_) return;
  // Nothing half-done outlives the session.
  if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_.Get(), SQL_ROLLBACK);
  SQLDisconnect(dbc_.Get());
}

Handle OdbcDriver::NewStatement() const {
  Handle stmt(SQL_HANDLE_STMT, dbc_.Get());
  // A driver that cannot limit a statement's time runs it without the limit.
  if (commandTimeout_ > 0)
    SQLSetStmtAttrW(stmt.Get(), SQL_ATTR_QUERY_TIMEOUT,
                    IntAttr(static_cast<SQLULEN>(commandTimeout_)), 0);
  return stmt;
}

SQLRETURN OdbcDriver::Run(const Handle& stmt, BoundParams& bound, const QString& sql,
                          const Params& params) const {
  bound.Bind(stmt.Get(), params, secrets_);
  const SQLRETURN rc = SQLExecDirectW(stmt.Get(), W(sql), SQL_NTS);
  Check(rc, stmt, "SQLExecDirectW", secrets_);
  return rc;
}

QString OdbcDriver::InfoText(SQLUSMALLINT type) const {
  SQLWCHAR buffer[256] = {};
  SQLSMALLINT bytes = 0;
  if (!SQL_SUCCEEDED(SQLGetInfoW(dbc_.Get(), type, buffer, sizeof(buffer), &bytes)))
    return QString();
  return FromW(buffer,
               std::min<qsizetype>(bytes / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)), 255));
}

QStringList OdbcDriver::PrimaryKeys(const QString& table) {
  const QString cacheKey = table.toLower();
  const auto cached = keys_.constFind(cacheKey);
  if (cached != keys_.cend()) return *cached;
  QStringList keys;
  try {
    Handle stmt = NewStatement();
    QString name = table;
    if (!SQL_SUCCEEDED(SQLPrimaryKeysW(stmt.Get(), nullptr, 0, nullptr, 0, W(name), SQL_NTS)))
      return keys;
    while (SQL_SUCCEEDED(SQLFetch(stmt.Get()))) {
      SQLWCHAR column[256] = {};
      SQLLEN bytes = 0;
      // Column 4 of the result is COLUMN_NAME.
      if (SQL_SUCCEEDED(SQLGetData(stmt.Get(), 4, SQL_C_WCHAR, column, sizeof(column), &bytes)) &&
          bytes > 0)
        keys << FromW(column, std::min<SQLLEN>(bytes / 2, 255)).toLower();
    }
  } catch (const EDatabaseError&) {
    return QStringList();  // no statement to ask with: the keys stay unknown
  }
  keys_.insert(cacheKey, keys);
  return keys;
}

std::unique_ptr<RowSet> OdbcDriver::OpenRowSet(const QString& batch, const Params& params) {
  const std::optional<PlainSelect> plain = ParsePlainSelect(batch);
  // Asked before the statement runs: most servers take no second command while a result is
  // being read.
  if (plain) PrimaryKeys(plain->table);

  Handle stmt = NewStatement();
  BoundParams bound;
  Run(stmt, bound, batch, params);
  SQLSMALLINT count = 0;
  for (;;) {
    Check(SQLNumResultCols(stmt.Get(), &count), stmt, "SQLNumResultCols", secrets_);
    if (count > 0) break;
    // A row count (or nothing) before the first set of rows is passed over.
    const SQLRETURN rc = SQLMoreResults(stmt.Get());
    if (rc == SQL_NO_DATA) throw ENoResultSet(QString::fromLatin1(msg::kNoResultSet));
    Check(rc, stmt, "SQLMoreResults", secrets_);
  }

  std::vector<ResultColumn> columns = DescribeResult(stmt.Get(), count, secrets_);
  if (plain) ApplyPlainSelect(columns, *plain);
  for (ResultColumn& c : columns) {
    ColumnInfo& info = c.info;
    if (info.baseColumn.isEmpty()) {
      info.readOnly = true;  // an expression: nothing to write it back to
      continue;
    }
    info.isKey = PrimaryKeys(info.baseTable).contains(info.baseColumn.toLower());
  }

  std::unique_ptr<RowSet> rows = FetchAll(stmt.Get(), columns, secrets_);
  // What follows the first set of rows runs too; its results are not read, but a failure
  // among them is one, as the embedded engine raises it.
  SQLRETURN rc = SQL_SUCCESS;
  while ((rc = SQLMoreResults(stmt.Get())) != SQL_NO_DATA)
    Check(rc, stmt, "SQLMoreResults", secrets_);
  return rows;
}

int64_t OdbcDriver::Execute(const QString& statement, const Params& params) {
  Handle stmt = NewStatement();
  BoundParams bound;
  SQLRETURN rc = Run(stmt, bound, statement, params);
  int64_t touched = 0;
  SQLLEN n = 0;
  if (rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLRowCount(stmt.Get(), &n)) && n >= 0) touched = n;
  // Counts of triggers come first; the statement's own count is the last one.
  while ((rc = SQLMoreResults(stmt.Get())) != SQL_NO_DATA) {
    Check(rc, stmt, "SQLMoreResults", secrets_);
    if (SQL_SUCCEEDED(SQLRowCount(stmt.Get(), &n)) && n >= 0) touched = n;
  }
  return touched;
}

void OdbcDriver::BeginTransaction() {
  if (inTransaction_) throw EDatabaseError(QStringLiteral("A transaction is already active"));
  Check(SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, IntAttr(SQL_AUTOCOMMIT_OFF),
                           SQL_IS_UINTEGER),
        dbc_, "SQLSetConnectAttrW", secrets_);
  inTransaction_ = true;
}

void OdbcDriver::EndTransaction(SQLSMALLINT completion) {
  if (!inTransaction_) throw EDatabaseError(QStringLiteral("No transaction is active"));
  // On a failure the transaction stays open, so that a rollback can still follow a commit.
  Check(SQLEndTran(SQL_HANDLE_DBC, dbc_.Get(), completion), dbc_, "SQLEndTran", secrets_);
  inTransaction_ = false;
  Check(SQLSetConnectAttrW(dbc_.Get(), SQL_ATTR_AUTOCOMMIT, IntAttr(SQL_AUTOCOMMIT_ON),
                           SQL_IS_UINTEGER),
        dbc_, "SQLSetConnectAttrW", secrets_);
}

void OdbcDriver::Commit() {
  EndTransaction(SQL_COMMIT);
}
void OdbcDriver::Rollback() {
  EndTransaction(SQL_ROLLBACK);
}

QString OdbcDriver::QuoteIdentifier(const QString& name) const {
  QString quoted = name;
  if (dialect_ == Dialect::SqlServer) {
    quoted.replace(u']', QLatin1String("]]"));
    return u'[' + quoted + u']';
  }
  quoted.replace(quote_, quote_ + quote_);
  return quote_ + quoted + quote_;
}

QString OdbcDriver::UpdateOneRowSql(const QString& table, const QString& assignments,
                                    const QString& where) const {
  switch (dialect_) {
    case Dialect::SqlServer:
      return QStringLiteral("UPDATE TOP (1) %1 SET %2 WHERE %3").arg(table, assignments, where);
    case Dialect::Sqlite:
      return sql::SqliteUpdateOneRow(table, assignments, where);
    case Dialect::Other:
      break;
  }
  // No way to name one of several equal rows: the caller's count check refuses more than one.
  return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, assignments, where);
}

QString OdbcDriver::DeleteOneRowSql(const QString& table, const QString& where) const {
  switch (dialect_) {
    case Dialect::SqlServer:
      return QStringLiteral("DELETE TOP (1) FROM %1 WHERE %2").arg(table, where);
    case Dialect::Sqlite:
      return sql::SqliteDeleteOneRow(table, where);
    case Dialect::Other:
      break;
  }
  return QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where);
}

}  // namespace

}  // namespace odbc

std::unique_ptr<Driver> OpenOdbc(const QString& odbcConnectionString, int loginTimeoutSeconds,
                                 int commandTimeoutSeconds) {
  return std::make_unique<odbc::OdbcDriver>(odbcConnectionString, loginTimeoutSeconds,
                                            commandTimeoutSeconds);
}

}  // namespace db
