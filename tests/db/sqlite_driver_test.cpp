// The embedded engine's session where it goes beyond what every driver promises
// (driver_contract_test.cpp): opening a file, failures with the engine's own text, column
// descriptions from declared types, and values.
#include "support/ErrorOf.h"
#include "support/TempDb.h"

#include "db/Errors.h"
#include "db/sqlite/SqliteDriver.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QFile>

namespace {

using db::ColumnType;

// Every test starts with a new file holding three protocol rows and an empty Pair table; changes
// made by one test do not reach the next.
class SqliteDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ids are left out, so SQLite numbers the rows 1 to 3. Their dates are stored in three
    // ways: text with milliseconds, text without them, and a Julian day number. Login and LogText
    // cover a value, empty text and NULL.
    support::MakeDb(path_,
                    "create table J4Protocol(id integer primary key, EvDate datetime,"
                    " Login varchar(32), Who nvarchar(20), Amount real, Flag bit,"
                    " LogText text, Price numeric(10,2), Raw blob, Free);"
                    "create table Pair(a int, b int, note varchar(8), primary key (a, b));"
                    "insert into J4Protocol(EvDate, Login, LogText) values"
                    " ('2024-03-01 10:20:30.456', 'ivanov', 'one'),"
                    " ('2024-03-01 10:20:31', 'petrov', ''),"
                    " (julianday('2024-03-02 12:00:00'), NULL, NULL)");
  }

  // Converted to std::string so that googletest prints a mismatch as readable text.
  std::string Message(const std::function<void()>& run) {
    return support::ErrorOf(run).toStdString();
  }

  // Must stay above path_: members are initialised in the order of their declaration, and path_ is
  // built from this one.
  support::TempDir dir_;
  QString path_ = dir_.Path("j4.db");
};

TEST_F(SqliteDriver, ColumnDescriptions) {
  auto driver = db::OpenSqlite(path_);
  // The star brings the table's own columns, and the expression adds one that belongs to no table.
  const auto rows =
      driver->OpenRowSet(QStringLiteral("select *, id + 1 as Next from J4Protocol"), {});
  struct Expected {
    const char* name;
    ColumnType type;
    // The declared length for character types, 0 where none is given. The digits of numeric(10,2)
    // are not a length, so Price expects 0 too.
    int size;
    bool isKey;
  };
  const Expected expected[] = {
      {"id", ColumnType::Integer, 0, true},      {"EvDate", ColumnType::DateTime, 0, false},
      {"Login", ColumnType::String, 32, false},  {"Who", ColumnType::WideString, 20, false},
      {"Amount", ColumnType::Float, 0, false},   {"Flag", ColumnType::Boolean, 0, false},
      {"LogText", ColumnType::String, 0, false}, {"Price", ColumnType::Float, 0, false},
      {"Raw", ColumnType::Blob, 0, false},       {"Free", ColumnType::Unknown, 0, false},
      {"Next", ColumnType::Integer, 0, false},
  };
  // Fatal, because the loop uses the same index for both lists.
  ASSERT_EQ(rows->ColumnCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < rows->ColumnCount(); ++i) {
    const db::ColumnInfo& c = rows->Columns()[static_cast<size_t>(i)];
    // Names the column in each failure below, which otherwise would show only the two values.
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(c.name, expected[i].name);
    EXPECT_EQ(c.type, expected[i].type);
    EXPECT_EQ(c.size, expected[i].size);
    EXPECT_EQ(c.isKey, expected[i].isKey);
    // "Next" has no source column, so its base names are empty and it cannot be written. Its
    // Integer type comes from the value, as it has no declaration.
    const bool computed = c.name == "Next";
    EXPECT_EQ(c.baseTable, computed ? "" : "J4Protocol");
    EXPECT_EQ(c.baseColumn, computed ? "" : c.name);
    EXPECT_EQ(c.readOnly, computed);
  }
  // The computed column does not take away the single base table.
  EXPECT_EQ(rows->BaseTable(), "J4Protocol");
}

TEST_F(SqliteDriver, CompositeKeyAndJoinedTables) {
  auto driver = db::OpenSqlite(path_);
  // The columns are asked for in another order than declared, so the key marks must follow the
  // source column and not the position.
  const auto pair = driver->OpenRowSet(QStringLiteral("select note, b, a from Pair"), {});
  EXPECT_FALSE(pair->Columns()[0].isKey);
  EXPECT_TRUE(pair->Columns()[1].isKey);
  EXPECT_TRUE(pair->Columns()[2].isKey);
  // Pair is empty and the join gives no rows, yet the columns must still be described.
  const auto joined = driver->OpenRowSet(
      QStringLiteral("select J4Protocol.Login, Pair.note from J4Protocol, Pair"), {});
  EXPECT_EQ(joined->Columns()[1].baseTable, "Pair");
  EXPECT_EQ(joined->BaseTable(), "");
}

