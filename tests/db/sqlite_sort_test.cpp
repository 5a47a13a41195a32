// An Order By too large for one of the engine's in-memory sorter runs: the session's sorter
// spills runs to temporary files and merges them with helper threads, and the rows must come
// back in the order asked for, none lost and none twice.
#include "support/TempDb.h"

#include "db/sqlite/SqliteDriver.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Row {
  std::string login;
  int64_t type;
  int64_t id;
};

class SqliteSort : public ::testing::TestWithParam<const char*> {};

// Long, mostly alike texts, so that the sorter's runs hold few rows each and the comparisons
// go deep into the text.
std::string LoginOf(uint32_t n) {
  return std::string(60, 'x') + std::to_string(n % 7919) + std::string(40, 'y');
}

TEST_P(SqliteSort, SpilledSortKeepsOrderAndRows) {
  support::TempDir dir;
  const QString path = dir.Path("sort.db");
  support::MakeDb(path, "create table T(id integer primary key, Login varchar(200), SmType int)");
  constexpr int kRows = 60000;  // about 8 MB of sort records, several runs of the sorter
  std::vector<Row> expected;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into T values (?, ?, ?)", -1, &insert, nullptr);
    uint32_t seed = 12345;
    for (int i = 1; i <= kRows; ++i) {
      seed = seed * 1103515245u + 12345u;
      const Row row{LoginOf(seed >> 8), static_cast<int64_t>(seed % 13), i};
      sqlite3_bind_int64(insert, 1, row.id);
      sqlite3_bind_text(insert, 2, row.login.c_str(), static_cast<int>(row.login.size()),
                        SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 3, row.type);
      ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
      sqlite3_reset(insert);
      expected.push_back(row);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string order = GetParam();
  std::stable_sort(expected.begin(), expected.end(), [&](const Row& a, const Row& b) {
    if (order == "Login,SmType DESC") return std::tie(a.login, b.type) < std::tie(b.login, a.type);
    return std::tie(b.type, a.login) < std::tie(a.type, b.login);  // SmType DESC,Login
  });

  auto driver = db::OpenSqlite(path);
  const auto rows = driver->OpenRowSet(QStringLiteral("select Login, SmType, id from T Order By %1")
                                           .arg(QString::fromLatin1(order.c_str())),
                                       {});
  ASSERT_EQ(rows->RowCount(), expected.size());
  std::vector<int64_t> ids;
  for (size_t r = 0; r < rows->RowCount(); ++r) {
    ASSERT_EQ(rows->Data(0).Utf8(r), expected[r].login) << "row " << r;
    ASSERT_EQ(rows->Data(1).Int(r), expected[r].type) << "row " << r;
    ids.push_back(rows->Data(2).Int(r));
  }
  // Ties in the sort keys may come in any order, but every row comes once.
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<int64_t>(i) + 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, SqliteSort,
                         ::testing::Values("Login,SmType DESC", "SmType DESC,Login"));

}  // namespace
