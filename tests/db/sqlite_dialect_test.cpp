// The server's dialect as the embedded engine reads it: batches without separators, literals,
// comments, quoted names, "if", temporary tables and parameters spread over statements.
#include "support/TempDb.h"

#include "db/Errors.h"
#include "db/sqlite/SqliteDriver.h"

#include <gtest/gtest.h>

namespace {

// The values in `params` go to the '?' markers in the order in which these stand in the batch.
struct BatchCase {
  const char* name;
  const char* batch;
  std::vector<db::Variant> params;
  const char* expected;  // the rows of the first set, their values joined by ',' and rows by '|'
};

// The cases have no name generator, so their test names end in a number; this puts the readable
// name beside it in the output.
void PrintTo(const BatchCase& c, std::ostream* os) {
  *os << c.name;
}

// Values are not escaped, so a case whose text holds ',' or '|' would be ambiguous. NULL is
// written as a word to tell it from empty text.
QString Flatten(const db::RowSet& rows) {
  QStringList out;
  for (size_t r = 0; r < rows.RowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < rows.ColumnCount(); ++c)
      row << (rows.Data(c).IsNull(r) ? QStringLiteral("NULL") : rows.Data(c).Text(r));
    out << row.join(u',');
  }
  return out.join(u'|');
}

class Dialect : public ::testing::TestWithParam<BatchCase> {
 protected:
  // Each test gets a directory and a file of its own. T is there for the cases that must find a
  // permanent table.
  void SetUp() override { support::MakeDb(dir_.Path("d.db"), "create table T(x int)"); }
  support::TempDir dir_;
};

TEST_P(Dialect, FirstRowSet) {
  // A new session for each case keeps its temporary tables from meeting those of another case.
  auto driver = db::OpenSqlite(dir_.Path("d.db"));
  const BatchCase& c = GetParam();
  EXPECT_EQ(Flatten(*driver->OpenRowSet(QString::fromUtf8(c.batch), c.params)),
            QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Dialect,
    ::testing::Values(
        BatchCase{"LineComment", "select 'a' -- select 'b'\r\n", {}, "a"},
        BatchCase{"BlockComment", "/* drop table T */ select 'a' /* ; select 'b' */", {}, "a"},
        BatchCase{"NestedComment", "/* a /* b */ select 'x' */ select 'y'", {}, "y"},
        BatchCase{"KeywordsInLiteral", "select 'it''s select; drop'", {}, "it's select; drop"},
        BatchCase{"UnicodeLiteral", "select N'Привет'", {}, "Привет"},
        BatchCase{"BracketNames",
                  "create table #t([my col] int, \"a\"\"b\" int) insert into #t values (1, 2) "
                  "select [my col], [a\"b] from #t",
                  {},
                  "1,2"},
        BatchCase{"InsertSelect",
                  "create table #a(x int) create table #b(x int) insert into #a values (1) "
                  "insert into #a values (2) insert into #b select x from #a "
                  "select count(*) from #b",
                  {},
                  "2"},
        BatchCase{"Union", "select 1 union all select 2", {}, "1|2"},
        BatchCase{"SubqueryInParentheses", "select (select 5), 6", {}, "5,6"},
        BatchCase{"Semicolons",
                  "create table #s(x int); insert into #s values (5);select x from #s",
                  {},
                  "5"},
        BatchCase{"IfFalseSkipsOneStatement",
                  "if ( OBJECT_ID('tempdb..#none') is not null ) drop table #none select 'ok'",
                  {},
                  "ok"},
        BatchCase{"IfTrue",
                  "create table #y(x int) if (OBJECT_ID('tempdb..#Y') is not null) select 'has'",
                  {},
                  "has"},
        BatchCase{
            "ObjectIdOfPermanentTable", "if (OBJECT_ID('t') is not null) select 'T'", {}, "T"},
        BatchCase{"IfOnParameterTrue", "if (? = 1) select 'one' select 'two'", {1}, "one"},
        BatchCase{
            "IfOnParameterFalse", "if (? = 1) select ? select ?", {2, "skipped", "two"}, "two"},
        BatchCase{"ParametersSpread",
                  "create table #p(a int, b varchar(10)) insert into #p values (?, ?) "
                  "insert into #p values (?, ?) select b from #p where a = ?",
                  {1, "x", 2, "y", 2},
                  "y"},
        BatchCase{"TempNamesIgnoreCase",
                  "create table #MiXed(x int) insert into #mixed values (3) select x from #MIXED",
                  {},
                  "3"},
        BatchCase{"TempNamesIgnoreCyrillicCase",
                  "create table #Имя(x int) insert into #имя values (7) select x from #ИМЯ",
                  {},
                  "7"},
        BatchCase{"TempColumnQualified",
                  "create table #q(x int) insert into #q values (4) select #q.x from #q",
                  {},
                  "4"},
        BatchCase{"DropIfExists", "drop table if exists #gone select 1", {}, "1"},
        BatchCase{"LaterStatementsStillRun",
                  "create table #r(x int) select 'first' insert into #r values (1) "
                  "select count(*) from #r",
                  {},
                  "first"}));

TEST(DialectRuns, StatementsAfterTheFirstRowSetRun) {
  support::TempDir dir;
  support::MakeDb(dir.Path("d.db"), "create table T(x int)");
  auto driver = db::OpenSqlite(dir.Path("d.db"));
  // The row set is dropped on purpose. The insert must be done by the time the call returns, not
  // when someone reads on; otherwise the next query would find T empty.
  driver->OpenRowSet(QStringLiteral("select 1 insert into T values (9)"), {});
  EXPECT_EQ(Flatten(*driver->OpenRowSet(QStringLiteral("select x from T"), {})), "9");
}

// The message is compared as a whole, so even a change in punctuation fails the case.
struct ErrorCase {
  const char* name;
  const char* batch;
  std::vector<db::Variant> params;
  const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class DialectErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DialectErrors, Message) {
  // Declared before the driver and so destroyed after it: the session closes its file while the
  // directory still exists.
  support::TempDir dir;
  support::MakeDb(dir.Path("d.db"), "create table T(x int)");
  auto driver = db::OpenSqlite(dir.Path("d.db"));
  try {
    driver->OpenRowSet(QString::fromUtf8(GetParam().batch), GetParam().params);
    // Reached when nothing was thrown. An exception of a kind other than EDatabaseError is not
    // caught here and fails the test by itself.
    FAIL() << "the batch ran";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().message));
  }
}