TEST_F(SqliteDriver, ColumnsWithoutDeclaredTypeTakeTheirFirstValue) {
  auto driver = db::OpenSqlite(path_);
  // The first value that is not NULL decides: column i has NULL and then 7, so its type is known
  // only at the second row. Column n never gets a value and stays Unknown.
  const auto rows = driver->OpenRowSet(
      QStringLiteral("select column1 as i, column2 as f, column3 as s, column4 as n "
                     "from (values (NULL, 2.5, 'x', NULL), (7, NULL, NULL, NULL))"),
      {});
  EXPECT_EQ(rows->Columns()[0].type, ColumnType::Integer);
  EXPECT_EQ(rows->Columns()[1].type, ColumnType::Float);
  EXPECT_EQ(rows->Columns()[2].type, ColumnType::String);
  EXPECT_EQ(rows->Columns()[3].type, ColumnType::Unknown);
  ASSERT_EQ(rows->RowCount(), 2u);
  // The NULL read before the type was known must still be row 0 once the column has become
  // Integer.
  EXPECT_TRUE(rows->Data(0).IsNull(0));
  EXPECT_EQ(rows->Data(0).Int(1), 7);
  EXPECT_DOUBLE_EQ(rows->Data(1).Float(0), 2.5);
  EXPECT_TRUE(rows->Data(1).IsNull(1));
  EXPECT_TRUE(rows->Data(3).IsNull(1));
}

TEST_F(SqliteDriver, ValuesKeepNullApartFromEmptyAndReadDates) {
  auto driver = db::OpenSqlite(path_);
  const auto rows = driver->OpenRowSet(
      QStringLiteral("select EvDate, Login, LogText from J4Protocol order by id"), {});
  ASSERT_EQ(rows->RowCount(), 3u);
  EXPECT_EQ(rows->Data(0).Date(0), db::DateTime::FromParts(2024, 3, 1, 10, 20, 30, 456));
  EXPECT_EQ(rows->Data(0).Date(1), db::DateTime::FromParts(2024, 3, 1, 10, 20, 31));
  // Julian days begin at noon, so this value is the whole number 2460372. The zero date is
  // 2415018.5, which leaves 45353.5 days: noon of 2024-03-02.
  EXPECT_EQ(rows->Data(0).Date(2), db::DateTime::FromParts(2024, 3, 2, 12));  // a Julian day
  EXPECT_EQ(rows->Data(1).Text(0), "ivanov");
  EXPECT_TRUE(rows->Data(1).IsNull(2));
  EXPECT_FALSE(rows->Data(2).IsNull(1));
  EXPECT_EQ(rows->Data(2).Text(1), "");
  EXPECT_TRUE(rows->Data(2).IsNull(2));
}

TEST_F(SqliteDriver, ValueThatIsNoDateNamesColumnAndValue) {
  auto driver = db::OpenSqlite(path_);
  // Reads the row with the highest id, so each call below meets the value inserted just before it.
  const auto first = [&] {
    driver->OpenRowSet(QStringLiteral("select EvDate from J4Protocol order by id desc limit 1"),
                       {});
  };
  // SQLite stores the text in a datetime column without complaint; the failure comes when the row
  // is read.
  driver->Execute(QStringLiteral("insert into J4Protocol(EvDate) values ('yesterday')"), {});
  EXPECT_EQ(Message(first), "Column 'EvDate': 'yesterday' is not a valid date and time");
  // A number is not accepted just for being a number: -5 is outside the range of dates and is
  // named in the message like a text.
  driver->Execute(QStringLiteral("insert into J4Protocol(EvDate) values (-5)"), {});
  EXPECT_EQ(Message(first), "Column 'EvDate': '-5' is not a valid date and time");
}

TEST_F(SqliteDriver, ExecuteOfABatchGivesTheCountOfItsLastInsertUpdateOrDelete) {
  // The trigger writes two log rows for every updated row, so counting its work would give clearly
  // different numbers below.
  support::ExecOn(path_,
                  "create table Other(x int); create table Log(x int);"
                  "create trigger Logged after update on Other"
                  " begin insert into Log values (new.x); insert into Log values (old.x); end");
  auto driver = db::OpenSqlite(path_);
  const auto execute = [&](const char* batch) {
    return driver->Execute(QString::fromUtf8(batch), {});
  };
  // One row for the last insert, not two for the batch.
  EXPECT_EQ(execute("insert into Other values (1) insert into Other values (2)"), 1);
  // The last statement changes the rows 1 and 2, so the count is 2 and not the 3 just inserted.
  // The table then holds 9, 9, 3, 4, 5.
  EXPECT_EQ(execute("insert into Other values (3), (4), (5) update Other set x = 9 where x < 3"),
            2);
  // A statement that reports no count leaves the last one; a count of none is one.
  EXPECT_EQ(execute("update Other set x = 8 where x = 9 create table More(y int)"), 2);
  // The first update changes two rows and the second none; the zero must replace the 2.
  EXPECT_EQ(execute("update Other set x = 7 where x = 8 update Other set x = 1 where x = 100"), 0);
  // The count starts at zero for each batch and does not carry over from an earlier call.
  EXPECT_EQ(execute("create table Third(z int)"), 0);
  // The rows a trigger writes are not the statement's.
  EXPECT_EQ(execute("update Other set x = 6 where x = 7"), 2);
  // Four updates changed two rows each, and the trigger wrote two log rows for each of these
  // eight: 16 in all. It proves that the trigger ran although its rows were not counted.
  EXPECT_EQ(driver->OpenRowSet(QStringLiteral("select count(*) from Log"), {})->Data(0).Int(0), 16);
}

