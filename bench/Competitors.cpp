/*
 * Runs one SQL statement on one SQLite file through the bare engine, through Qt's query model and
 * through the program's own data set, and reports time, rows and memory for each. The first two
 * open and close a connection within the call. Ours keeps its connection and data sets in Parts,
 * which Connect replaces on each Open, and Locate and StoreBytes then work on what that left, so
 * StoreBytes needs an earlier Open. StartupAndRequery stands apart with Parts of its own. Errors
 * reported by SQLite or Qt leave as std::runtime_error.
 */
#include "Competitors.h"

#include "Measure.h"
#include "db/ADOConnection.h"
#include "db/ADOQuery.h"
#include "db/DateTime.h"
#include "db/Errors.h"
#include "db/Field.h"
#include "db/sqlite/SqliteFunctions.h"
#include "support/AuditComponents.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

#include <stdexcept>

namespace bench {

namespace {

[[noreturn]] void Fail(const QString& what) {
  throw std::runtime_error(what.toStdString());
}

// Binds by position: SQLite numbers parameters from 1, so params[0] goes to the first question
// mark. Values of any type are bound as UTF-8 text. SQLITE_TRANSIENT makes SQLite take its own
// copy, which it needs because the byte array ends with each pass of the loop.
void Bind(sqlite3* db, sqlite3_stmt* stmt, const db::Params& params) {
  for (size_t i = 0; i < params.size(); ++i) {
    const QByteArray text = params[i].ToString().toUtf8();
    if (sqlite3_bind_text(stmt, static_cast<int>(i) + 1, text.constData(), text.size(),
                          SQLITE_TRANSIENT) != SQLITE_OK)
      Fail(QString::fromUtf8(sqlite3_errmsg(db)));
  }
}

}  // namespace

Outcome RunRaw(const QString& file, const Statement& statement, bool serverLike) {
  sqlite3* db = nullptr;
  // Opened as our driver opens its connection (one thread, no lock taken per call), so that
  // the loop is the engine's limit and not the cost of its mutexes.
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    Fail(QStringLiteral("cannot open ") + file);
  // SQLite resolves functions while it prepares a statement, so the registration has to come
  // before the prepare.
  if (serverLike) db::sqlite::RegisterFunctions(db);
  Outcome out;
  // Starts after the connection is open: the time covers prepare, bind, stepping and finalize.
  const Stopwatch watch;
  sqlite3_stmt* stmt = nullptr;
  const QByteArray sql = statement.sql.toUtf8();
  if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &stmt, nullptr) != SQLITE_OK)
    Fail(QString::fromUtf8(sqlite3_errmsg(db)));
  Bind(db, stmt, statement.params);
  const int columns = sqlite3_column_count(stmt);
  size_t bytes = 0;
  int64_t sum = 0;  // keeps the reads from being optimised away
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          sum += sqlite3_column_int64(stmt, c);
          bytes += 8;
          break;
        case SQLITE_FLOAT:
          sum += static_cast<int64_t>(sqlite3_column_double(stmt, c));
          bytes += 8;
          break;
        case SQLITE_TEXT:
          // Reads the first byte; an empty text still yields a pointer to its terminating zero.
          // Asking for the text before its byte count makes the count that of the UTF-8 form.
          sum += *sqlite3_column_text(stmt, c);
          bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
          break;
        case SQLITE_BLOB:
          sum += reinterpret_cast<intptr_t>(sqlite3_column_blob(stmt, c)) != 0;
          bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
          break;
        // A NULL adds nothing to the byte count.
        default:
          break;
      }
    }
    ++out.rows;
  }
  sqlite3_finalize(stmt);
  out.ms = watch.Ms();
  out.mb = static_cast<double>(bytes) / kMB;
  sqlite3_close(db);
  // Makes the sum decide a visible call, so the compiler must compute it; the call itself prints
  // nothing.
  if (sum == 42) std::fputs("", stderr);
  return out;
}

Outcome RunQt(const QString& file, const Statement& statement, bool serverLike) {
  const QString name = QStringLiteral("bench");
  Outcome out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) Fail(db.lastError().text());
    // The driver has a native handle only once the connection is open, and the functions must be
    // in place before the query is prepared.
    if (serverLike) {
      // The plugin links the same libsqlite3 as we do, so its handle takes our functions.
      auto* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
      db::sqlite::RegisterFunctions(handle);
    }
    const size_t before = ResidentBytes();
    {
      QSqlQueryModel model;
      const Stopwatch watch;
      QSqlQuery query(db);
      if (!query.prepare(statement.sql)) Fail(query.lastError().text());
      // Passes the values as text, as Bind does, so that both competitors compare the same types.
      for (const db::Variant& p : statement.params) query.addBindValue(p.ToString());
      if (!query.exec()) Fail(query.lastError().text());
      // The model fetches rows in batches and its rowCount counts only those fetched so far; the
      // loop below makes it the full count.
      model.setQuery(std::move(query));
      while (model.canFetchMore()) model.fetchMore();
      out.ms = watch.Ms();
      out.rows = static_cast<size_t>(model.rowCount());
      // Taken while the model still lives, since its rows are what is measured.
      out.mb = static_cast<double>(ResidentBytes() - before) / kMB;
    }
    db.close();
  }
  // Qt wants no handle or query left on a connection when it is removed. The end of the block
  // above has destroyed them, and the name is free for the next run.
  QSqlDatabase::removeDatabase(name);
  return out;
}

