// What every driver promises (platform/db/Driver.h), written once and run on each: the embedded
// engine, and ODBC through the real driver manager with the SQLite ODBC driver. Each case
// makes a fresh SQLite file; only the way it is opened differs.

#include "db/DbMessages.h"
#include "db/Driver.h"
#include "db/Errors.h"
#include "db/Transaction.h"
#include "db/odbc/OdbcDriver.h"
#include "db/sqlite/SqliteDriver.h"
#include "support/ErrorOf.h"
#include "support/LongText.h"
#include "support/TempDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace db {
// GoogleTest finds this by the argument's namespace, so it has to be in db. The type name is
// printed first, so that a NULL and an empty text, or 1 and "1", look different in a failure.
void PrintTo(const Variant& v, std::ostream* os) {
  *os << v.TypeName() << ' ' << (v.IsNull() ? std::string("NULL") : v.ToString().toStdString());
}
}  // namespace db

namespace {

using db::DateTime;
using db::Variant;
using support::ErrorOf;

/// One driver under test, and the texts it gives where drivers may word a failure their own way.
struct DriverKind {
  const char* name;
  // Opens a file that already exists with its tables. Each call gives a connection of its own,
  // which the transaction test uses to look at the file from outside.
  std::function<std::unique_ptr<db::Driver>(const QString& file)> open;
  const char* secondBegin;    ///< part of the failure of a second BeginTransaction
  const char* idleCommit;     ///< part of the failure of a Commit with no transaction open
  const char* rejectedState;  ///< the SQLSTATE of a statement naming no table ("" for none)
};

// The embedded engine words its own transaction errors and reports no SQLSTATE, so that text is
// expected to be empty.
const DriverKind kEmbedded{"Embedded", [](const QString& file) { return db::OpenSqlite(file); },
                           "cannot start a transaction within a transaction",
                           "cannot commit - no transaction is active", ""};

// The transaction texts differ from the engine's. HY000 is the ODBC state for a general error.
const DriverKind kOdbc{"Odbc",
                       [](const QString& file) {
                         return db::OpenOdbc(QStringLiteral("Driver=SQLite3;Database=") + file, 5,
                                             5);
                       },
                       "A transaction is already active", "No transaction is active", "HY000"};

std::string KindName(const DriverKind& kind) {
  return kind.name;
}

/// A fresh SQLite file with `schema`, opened by the driver under test.
class DriverTest {
 protected:
  // The schema is run before the driver opens the file, so the tables do not depend on the driver
  // under test. It may hold several statements, inserts included.
  std::unique_ptr<db::Driver> Open(const DriverKind& kind, const std::string& schema) {
    support::MakeDb(path_, schema.c_str());
    return kind.open(path_);
  }
  // For queries that give one row with a number in the first column. A row set is addressed by
  // column first and row second: Data(0).Int(0) is the first column of the first row.
  static int64_t Count(db::Driver& d, const char* sql, const db::Params& params = {}) {
    auto rows = d.OpenRowSet(QString::fromUtf8(sql), params);
    EXPECT_EQ(rows->RowCount(), 1u);
    return rows->Data(0).Int(0);
  }

