// The batch runner of the embedded engine on a real session: a small audit database in a file
// of its own, each batch run inside a transaction that is rolled back afterwards, so that every
// input meets the same database. The only failure a batch may raise is EDatabaseError, and the
// session must be whole afterwards.
//
// Input: one byte choosing how the batch runs (for rows, or for its count of changes), then the
// batch's text. Its '?' markers get values of each kind in turn.

#include "db/Driver.h"
#include "db/Errors.h"
#include "db/sqlite/SqliteDriver.h"
#include "db/sqlite/TsqlBatch.h"
#include "support/TempDb.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int64_t kRows = 3;

[[noreturn]] void Fail(const char* what, const QString& detail, const QString& batch) {
  std::fprintf(stderr, "%s: %s\nbatch: '%s'\n", what, detail.toUtf8().constData(),
               batch.toUtf8().constData());
  std::abort();
}

struct Session {
  support::TempDir dir;
  std::unique_ptr<db::Driver> driver;

  Session() {
    // A runaway statement (a huge blob or text) ends in SQLite's "out of memory", not the
    // fuzzer's.
    sqlite3_hard_heap_limit64(256 << 20);
    const QString path = dir.Path(QStringLiteral("audit.db"));
    support::MakeDb(
        path,
        "CREATE TABLE J4Protocol (EvDate datetime, Login varchar(32), Oper int, ProjID int, "
        "SmObjID int, SmType int, LogText varchar(1024));"
        "INSERT INTO J4Protocol VALUES ('2024-01-09 08:00:00', 'ivanov', 1, 10, 100, 1, 'Смета'),"
        " ('2024-01-09 08:01:15.250', 'Petrov', 2, NULL, 101, 2, NULL),"
        " (NULL, 'o''brien', 11, 12, NULL, 3, '50%');");
    driver = db::OpenSqlite(path);
  }

  int64_t Count(const QString& batch) {
    try {
      const auto rows = driver->OpenRowSet(QStringLiteral("select count(*) from J4Protocol"), {});
      const db::Variant count = rows->RowCount() == 1 ? rows->Data(0).Get(0) : db::Variant();
      return count.IsInt() ? count.Int() : -1;
    } catch (const db::EDatabaseError& e) {
      Fail("the session no longer reads its table", e.Message(), batch);
    }
  }
};

// Statements that would end the transaction every input runs in, or reach files beside the
// database: the batches the program sends have none of them.
bool LeavesTheTransaction(const std::vector<db::sqlite::BatchStatement>& statements) {
  static const char* const kWords[] = {"begin",   "commit", "end",    "rollback", "savepoint",
                                       "release", "attach", "detach", "vacuum",   "pragma"};
  for (const db::sqlite::BatchStatement& s : statements) {
    const QByteArray first = s.body.sql.trimmed().split(' ').front().toLower();
    for (const char* w : kWords)
      if (first.startsWith(w)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session session;
  if (size < 1 || size > 4096) return 0;
  const bool forRows = data[0] & 1;
  const QString batch =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  // A recursive query may never end; the program's batches have none.
  if (batch.contains(QLatin1String("recursive"), Qt::CaseInsensitive)) return 0;
  size_t markers = 0;
  try {
    const auto statements = db::sqlite::ParseBatch(batch);
    if (LeavesTheTransaction(statements)) return 0;
    markers = db::sqlite::MarkerCount(statements);
  } catch (const db::EDatabaseError&) {
  }
  db::Params params;
  for (size_t i = 0; i < markers; ++i) {
    switch (i % 5) {
      case 0:
        params.emplace_back(static_cast<int64_t>(i));
        break;
      case 1:
        params.emplace_back(QStringLiteral("Иванов %"));
        break;
      case 2:
        params.emplace_back();
        break;
      case 3:
        params.emplace_back(db::DateTime::FromParts(2024, 1, 9, 8, 0, 0));
        break;
      default:
        params.emplace_back(2.5);
        break;
    }
  }

  session.driver->BeginTransaction();
  try {
    if (forRows) {
      const auto rows = session.driver->OpenRowSet(batch, params);
      for (size_t r = 0; r < rows->RowCount(); ++r)
        for (int c = 0; c < rows->ColumnCount(); ++c) rows->Data(c).Get(r);
    } else {
      session.driver->Execute(batch, params);
    }
  } catch (const db::EDatabaseError&) {
  }
  try {
    session.driver->Rollback();
  } catch (const db::EDatabaseError& e) {
    Fail("the batch's transaction cannot be rolled back", e.Message(), batch);
  }
  const int64_t rows = session.Count(batch);
  if (rows != kRows) Fail("the rolled-back table changed", QString::number(rows), batch);
  return 0;
}