// ---- Ours

// The window's data components, built as the data set tests build them.
struct Ours::Parts : support::AuditComponents {
  explicit Parts(const QString& file)
      : AuditComponents(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(file)) {}
};

Ours::Ours(const QString& file) : file_(file) {}

// Defined here because unique_ptr can destroy Parts only where the type is complete.
Ours::~Ours() = default;

void Ours::OpenConnectionAndLookups(Parts& p) {
  p.connection->Open();
  p.oper->Open();
  p.type->Open();
}

void Ours::Connect() {
  // Frees the old parts before the new ones are built; the assignment alone would hold both for a
  // moment.
  p_.reset();
  p_ = std::make_unique<Parts>(file_);
  OpenConnectionAndLookups(*p_);
}

Outcome Ours::Open(const Statement& statement) {
  // A data set of its own for each open: a closed one keeps its store's memory for its next
  // open, which would hide the store from the memory figure and make this a reopen (the
  // requery line times that).
  Connect();
  db::TADOQuery& q = *p_->audit;
  q.SetSQL({statement.sql});
  q.SetParameters(statement.params);
  Outcome out;
  // Measured with the connection and lookups already open, so the growth is that of the audit
  // query alone.
  const size_t before = ResidentBytes();
  const Stopwatch watch;
  q.Open();
  out.ms = watch.Ms();
  out.rows = static_cast<size_t>(q.RecordCount());
  out.mb = static_cast<double>(ResidentBytes() - before) / kMB;
  return out;
}

StartupCost Ours::StartupAndRequery(const QString& file, const Statement& statement) {
  Parts p(file);
  db::TADOQuery& q = *p.audit;
  q.SetSQL({statement.sql});
  q.SetParameters(statement.params);
  StartupCost cost;
  {
    const size_t before = ResidentBytes();
    const Stopwatch watch;
    OpenConnectionAndLookups(p);
    q.Open();
    // The key must be read before Close, while there is a current record; Locate uses it after the
    // reopen.
    const double kept = p.evDate->AsDateTime();
    q.Close();
    q.SetSQLText(statement.sql);
    q.Open();
    q.Locate(QStringLiteral("EvDate"), db::DateTime::FromDays(kept));
    cost.startup.ms = watch.Ms();
    cost.startup.rows = static_cast<size_t>(q.RecordCount());
    cost.startup.mb = static_cast<double>(ResidentBytes() - before) / kMB;
  }
  // Taken with the audit query open, so the peak below counts only what the requery needs beyond
  // the store already held.
  const size_t before = ResidentBytes();
  const bool peakKnown = ResetPeakResident();
  // Read after the memory calls, whose own page faults would otherwise be counted.
  const long faults = MinorFaults();
  const Stopwatch watch;
  q.Close();
  q.Open();
  cost.requery.outcome.ms = watch.Ms();
  cost.requery.faults = MinorFaults() - faults;
  cost.requery.outcome.rows = static_cast<size_t>(q.RecordCount());
  if (peakKnown) {
    const size_t peak = PeakResidentBytes();
    // A peak at or below the starting figure gives 0, which also keeps the unsigned subtraction
    // from wrapping. With 300 MB before and a peak of 340 MB the result is 40. If the peak could
    // not be reset, peakMb stays -1.
    cost.requery.peakMb = peak > before ? static_cast<double>(peak - before) / kMB : 0;
  }
  return cost;
}

double Ours::Locate(const Statement& statement, int fromEnd) {
  // Repeated calls with the same SQL text reuse the open store, so only the first one pays for the
  // open.
  if (p_ == nullptr || !p_->audit->Active() || p_->audit->SQL() != QStringList{statement.sql})
    Open(statement);
  db::TADOQuery& q = *p_->audit;
  // With 1,000,000 records and fromEnd 5 the target is 999,995; with 3 records the difference is
  // -2 and the target becomes 1.
  const int target = std::max(1, q.RecordCount() - fromEnd);
  const db::Variant key = p_->evDate->ValueAt(target);
  q.First();
  const Stopwatch watch;
  const bool found = q.Locate(QStringLiteral("EvDate"), key);
  const double ms = watch.Ms();
  // Checked after the clock is read, so a failed search is never reported as a time.
  if (!found) Fail(QStringLiteral("Locate did not find the key of record %1").arg(target));
  return ms;
}

size_t Ours::StoreBytes() const {
  return p_->audit->Rows() != nullptr ? p_->audit->Rows()->MemoryBytes() : 0;
}

}  // namespace bench
