// The two lookup batches of the main window, run verbatim on the embedded engine.
#include "support/LookupStatements.h"
#include "support/TempDb.h"

#include "db/Errors.h"
#include "db/sqlite/SqliteDriver.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

QString Text(const db::RowSet& rows, int column, size_t row) {
  return rows.Data(column).Text(row);
}

class LookupBatches : public ::testing::Test {
 protected:
  // Every test gets a new fixture, so each starts from its own file holding J4Protocol only and
  // none of the lookup tables.
  void SetUp() override { support::MakeDb(path_, "create table J4Protocol(Oper int)"); }

  // Sends the whole batch in one call; the row set that comes back is that of its closing select,
  // as the drop, create and inserts yield no rows.
  void ExpectOperRows(db::Driver& driver) {
    const auto rows = driver.OpenRowSet(Batch(OperNameSql()), {});
    ASSERT_EQ(rows->RowCount(), 23u);
    ASSERT_EQ(rows->ColumnCount(), 2);
    EXPECT_EQ(rows->Columns()[0].name, "Oper_kod");
    EXPECT_EQ(rows->Columns()[0].type, db::ColumnType::Integer);
    EXPECT_EQ(rows->Columns()[1].name, "Oper_vid");
    EXPECT_EQ(rows->Columns()[1].type, db::ColumnType::String);
    EXPECT_EQ(rows->Columns()[1].size, 100);
    // The select has no order of its own, so this also holds the rows to insertion order: row 0
    // has code 1, row 22 has code 23.
    for (size_t i = 0; i < 23; ++i) EXPECT_EQ(rows->Data(0).Int(i), static_cast<int64_t>(i + 1));
    EXPECT_EQ(Text(*rows, 1, 0), "1 Редактирование сметных/системных данных");
    // The space before the 2 is part of the stored value and must survive; row 0 is the one
    // single-digit text without it.
    EXPECT_EQ(Text(*rows, 1, 1), " 2 Удаление сметных/системных данных");
    EXPECT_EQ(Text(*rows, 1, 9), "10 Выключение разделения доступа");
    EXPECT_EQ(Text(*rows, 1, 22), "23 Удаление подчиненной группы");
  }

  void ExpectTypeRows(db::Driver& driver) {
    const auto rows = driver.OpenRowSet(Batch(TypeNameSql()), {});
    ASSERT_EQ(rows->RowCount(), 13u);
    EXPECT_EQ(rows->Columns()[0].name, "type_kod");
    EXPECT_EQ(rows->Columns()[1].name, "type_vid");
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(rows->Data(0).Int(i), static_cast<int64_t>(i + 1));
    EXPECT_EQ(Text(*rows, 1, 0), " 1 Проект");
    EXPECT_EQ(Text(*rows, 1, 3), " 4 ПС (проектная смета)");
    EXPECT_EQ(Text(*rows, 1, 12), "13 Справочники индексов");
  }

  // Must stay declared before path_, whose initializer calls it.
  support::TempDir dir_;
  QString path_ = dir_.Path("lookup.db");
};

TEST_F(LookupBatches, RunTwiceOnOneSessionWithoutDoubling) {
  auto driver = db::OpenSqlite(path_);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // In the second round #oper_name still exists, so the batch must drop it first; rows added to
    // the old table would make 46.
    ExpectOperRows(*driver);
    ExpectTypeRows(*driver);
  }
}

TEST_F(LookupBatches, EachSessionHasItsOwnTables) {
  auto first = db::OpenSqlite(path_);
  auto second = db::OpenSqlite(path_);
  ExpectOperRows(*first);
  // The other session sees no #oper_name of the first one.
  EXPECT_THROW(second->OpenRowSet(QStringLiteral("select * from #oper_name"), {}),
               db::EDatabaseError);
  // Creates a second #oper_name while the first session still holds its own.
  ExpectOperRows(*second);
  ExpectTypeRows(*second);
  ExpectTypeRows(*first);
  ExpectOperRows(*first);
  // Nothing of it reached the file itself.
  auto third = db::OpenSqlite(path_);
  // The pattern would match both oper_name and type_name but not J4Protocol, so 0 means neither
  // was created in the file.
  const auto tables = third->OpenRowSet(
      QStringLiteral("select count(*) from sqlite_master where name like '%name'"), {});
  EXPECT_EQ(tables->Data(0).Int(0), 0);
}

TEST_F(LookupBatches, FailedRunLeavesItsTableAndTheNextRunStartsClean) {
  auto driver = db::OpenSqlite(path_);
  // The batch stops at its bad last statement; what ran before it stays in the session.
  QString broken = Batch(OperNameSql());
  // Changes the last line alone, so the create and all 23 inserts still run. Should the select's
  // wording change, nothing would be replaced and the FAIL below would report it.
  broken.replace(QStringLiteral("select Oper_kod, Oper_vid from #oper_name"),
                 QStringLiteral("select Oper_kod, NoSuchColumn from #oper_name"));
  try {
    driver->OpenRowSet(broken, {});
    FAIL() << "the bad select ran";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "no such column: NoSuchColumn");
  }
  // The upper-case spelling also checks that temporary names are matched without regard to case.
  const auto left = driver->OpenRowSet(QStringLiteral("select count(*) from #OPER_NAME"), {});
  EXPECT_EQ(left->Data(0).Int(0), 23);
  ExpectOperRows(*driver);
}

}  // namespace