TEST_F(SqliteDriver, BatchWithoutRowsIsNoResultSet) {
  auto driver = db::OpenSqlite(path_);
  EXPECT_EQ(Message([&] {
              // Both statements succeed; the error is that neither of them gives columns.
              driver->OpenRowSet(
                  QStringLiteral("create table #x(a int)\r\ninsert into #x values (1)\r\n"), {});
            }),
            "CommandText does not return a result set");
}

TEST_F(SqliteDriver, RejectedStatementGivesTheEngineText) {
  auto driver = db::OpenSqlite(path_);
  // The engine's text must arrive unchanged, with nothing put before it.
  EXPECT_EQ(Message([&] { driver->OpenRowSet(QStringLiteral("select * from NoSuchTable"), {}); }),
            "no such table: NoSuchTable");
  EXPECT_EQ(Message([&] { driver->OpenRowSet(QStringLiteral("select from"), {}); }),
            "near \"from\": syntax error");
}

TEST_F(SqliteDriver, MissingFileIsNamedAndNotCreated) {
  const QString missing = dir_.Path("nowhere.db");
  EXPECT_EQ(Message([&] { db::OpenSqlite(missing); }),
            ("Database file '" + missing + "' does not exist").toStdString());
  // SQLite creates a missing file unless told otherwise, which would turn a mistyped path into an
  // empty database.
  EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(SqliteDriver, FileThatIsNoDatabaseFailsAtOpen) {
  const QString text = dir_.Path("notes.txt");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The content must not be empty, since SQLite takes an empty file for a new database. It also
  // reads the header no earlier than the first access, so the driver has to touch the file for the
  // error to come at open.
  file.write(QByteArray(4096, 'x'));
  // Closing writes out what is still buffered, so the driver sees the full content.
  file.close();
  EXPECT_EQ(Message([&] { db::OpenSqlite(text); }),
            ("Cannot open database file '" + text + "': file is not a database").toStdString());
}

TEST_F(SqliteDriver, ReadOnlyFileReadsButRefusesWrites) {
  // Takes away the right to write before the driver opens the file; opening must succeed all the
  // same.
  ASSERT_TRUE(QFile::setPermissions(path_, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  auto driver = db::OpenSqlite(path_);
  EXPECT_EQ(
      driver->OpenRowSet(QStringLiteral("select count(*) from J4Protocol"), {})->Data(0).Int(0), 3);
  // Temporary tables live apart from the file and still work.
  EXPECT_EQ(driver->OpenRowSet(QStringLiteral("create table #t(x int) select count(*) from #t"), {})
                ->RowCount(),
            1u);
  // The refusal comes with the first write to the file itself, in the engine's words.
  EXPECT_EQ(Message([&] {
              driver->Execute(QStringLiteral("insert into J4Protocol(Login) values ('x')"), {});
            }),
            "attempt to write a readonly database");
}

TEST_F(SqliteDriver, LockedFileFailsAfterAShortWait) {
  sqlite3* holder = nullptr;
  // A second connection made directly through the SQLite API, so that its lock does not depend on
  // the driver under test.
  ASSERT_EQ(sqlite3_open_v2(path_.toUtf8().constData(), &holder, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  // "immediate" takes the write lock at once; a plain "begin" would wait for the first statement
  // and leave the file unlocked here.
  ASSERT_EQ(sqlite3_exec(holder, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
  // The other session's write lock lets this one read, but not write.
  auto driver = db::OpenSqlite(path_);
  EXPECT_EQ(driver->OpenRowSet(QStringLiteral("select count(*) from J4Protocol"), {})->RowCount(),
            1u);
  // The driver must give up by itself: the lock is held by this same thread, so waiting without a
  // limit would hang the test.
  EXPECT_EQ(Message([&] { driver->Execute(QStringLiteral("delete from J4Protocol"), {}); }),
            "database is locked");
  // The lock is released and the handle closed before the fixture's directory goes away.
  sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close_v2(holder);
}

}  // namespace