  // Must stay ahead of path_, whose initial value is made from it.
  support::TempDir dir_;
  QString path_ = dir_.Path(QStringLiteral("t.db"));
};

class DriverContract : public DriverTest, public ::testing::TestWithParam<DriverKind> {
 protected:
  // Hides the base class's two-argument Open, so that the tests name only their schema and the
  // driver comes from the parameter.
  std::unique_ptr<db::Driver> Open(const std::string& schema) {
    return DriverTest::Open(GetParam(), schema);
  }
};

// ---- parameters

struct ParamCase {
  // Used as part of the test's name, so it must be unique and made of letters and digits. The type
  // next to it goes into the create table statement as it stands.
  const char* name;
  const char* type;
  Variant value;
};

// Values that a conversion on the way could damage. 9007199254740993 is 2^53 + 1, which a double
// would turn into ...992. The emoji takes two UTF-16 units and four UTF-8 bytes. 3.25 is exact in
// binary, so it can be compared with plain equality. The date is a leap day with milliseconds.
const ParamCase kParamCases[] = {
    {"Cyrillic", "varchar(64)",
     Variant(QStringLiteral("Съешь же ещё этих мягких французских булок"))},
    {"QuotePercentUnderscoreBracket", "varchar(64)",
     Variant(QStringLiteral("it's 100% _a_ [x] \"q\"; -- /*"))},
    {"Empty", "varchar(8)", Variant(QString(""))},
    {"BeyondTheBasicPlane", "varchar(16)", Variant(QStringLiteral("a😀b"))},
    {"LongText", "text", Variant(support::LongMixedText())},
    {"BigInteger", "integer", Variant(int64_t{9007199254740993})},
    {"NegativeInteger", "integer", Variant(-42)},
    {"Float", "float", Variant(3.25)},
    {"DateTimeWithMilliseconds", "datetime",
     Variant(DateTime::FromParts(2024, 2, 29, 23, 59, 58, 123))},
};

// Two drivers times nine values make 18 tests, each with a file of its own.
class ParamRoundTrip : public DriverTest,
                       public ::testing::TestWithParam<std::tuple<DriverKind, ParamCase>> {};

TEST_P(ParamRoundTrip, ValueComesBackUnchanged) {
  const auto& [kind, c] = GetParam();
  auto d = Open(kind, std::string("create table t (id integer primary key, v ") + c.type + ")");
  // The value travels three times: bound for the insert, bound again for the comparison in the
  // select, and read back. The stored and the bound form must agree, or the select finds no row.
  EXPECT_EQ(d->Execute(QStringLiteral("insert into t (v) values (?)"), {c.value}), 1);
  // A second row, so that a select which ignored its condition would give two rows and fail.
  EXPECT_EQ(d->Execute(QStringLiteral("insert into t (v) values ('other')"), {}), 1);
  auto rows = d->OpenRowSet(QStringLiteral("select id, v from t where v = ?"), {c.value});
  ASSERT_EQ(rows->RowCount(), 1u);
  EXPECT_EQ(rows->Data(1).Get(0), c.value);
}

INSTANTIATE_TEST_SUITE_P(Values, ParamRoundTrip,
                         ::testing::Combine(::testing::Values(kEmbedded, kOdbc),
                                            ::testing::ValuesIn(kParamCases)),
                         [](const auto& info) {
                           // Gives names such as EmbeddedCyrillic or OdbcFloat.
                           return KindName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

TEST_P(DriverContract, ParametersOfEveryKindInOneStatement) {
  auto d = Open(
      "create table J4Protocol(id integer primary key, EvDate datetime, Login varchar(32),"
      " Amount real, LogText text)");
  // 7 milliseconds need their leading zeros in text: .007 and not .7, which would come back as
  // 700.
  const DateTime when = DateTime::FromParts(2023, 12, 31, 23, 59, 58, 7);
  // Four kinds of value are bound side by side, the last a NULL that carries no type. A parameter
  // bound at the wrong place would show up in one of the columns below.
  EXPECT_EQ(d->Execute(QStringLiteral("insert into J4Protocol(EvDate, Login, Amount, LogText) "
                                      "values (?, ?, ?, ?)"),
                       {when, QStringLiteral("Сидоров"), 1.25, Variant()}),
            1);
  const auto rows = d->OpenRowSet(
      QStringLiteral("select EvDate, Login, Amount, LogText from J4Protocol where Login = ?"),
      {QStringLiteral("Сидоров")});
  ASSERT_EQ(rows->RowCount(), 1u);
  EXPECT_EQ(rows->Data(0).Date(0), when);
  EXPECT_EQ(rows->Data(1).Text(0), "Сидоров");
  EXPECT_DOUBLE_EQ(rows->Data(2).Float(0), 1.25);
  EXPECT_TRUE(rows->Data(3).IsNull(0));
}

TEST_P(DriverContract, TextInAParameterIsDataNotSql) {
  auto d = Open(
      "create table t (v varchar(32)); insert into t values ('it''s'), ('50%'), "
      "('a_b'), ('[x]'), ('plain')");
  // Each of these has a meaning in SQL or in a LIKE pattern. As a bound value it must match just
  // the one row that holds the same text.
  for (const char* v : {"it's", "50%", "a_b", "[x]"})
    EXPECT_EQ(Count(*d, "select count(*) from t where v = ?", {Variant(v)}), 1) << v;
  // Pasted into the statement, this would make the condition true for all five rows. As data it
  // matches none.
  EXPECT_EQ(Count(*d, "select count(*) from t where v = ?", {Variant("' or '1'='1")}), 0);
  EXPECT_EQ(Count(*d, "select count(*) from t"), 5);
}

TEST_P(DriverContract, NullParametersAreNullsAndNotEmpty) {
  auto d = Open("create table t (i int, s varchar(10), d datetime)");
  EXPECT_EQ(d->Execute(QStringLiteral("insert into t values (?, ?, ?)"),
                       {Variant(), Variant(), Variant()}),
            1);
  EXPECT_EQ(d->Execute(QStringLiteral("insert into t values (?, ?, ?)"),
                       {Variant(1), Variant(QString("")), Variant()}),
            1);
  // A NULL parameter without a type makes the condition true for every row. SQLite sorts NULL
  // first, so row 0 is the one with three NULLs and row 1 the one with i = 1 and an empty s.
  auto rows = d->OpenRowSet(QStringLiteral("select i, s, d from t where ? is null order by i"),
                            {Variant()});
  ASSERT_EQ(rows->RowCount(), 2u);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(rows->Data(c).IsNull(0)) << c;
  EXPECT_FALSE(rows->Data(1).IsNull(1));
  EXPECT_EQ(rows->Data(1).Text(1), QString(""));
  // Equality with NULL is never true, so a NULL parameter finds nothing, not even the row where s
  // is NULL. The driver must not turn it into "is null" or into empty text.
  EXPECT_EQ(Count(*d, "select count(*) from t where s = ?", {Variant()}), 0);
  EXPECT_EQ(Count(*d, "select count(*) from t where s is null"), 1);
}

// ---- statements and results

TEST_P(DriverContract, ExecuteReturnsTheRowsTouched) {
  auto d =
      Open("create table t (k int, v varchar(8)); insert into t values (1,'a'),(2,'b'),(3,'c')");
  // k < 3 matches rows 1 and 2, so two are touched and both become 'z'. With the insert of 'd' and
  // the later delete of both 'z' rows, 'c' and 'd' remain, the final count of 2.
  EXPECT_EQ(
      d->Execute(QStringLiteral("update t set v = ? where k < ?"), {Variant("z"), Variant(3)}), 2);
  EXPECT_EQ(
      d->Execute(QStringLiteral("update t set v = ? where k > ?"), {Variant("y"), Variant(9)}), 0);
  EXPECT_EQ(d->Execute(QStringLiteral("insert into t values (?, ?)"), {Variant(4), Variant("d")}),
            1);
  EXPECT_EQ(d->Execute(QStringLiteral("delete from t where v = ?"), {Variant("z")}), 2);
  EXPECT_EQ(d->Execute(QStringLiteral("delete from t where v = ?"), {Variant("nobody")}), 0);
  // A statement that changes the schema touches no rows and returns 0.
  EXPECT_EQ(d->Execute(QStringLiteral("create table Other(x int)"), {}), 0);
  EXPECT_EQ(Count(*d, "select count(*) from t"), 2);
}

TEST_P(DriverContract, AStatementWithoutRowsIsNoResultSetButStillRuns) {
  // ENoResultSet is thrown after the update has taken effect: both rows hold 'q'. A caller that
  // catches it must not run the statement again.
  auto d = Open("create table t (v varchar(8)); insert into t values ('a'), ('b')");
  const QString message = ErrorOf<db::ENoResultSet>(
      [&] { d->OpenRowSet(QStringLiteral("update t set v = ?"), {Variant("q")}); });
  EXPECT_EQ(message, QString::fromLatin1(db::msg::kNoResultSet));
  EXPECT_EQ(Count(*d, "select count(*) from t where v = 'q'"), 2);
}

TEST_P(DriverContract, ARejectedStatementGivesTheEnginesTextAndCodes) {
  auto d = Open("create table t (v int)");
  try {
    d->OpenRowSet(QStringLiteral("select * from no_such_table"), {});
    FAIL() << "a statement on no table ran";
  } catch (const db::ENoResultSet&) {
    // Caught ahead of EDatabaseError so that the two failures are told apart: a statement that was
    // rejected must not look like one that ran and gave no rows.
    FAIL() << "taken for a statement without rows";
  } catch (const db::EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QLatin1String("no such table: no_such_table")))
        << e.Message().toStdString();
    EXPECT_EQ(e.SqlState(), QLatin1String(GetParam().rejectedState));
    // The engine's own code has to come through unchanged, also by way of the ODBC driver manager.
    EXPECT_EQ(e.NativeCode(), 1) << "SQLite's SQLITE_ERROR";
  }
}

TEST_P(DriverContract, TransactionsCommitAndRollBack) {
  auto d = Open("create table t (v int)");
  // A second connection sees only what has been committed, so its counts show what really reached
  // the file.
  auto other = GetParam().open(path_);
  d->BeginTransaction();
  d->Execute(QStringLiteral("insert into t values (?)"), {Variant(1)});
  d->Rollback();
  EXPECT_EQ(Count(*other, "select count(*) from t"), 0);
  d->BeginTransaction();
  // The refused second begin must leave the first transaction open: the insert and the commit
  // after it still have to work.
  EXPECT_TRUE(
      ErrorOf([&] { d->BeginTransaction(); }).contains(QLatin1String(GetParam().secondBegin)));
  d->Execute(QStringLiteral("insert into t values (?)"), {Variant(2)});
  d->Commit();
  EXPECT_EQ(Count(*other, "select count(*) from t"), 1);
  // The commit above ended the transaction, so there is nothing left to commit and the driver has
  // to say so.
  EXPECT_TRUE(ErrorOf([&] { d->Commit(); }).contains(QLatin1String(GetParam().idleCommit)));
  // The rows written in autocommit again reach the file at once.
  d->Execute(QStringLiteral("insert into t values (3)"), {});
  // Another connection can write only if the insert before it has released its lock. The rows are
  // then 2, 3 and 4, as 1 was rolled back.
  EXPECT_NO_THROW(support::ExecOn(path_, "insert into t values (4)"));
  EXPECT_EQ(Count(*d, "select count(*) from t"), 3);
}

TEST_P(DriverContract, ATransactionGuardRollsBackUnlessCommitted) {
  auto d = Open("create table t (v int)");
  {
    // The scope ends without a Commit, so the guard's destructor rolls the insert back.
    db::Transaction transaction(*d);
    d->Execute(QStringLiteral("insert into t values (1)"), {});
  }
  EXPECT_EQ(Count(*d, "select count(*) from t"), 0);
  {
    db::Transaction transaction(*d);
    d->Execute(QStringLiteral("insert into t values (2)"), {});
    // After this the destructor has nothing to undo, and the row stays.
    transaction.Commit();
  }
  EXPECT_EQ(Count(*d, "select count(*) from t"), 1);
  // Either way the transaction has ended: a new one begins.
  EXPECT_NO_THROW({
    db::Transaction next(*d);
    next.Commit();
  });
}

TEST_P(DriverContract, OneOfSeveralEqualRowsIsWritten) {
  auto d = Open("create table d (v varchar(8)); insert into d values ('dup'), ('dup'), ('x')");
  // The one-row statements are built from names and conditions that the caller has already quoted.
  const QString table = d->QuoteIdentifier(QStringLiteral("d"));
  const QString v = d->QuoteIdentifier(QStringLiteral("v"));
  // The parameters follow the order of the marks in the statement: first the new value, then the
  // condition. Two rows match 'dup' but only one may change, hence the result 1.
  EXPECT_EQ(
      d->Execute(d->UpdateOneRowSql(table, v + QStringLiteral(" = ?"), v + QStringLiteral(" = ?")),
                 {Variant("new"), Variant("dup")}),
      1);
  EXPECT_EQ(Count(*d, "select count(*) from d where v = 'dup'"), 1);
  // One 'dup' is left at this point. Deleting it leaves 'new' and 'x', so the counts below are 2
  // and 1.
  EXPECT_EQ(d->Execute(d->DeleteOneRowSql(table, v + QStringLiteral(" = ?")), {Variant("dup")}), 1);
  EXPECT_EQ(Count(*d, "select count(*) from d"), 2);
  EXPECT_EQ(Count(*d, "select count(*) from d where v = 'new'"), 1);
}

// A quote inside a name is written twice and the whole is put in quotes, so a"b becomes "a""b" and
// cannot end the identifier early.
TEST_P(DriverContract, QuoteIdentifierDoublesQuotes) {
  auto d = Open("create table t (v int)");
  EXPECT_EQ(d->QuoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

// Every DriverContract test runs once for each driver, under the driver's name.
INSTANTIATE_TEST_SUITE_P(Drivers, DriverContract, ::testing::Values(kEmbedded, kOdbc),
                         [](const auto& info) { return KindName(info.param); });

}  // namespace