// Some messages come from the dialect layer and some from the engine. The parameter count is
// checked both ways: two markers with one value, and no marker with one value. SQLite may by
// default read an unknown name in double quotes as a text literal, so DoubleQuotesAreNames makes
// sure it stays an error. "temp.#nothing" shows that a '#' name is looked up in the temp schema,
// so a permanent table cannot answer for it. The literal that never closes is quoted from its
// opening mark to the end of the batch.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialectErrors,
    ::testing::Values(
        ErrorCase{"UnclosedLiteral",
                  "select 'abc",
                  {},
                  "Unclosed quotation mark after the character string 'abc'."},
        ErrorCase{"UnclosedComment", "select 1 /* no end", {}, "Missing end comment mark '*/'."},
        ErrorCase{"IfWithoutStatement",
                  "if (1 = 1)",
                  {},
                  "Incorrect syntax near 'if': no statement follows."},
        ErrorCase{"TooFewParameters",
                  "select ?, ?",
                  {1},
                  "The command holds 2 parameter markers, 1 values given"},
        ErrorCase{"TooManyParameters",
                  "select 1",
                  {1},
                  "The command holds 0 parameter markers, 1 values given"},
        ErrorCase{
            "Variable", "select @x", {}, "Only '?' parameter markers are supported: select @x"},
        ErrorCase{"DoubleQuotesAreNames", "select \"no such\"", {}, "no such column: no such"},
        ErrorCase{
            "TempTableOfNobody", "select * from #nothing", {}, "no such table: temp.#nothing"},
        ErrorCase{"GlobalTempTable",
                  "select * from ##shared",
                  {},
                  "Global temporary tables are not supported: ##shared"}));

}  // namespace
