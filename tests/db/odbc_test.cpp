// The ODBC driver through the real driver manager, where it goes beyond what every driver
// promises (driver_contract_test.cpp): the SQLite ODBC driver for block fetches, long values
// and column descriptions; the FreeTDS driver against a server that is not there and against
// the scripted peer.

#include "db/DataLink.h"
#include "db/DbMessages.h"
#include "db/Driver.h"
#include "db/Errors.h"
#include "db/odbc/OdbcDriver.h"
#include "db/odbc/PlainSelect.h"
#include "support/BrowserPeer.h"
#include "support/ErrorOf.h"
#include "support/LongText.h"
#include "support/TdsPeer.h"
#include "support/TempDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using db::DateTime;
using db::Variant;

using support::ClosedPort;
using support::ErrorOf;
using support::HoldsUtf16;
using support::LoopbackPeer;
using support::Tokens;

/// A fresh SQLite file opened through the driver manager with the SQLite3 ODBC driver.
class SqliteOdbc : public ::testing::Test {
 protected:
  // Builds the file from the schema first, then connects to it by path. The caller owns the
  // driver.
  std::unique_ptr<db::Driver> Open(const std::string& schema) {
    path_ = dir_.Path(QStringLiteral("t.db"));
    support::MakeDb(path_, schema.c_str());
    return db::OpenOdbc(QStringLiteral("Driver=SQLite3;Database=") + path_, 5, 5);
  }

  // Lives as long as the fixture, so a driver held in a local variable of a test is closed before
  // the directory goes.
  support::TempDir dir_;
  QString path_;
};

// ---- statements and results

TEST_F(SqliteOdbc, FailuresCarryTheDriversTextAndState) {
  auto d = Open("create table t (v int)");
  QString message =
      ErrorOf([&] { d->OpenRowSet(QStringLiteral("select * from no_such_table"), {}); });
  EXPECT_TRUE(message.contains(QLatin1String("no such table: no_such_table")))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QLatin1String("(SQLSTATE "))) << message.toStdString();
  // The table has one column, so two values make the statement fail. This covers the Execute path;
  // the message above came from OpenRowSet.
  message = ErrorOf([&] { d->Execute(QStringLiteral("insert into t values (1, 2)"), {}); });
  EXPECT_TRUE(message.contains(QLatin1String("SQLite"))) << message.toStdString();
}

TEST_F(SqliteOdbc, ManyRowsComeInBlocks) {
  // The recursive query counts i from 1 to 3000. Each row's values are computed from i, so the
  // checks below can work out what any row must hold.
  auto d = Open(
      "create table big (id integer primary key, n int, login varchar(32), ev datetime, f float);"
      "with recursive c(i) as (select 1 union all select i + 1 from c where i < 3000) "
      "insert into big select i, case when i % 7 = 0 then null else i * 3 end, "
      "'пользователь_' || i, datetime('2024-01-01', '+' || i || ' minutes'), i / 4.0 from c");
  auto rows = d->OpenRowSet(QStringLiteral("select * from big order by id"), {});
  ASSERT_EQ(rows->RowCount(), 3000u);
  int64_t idSum = 0, nSum = 0;
  size_t nulls = 0;
  // Adding up whole columns catches a row lost, repeated or misread anywhere, without 3000
  // separate expectations.
  for (size_t r = 0; r < rows->RowCount(); ++r) {
    idSum += rows->Data(0).Int(r);
    if (rows->Data(1).IsNull(r))
      ++nulls;
    else
      nSum += rows->Data(1).Int(r);
  }
  EXPECT_EQ(idSum, 3000 * 3001 / 2);
  // 3000 / 7 rounds down to 428, the number of ids that are multiples of 7 and so have a null n.
  EXPECT_EQ(nulls, 428u);
  // Three times the sum of the ids that are not multiples of 7: 3 * (4501500 - 642642) = 11576574.
  EXPECT_EQ(nSum, 3 * (3000 * 3001 / 2 - 7 * (428 * 429 / 2)));
  // The first row, the last, and the two on either side of index 1024. Row r has id r + 1, so row
  // 1023 must hold 1024 in its login and 256.0 in f.
  for (size_t r : {size_t{0}, size_t{1023}, size_t{1024}, size_t{2999}}) {
    EXPECT_EQ(rows->Data(2).Text(r), QStringLiteral("пользователь_%1").arg(r + 1));
    EXPECT_EQ(rows->Data(4).Float(r), static_cast<double>(r + 1) / 4.0);
  }
  EXPECT_EQ(rows->Data(3).Date(0), DateTime::FromParts(2024, 1, 1, 0, 1, 0));
  // 3000 minutes are 50 hours, which is two days and two hours after midnight on 1 January.
  EXPECT_EQ(rows->Data(3).Date(2999), DateTime::FromParts(2024, 1, 3, 2, 0, 0));
}

TEST_F(SqliteOdbc, LongValuesAreReadWhole) {
  auto d = Open("create table t (id integer primary key, body text, tag varchar(8))");
  const QString big = support::LongMixedText();
  // Long text, NULL, an empty string and a short one, in that order. SQLite numbers the rows
  // itself, so order by id returns them as they were inserted.
  for (const Variant& v : {Variant(big), Variant(), Variant(QString("")), Variant("short")})
    d->Execute(QStringLiteral("insert into t (body, tag) values (?, 'x')"), {v});
  // The long column comes before tag, so the test also shows that reading it in full does not
  // disturb the column after it.
  auto rows = d->OpenRowSet(QStringLiteral("select body, tag from t order by id"), {});
  ASSERT_EQ(rows->RowCount(), 4u);
  // Compared inside EXPECT_TRUE so that a failure does not print the whole text.
  EXPECT_TRUE(rows->Data(0).Text(0) == big) << "the long text came back changed";
  EXPECT_TRUE(rows->Data(0).IsNull(1));
  // An empty string must not turn into NULL on its way through the driver.
  EXPECT_FALSE(rows->Data(0).IsNull(2));
  EXPECT_EQ(rows->Data(0).Text(2), QString(""));
  EXPECT_EQ(rows->Data(0).Text(3), QStringLiteral("short"));
  EXPECT_EQ(rows->Data(1).Text(3), QStringLiteral("x"));
}

TEST_F(SqliteOdbc, AValueLongerThanItsColumnIsAnErrorNotCutShort) {
  // SQLite keeps whatever it is given, whatever the declared length.
  auto d = Open("create table t (v varchar(4)); insert into t values ('abcdefgh')");
  // The error has to come from OpenRowSet itself, not later when a cell is read, so a caller never
  // holds a row set with a shortened value.
  const QString message = ErrorOf([&] { d->OpenRowSet(QStringLiteral("select v from t"), {}); });
  EXPECT_TRUE(message.contains(QLatin1String("longer than the column's declared size (4)")))
      << message.toStdString();
}

TEST_F(SqliteOdbc, ColumnsAreDescribed) {
  // Five real columns and, in the select below, one expression. The declared types matter here,
  // since SQLite itself does not enforce them.
  auto d = Open(
      "create table m (id integer primary key, login varchar(32), ev datetime, f float, n int);"
      "insert into m values (1, 'u', '2024-05-06 07:08:09', 1.5, 7)");
  auto rows =
      d->OpenRowSet(QStringLiteral("select id, login, ev, f, n, login || '!' as shout from m"), {});
  ASSERT_EQ(rows->ColumnCount(), 6);
  const auto& c = rows->Columns();
  const char* names[] = {"id", "login", "ev", "f", "n", "shout"};
  const db::ColumnType types[] = {db::ColumnType::Integer,  db::ColumnType::String,
                                  db::ColumnType::DateTime, db::ColumnType::Float,
                                  db::ColumnType::Integer,  db::ColumnType::String};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(c[i].name, QString::fromUtf8(names[i]));
    EXPECT_EQ(c[i].type, types[i]) << names[i];
  }
  EXPECT_EQ(c[1].size, 32);
  // Stops before the sixth column, which is an expression and has no base column to name. Only id,
  // the primary key, may be marked as a key.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c[i].baseTable, QStringLiteral("m")) << names[i];
    EXPECT_EQ(c[i].baseColumn, QString::fromUtf8(names[i]));
    EXPECT_EQ(c[i].isKey, i == 0) << names[i];
    EXPECT_FALSE(c[i].readOnly) << names[i];
  }
  EXPECT_TRUE(c[5].baseColumn.isEmpty());
  // An expression cannot be written back. Its presence does not stop the row set from naming its
  // base table, as the next check shows.
  EXPECT_TRUE(c[5].readOnly);
  EXPECT_EQ(rows->BaseTable(), QStringLiteral("m"));
  EXPECT_EQ(rows->Data(2).Date(0), DateTime::FromParts(2024, 5, 6, 7, 8, 9));
  EXPECT_EQ(rows->Data(5).Text(0), QStringLiteral("u!"));
}

// ---- which statements name their base table

struct SelectCase {
  const char* sql;
  const char* table;    ///< empty: not a plain single-table select
  const char* columns;  ///< "*", or the read columns joined by ',' ("" for an expression)
};

void PrintTo(const SelectCase& c, std::ostream* os) {
  *os << c.sql;
}

class PlainSelectParse : public ::testing::TestWithParam<SelectCase> {};

TEST_P(PlainSelectParse, FindsTheOneTable) {
  const SelectCase& c = GetParam();
  const auto plain = db::odbc::ParsePlainSelect(QString::fromUtf8(c.sql));
  if (*c.table == '\0') {
    // The streamed text is evaluated only if the expectation fails, which is when plain has a
    // value to read.
    EXPECT_FALSE(plain.has_value()) << plain->table.toStdString();
    return;
  }
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->table, QString::fromUtf8(c.table));
  // A star select is reported by a flag, so its column list is not compared.
  if (std::string(c.columns) == "*") {
    EXPECT_TRUE(plain->star);
  } else {
    EXPECT_FALSE(plain->star);
    QStringList columns;
    // An expression adds an empty entry and keeps its place, so positions still match the result's
    // columns: "Oper + 1 as Next" is the gap in "Login,Oper,,Log Text".
    for (const QString& col : plain->columns) columns << col;
    EXPECT_EQ(columns.join(u','), QString::fromUtf8(c.columns));
  }
}

// Accepted statements lose their aliases, qualifiers and brackets: "p.Oper as Op" gives Oper and
// "[Log Text] Txt" gives Log Text. Joins, unions, distinct, top, grouping, a schema prefix, a
// derived table, a second statement or an unclosed quote all give no table. The subquery inside
// "IN (SELECT 1)" does not count against its statement.
INSTANTIATE_TEST_SUITE_P(
    Statements, PlainSelectParse,
    ::testing::Values(
        SelectCase{"select * from J4Protocol\r\n", "J4Protocol", "*"},
        SelectCase{"select * from J4Protocol Where (Login LIKE ?) and (LogText like ?) Order By "
                   "EvDate DESC,Login\r\n",
                   "J4Protocol", "*"},
        SelectCase{"SELECT p.* FROM [J4 Protocol] p WHERE p.Oper IN (SELECT 1) ;", "J4 Protocol",
                   "*"},
        SelectCase{"select Login, p.Oper as Op, Oper + 1 as Next, [Log Text] Txt from t p", "t",
                   "Login,Oper,,Log Text"},
        SelectCase{"select * from #oper_name", "#oper_name", "*"},
        SelectCase{"select * from a join b on a.x = b.x", "", ""},
        SelectCase{"select * from a, b", "", ""},
        SelectCase{"select * from a union select * from b", "", ""},
        SelectCase{"select * from a where x = 1 union all select * from b", "", ""},
        SelectCase{"select distinct Login from t", "", ""},
        SelectCase{"select top 10 * from t", "", ""},
        SelectCase{"select Login, count(*) from t group by Login", "", ""},
        SelectCase{"select * from dbo.t", "", ""},
        SelectCase{"select * from (select 1 as x) q", "", ""},
        SelectCase{"select * from t; select * from u", "", ""},
        SelectCase{"select * from t where a = 1 drop table t", "", ""},
        SelectCase{"select *, Login from t", "", ""}, SelectCase{"select * into u from t", "", ""},
        SelectCase{"create table #x (a int) select * from #x", "", ""},
        SelectCase{"select * from t where a = 'unclosed", "", ""}));

// ---- FreeTDS against a server that is not there, or a scripted one

class FreeTdsLogin : public ::testing::Test {
 protected:
  // Clears settings inherited from the environment, so the results do not depend on the machine
  // the tests run on.
  void SetUp() override {
    ::unsetenv("J4P_ODBC_DRIVER");
    ::unsetenv("TDSVER");
  }
  // Returns the text of the failure, not a connection. The password is placed between double
  // quotes so that a semicolon in it does not end the value; a caller whose password holds a
  // double quote must double it first.
  QString Connect(int port, const QString& password, const char* extra = "") {
    // The port is filled in first, then the password and the extra text in one call. That single
    // pass keeps a percent sign and digit inside the password from being taken for a placeholder.
    return ErrorOf([&] {
      db::OpenDriver(QStringLiteral("Data Source=127.0.0.1,%1;User ID=sa;Password=\"%2\";"
                                    "Initial Catalog=Сметы;Application Name=J4Prot;%3")
                         .arg(port)
                         .arg(password, QString::fromUtf8(extra)),
                     QStringLiteral("SQLOLEDB.1"));
    });
  }
};

TEST_F(FreeTdsLogin, ClosedPortGivesOneClearErrorWithoutThePassword) {
  const QString password = QStringLiteral("Cl0sed;D00r");
  const QString message = Connect(ClosedPort(), password);
  EXPECT_TRUE(message.contains(QLatin1String("[FreeTDS]"))) << message.toStdString();
  // The closing bracket is left out on purpose of the match: any state of class 08, the connection
  // errors, is accepted.
  EXPECT_TRUE(message.contains(QLatin1String("(SQLSTATE 08"))) << message.toStdString();
  EXPECT_FALSE(message.contains(password));
  // The part after the semicolon is checked separately, since a string cut at that semicolon would
  // show only this half.
  EXPECT_FALSE(message.contains(QLatin1String("D00r")));
}

TEST_F(FreeTdsLogin, ServerThatNeverAnswersEndsAtTheLoginTimeout) {
  // The time-out of one second in the connection string is what has to end the attempt, as this
  // peer sends nothing.
  LoopbackPeer peer(LoopbackPeer::Mode::Silent);
  const QString password = QStringLiteral("S1lent-pw");
  const QString message = Connect(peer.Port(), password, "Connect Timeout=1");
  EXPECT_TRUE(message.contains(QLatin1String("(SQLSTATE HYT00)"))) << message.toStdString();
  EXPECT_FALSE(message.contains(password));
}

class FreeTdsCredentials : public FreeTdsLogin,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(FreeTdsCredentials, ReachTheServerUnchanged) {
  LoopbackPeer peer(LoopbackPeer::Mode::ReadLogin);
  const QString password = QString::fromUtf8(GetParam());
  // A separate copy, because the data link needs each double quote doubled (quote"d' becomes
  // quote""d') while the checks need the password as the user typed it.
  QString quoted = password;
  quoted.replace(u'"', QLatin1String("\"\""));
  const QString message = Connect(peer.Port(), quoted, "Connect Timeout=3");
  // A failure is expected even though the login is sent; the test is about what the peer received
  // and what the message reveals.
  EXPECT_FALSE(message.isEmpty());
  EXPECT_FALSE(message.contains(password)) << "the message shows the password";
  const auto login = peer.Captured();
  // Nothing captured means the fields below cannot be read, so the test stops.
  ASSERT_TRUE(login.has_value()) << "no login reached the peer";
  EXPECT_TRUE(login->password == password) << "the password arrived changed";
  EXPECT_EQ(login->user, QStringLiteral("sa"));
  EXPECT_EQ(login->database, QStringLiteral("Сметы"));
  EXPECT_EQ(login->app, QStringLiteral("J4Prot"));
}

// Each value holds something that one of the connection string formats or encodings could alter:
// separators, braces, quotes, Cyrillic letters, and blanks at both ends.
INSTANTIATE_TEST_SUITE_P(Passwords, FreeTdsCredentials,
                         ::testing::Values("plain", "semi;colon", "close}brace", "{open",
                                           "Пароль-1", "  spaced  ", "quote\"d'"));

}  // namespace

namespace {

/// The FreeTDS driver logged in to a scripted peer: what this driver makes of SQL Server's
/// answers (several results, errors, row counts) and what it sends.
class FreeTdsScripted : public FreeTdsLogin {
 protected:
  // Hides the Connect of the base class: this one returns the open driver and lets a failed login
  // throw. Tests declare the peer before the driver, so the driver is destroyed first, while the
  // peer still exists.
  std::unique_ptr<db::Driver> Connect(LoopbackPeer& peer) {
    return db::OpenDriver(
        QStringLiteral("Data Source=127.0.0.1,%1;User ID=sa;Password=x;Connect Timeout=3")
            .arg(peer.Port()),
        QStringLiteral("SQLOLEDB.1"));
  }
  // Looks in the request's text and also for the UTF-16 form in its raw bytes, so that names and
  // parameter values outside the statement text are found too.
  static bool Has(const LoopbackPeer::Request& r, const char* text) {
    const QString t = QString::fromUtf8(text);
    return r.text.contains(t) || HoldsUtf16(r.bytes, t);
  }
};

TEST_F(FreeTdsScripted, RowCountsBeforeTheFirstRowsArePassedOverAndTheRestDrained) {
  // The script is asked for each request and answers by the first piece of text it recognises. In
  // these scripts a Done with 0x11 has more results after it.
  LoopbackPeer peer(LoopbackPeer::Mode::Scripted, [](const LoopbackPeer::Request& r) {
    if (Has(r, "select 42"))
      return Tokens()
          .Done(0x11, 1)
          .Done(0x11, 2)
          .Columns({"answer", "$word"})
          .Row({"42", "Ответ"})
          .Row({nullptr, nullptr})
          .Done(0x11, 2)
          .Columns({"other"})
          .Row({"7"})
          .Done(0x10, 1);
    if (Has(r, "update t")) return Tokens().Done(0x10, 3);
    // Other requests still get an ending, so a statement the script does not know leaves nobody
    // waiting.
    return Tokens().Done(0, 0);
  });
  // The expected row set is the first result that has columns. The two counts ahead of it are
  // skipped, and the result named "other" is read off and dropped.
  auto d = Connect(peer);
  auto rows = d->OpenRowSet(
      QStringLiteral("insert into a values (1) insert into b values (2) select 42 as answer, "
                     "N'Ответ' as word"),
      {});
  ASSERT_EQ(rows->ColumnCount(), 2);
  ASSERT_EQ(rows->RowCount(), 2u);
  EXPECT_EQ(rows->Columns()[0].name, QStringLiteral("answer"));
  // The script gives both columns as text; the types come from how it describes them. The plain
  // name is expected as an integer, the one marked with $ as a wide string of size 100.
  EXPECT_EQ(rows->Columns()[0].type, db::ColumnType::Integer);
  EXPECT_EQ(rows->Columns()[1].type, db::ColumnType::WideString);
  EXPECT_EQ(rows->Columns()[1].size, 100);
  EXPECT_EQ(rows->Data(0).Int(0), 42);
  EXPECT_EQ(rows->Data(1).Text(0), QStringLiteral("Ответ"));
  EXPECT_TRUE(rows->Data(0).IsNull(1));
  EXPECT_TRUE(rows->Data(1).IsNull(1));
  // The session is free for the next statement.
  EXPECT_EQ(d->Execute(QStringLiteral("update t set v = 1"), {}), 3);
}

TEST_F(FreeTdsScripted, ExecuteOfABatchGivesTheCountOfItsLastStatement) {
  LoopbackPeer peer(LoopbackPeer::Mode::Scripted, [](const LoopbackPeer::Request& r) {
    // Counts of 3, 5 and 2 for the three statements; Execute must return the last, 2, and not the
    // first or the sum, 10.
    if (Has(r, "insert into t")) return Tokens().Done(0x11, 3).Done(0x11, 5).Done(0x10, 2);
    // The second statement reports no count of its own, so the 4 from the update remains the
    // result.
    if (Has(r, "create table")) return Tokens().Done(0x11, 4).Done(0x00, 0);
    return Tokens().Done(0, 0);
  });
  auto d = Connect(peer);
  EXPECT_EQ(d->Execute(QStringLiteral("insert into t values (1) update t set v = 2 "
                                      "delete from t where v = 3"),
                       {}),
            2);
  EXPECT_EQ(d->Execute(QStringLiteral("update t set v = 1 create table u (x int)"), {}), 4);
}

TEST_F(FreeTdsScripted, ServerErrorsCarryTheServersText) {
  // The scripts are chosen by words in the statement, some of them placed there in a trailing SQL
  // comment such as "-- counts only".
  LoopbackPeer peer(LoopbackPeer::Mode::Scripted, [](const LoopbackPeer::Request& r) {
    if (Has(r, "nosuch")) return Tokens().Error(208, "Invalid object name 'nosuch'.").Done(0x02, 0);
    if (Has(r, "later"))
      return Tokens()
          .Columns({"n"})
          .Row({"1"})
          .Done(0x11, 1)
          .Error(50000, "a later statement failed")
          .Done(0x02, 0);
    if (Has(r, "counts only")) return Tokens().Done(0x11, 3).Done(0x10, 1);
    // The error arrives after one row has already been sent, so the driver must notice it while
    // fetching.
    if (Has(r, "in a row"))
      return Tokens()
          .Columns({"n"})
          .Row({"1"})
          .Error(8134, "Divide by zero error encountered.")
          .Done(0x02, 1);
    return Tokens().Done(0, 0);
  });
  auto d = Connect(peer);
  const QString message =
      ErrorOf([&] { d->OpenRowSet(QStringLiteral("select * from nosuch"), {}); });
  EXPECT_TRUE(message.contains(QLatin1String("Invalid object name 'nosuch'.")))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QLatin1String("(SQLSTATE "))) << message.toStdString();
  // The server's error number and the state the driver gives it travel beside the text.
  try {
    // Runs the same failing statement again, this time to look at the exception's own fields
    // instead of its text.
    d->OpenRowSet(QStringLiteral("select * from nosuch"), {});
    ADD_FAILURE() << "the peer's error was not raised";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.NativeCode(), 208);
    EXPECT_EQ(e.SqlState(), QStringLiteral("42S02"));
  }
  // Statements that only report counts raise this particular type, which lets a caller tell "no
  // rows to show" from a failure on the server.
  EXPECT_EQ(ErrorOf<db::ENoResultSet>(
                [&] { d->OpenRowSet(QStringLiteral("update x set y = 1 -- counts only"), {}); }),
            QString::fromLatin1(db::msg::kNoResultSet));
  // A failure inside the rows or after them is raised, never a part of the rows.
  EXPECT_TRUE(ErrorOf([&] {
                d->OpenRowSet(QStringLiteral("select 1/0 -- in a row"), {});
              }).contains(QLatin1String("Divide by zero error encountered.")));
  EXPECT_TRUE(ErrorOf([&] {
                d->OpenRowSet(QStringLiteral("select 1 as n select * from later"), {});
              }).contains(QLatin1String("a later statement failed")));
  // After all these failures the same session still takes a statement. The 0 is the script's
  // default answer.
  EXPECT_EQ(d->Execute(QStringLiteral("update t set v = 2"), {}), 0);
}

TEST_F(FreeTdsScripted, PlainSelectNamesItsTableAndKeysAreAskedOnceBeforeIt) {
  LoopbackPeer peer(LoopbackPeer::Mode::Scripted, [](const LoopbackPeer::Request& r) {
    // Tested before the table name, because the request for the keys names the table as well.
    if (Has(r, "sp_pkeys"))
      return Tokens()
          .Columns({"$TABLE_QUALIFIER", "$TABLE_OWNER", "$TABLE_NAME", "$COLUMN_NAME", "KEY_SEQ",
                    "$PK_NAME"})
          .Row({"db", "dbo", "J4Protocol", "id", "1", "pk"})
          .Done(0x10, 1);
    // The ending depends on the kind of request: 0x03, seen below for the select with a parameter,
    // needs a different one from the plain select.
    if (Has(r, "J4Protocol"))
      return Tokens()
          .Columns({"id", "$Login"})
          .Row({"1", "ivanov"})
          .Done(0x10, 1, r.type == 0x03 ? 0xFE : 0xFD);
    return Tokens().Done(0, 0);
  });
  auto d = Connect(peer);
  // The second round must give the same key marks from what the driver remembered, as the count of
  // key requests below confirms.
  for (int i = 0; i < 2; ++i) {
    auto rows = d->OpenRowSet(QStringLiteral("select * from J4Protocol\r\n"), {});
    ASSERT_EQ(rows->RowCount(), 1u);
    EXPECT_EQ(rows->BaseTable(), QStringLiteral("J4Protocol"));
    EXPECT_EQ(rows->Columns()[0].baseColumn, QStringLiteral("id"));
    EXPECT_EQ(rows->Columns()[1].baseColumn, QStringLiteral("Login"));
    EXPECT_TRUE(rows->Columns()[0].isKey);
    EXPECT_FALSE(rows->Columns()[1].isKey);
  }
  auto rows = d->OpenRowSet(QStringLiteral("select * from J4Protocol Where (Login LIKE ?)"),
                            {Variant(QStringLiteral("%Ответ_[x]%"))});
  EXPECT_EQ(rows->Data(1).Text(0), QStringLiteral("ivanov"));

  // Taken after the three selects, so the list covers the whole exchange with the peer.
  const std::vector<LoopbackPeer::Request> sent = peer.Requests();
  int keys = 0;
  for (const auto& r : sent) keys += Has(r, "sp_pkeys") ? 1 : 0;
  EXPECT_EQ(keys, 1) << "the keys of a table are asked once";
  ASSERT_FALSE(sent.empty());
  EXPECT_TRUE(Has(sent.front(), "sp_pkeys")) << "the keys are asked before the select runs";
  // The filter text went as a parameter of its own, not into the statement.
  const auto& last = sent.back();
  EXPECT_EQ(last.type, 0x03);
  EXPECT_TRUE(Has(last, "%Ответ_[x]%"));
  // The question mark of the caller's statement reaches the server as a named parameter.
  EXPECT_TRUE(Has(last, "Login LIKE @P1"));

  // A closing bracket inside a name is doubled, so it cannot end the quoted name early.
  EXPECT_EQ(d->QuoteIdentifier(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
  // TOP (1) keeps the change to a single row even when several rows hold the same values. These
  // calls only build text; nothing is sent.
  EXPECT_EQ(d->UpdateOneRowSql(QStringLiteral("[t]"), QStringLiteral("[v] = ?"),
                               QStringLiteral("[v] = ?")),
            QStringLiteral("UPDATE TOP (1) [t] SET [v] = ? WHERE [v] = ?"));
  EXPECT_EQ(d->DeleteOneRowSql(QStringLiteral("[t]"), QStringLiteral("[v] = ?")),
            QStringLiteral("DELETE TOP (1) FROM [t] WHERE [v] = ?"));
}

TEST_F(FreeTdsScripted, AStatementTheServerNeverAnswersEndsAtTheCommandTimeout) {
  // Both rounds must time out in the same way. They differ in whether the peer answers the cancel,
  // which decides if the session can be used again.
  for (const bool answerCancel : {true, false}) {
    LoopbackPeer peer(
        LoopbackPeer::Mode::Scripted,
        [](const LoopbackPeer::Request& r) {
          // An empty answer is how the script keeps silent, leaving the driver to wait until its
          // own limit.
          return Has(r, "waitfor") ? Tokens() : Tokens().Done(0x10, 0);
        },
        answerCancel);
    // Connected anew in each round, since the second round leaves its session unusable. Declared
    // after the peer, so it closes first.
    auto d = db::OpenOdbc(
        QStringLiteral(
            "Driver={FreeTDS};Server=127.0.0.1;Port=%1;UID=sa;PWD=Wa1ting;TDS_Version=7.4;")
            .arg(peer.Port()),
        3, 1);
    const QString message =
        ErrorOf([&] { d->OpenRowSet(QStringLiteral("waitfor delay '01:00'"), {}); });
    EXPECT_TRUE(message.contains(QLatin1String("(SQLSTATE HYT00)"))) << message.toStdString();
    if (answerCancel) {
      // The server took the cancel: the session goes on.
      EXPECT_EQ(d->Execute(QStringLiteral("update t set v = 1"), {}), 0);
    } else {
      // It did not: the session is given up, and says so.
      const QString next = ErrorOf([&] { d->Execute(QStringLiteral("update t set v = 1"), {}); });
      // 08S01 is the state for a broken communication link, so the caller learns that the
      // connection is lost and not that the statement was wrong.
      EXPECT_TRUE(next.contains(QLatin1String("(SQLSTATE 08S01)"))) << next.toStdString();
    }
  }
}

}  // namespace

namespace {

using support::BrowserPeer;

/// A named instance: its port is asked of the browser, and the login time-out bounds the
/// lookup and the login together.
class NamedInstance : public FreeTdsLogin {
 protected:
  // Keeps a later test from asking a browser that no longer exists.
  void TearDown() override { ::unsetenv("J4P_SQL_BROWSER_PORT"); }
  // Has to be called before Open or Attempt, which look for the browser while connecting. The
  // variable belongs to the process, hence its removal in TearDown.
  void UseBrowser(const BrowserPeer& browser) {
    ::setenv("J4P_SQL_BROWSER_PORT", std::to_string(browser.Port()).c_str(), 1);
  }
  // The data source names an instance and no port, which is what makes the lookup necessary.
  std::unique_ptr<db::Driver> Open(int timeout) {
    return db::OpenDriver(QStringLiteral("Data Source=127.0.0.1\\SQLEXPRESS;User ID=sa;"
                                         "Password=Inst4nce-pw;Connect Timeout=%1")
                              .arg(timeout),
                          QStringLiteral("SQLOLEDB.1"));
  }
  /// The failure of a connection attempt, and how long the attempt took.
  QString Attempt(int timeout, double* seconds) {
    // A steady clock, so that a change of the system time cannot distort the measurement.
    const auto start = std::chrono::steady_clock::now();
    const QString message = ErrorOf([&] { Open(timeout); });
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return message;
  }
  // The length 11 counts the leading byte and the ten letters of the name; the closing zero is
  // added separately, giving 12 bytes.
  static std::string Request() { return std::string("\x04SQLEXPRESS", 11) + '\0'; }
  // An answer for SQLEXPRESS that carries the given TCP port, so a test can point the login at its
  // own peer.
  static std::string Instance(int port) {
    return BrowserPeer::Answer(
        "ServerName;PEER;InstanceName;SQLEXPRESS;IsClustered;No;Version;"
        "16.0.1000.6;tcp;" +
        std::to_string(port) + ";;");
  }
};

class SilentBrowser : public NamedInstance, public ::testing::WithParamInterface<int> {};

TEST_P(SilentBrowser, EndsAtTheLoginTimeoutWithTheInstanceNamed) {
  const int timeout = GetParam();
  // Made without an answer, so it records requests and stays silent.
  BrowserPeer browser;
  UseBrowser(browser);
  double seconds = 0;
  const QString message = Attempt(timeout, &seconds);
  EXPECT_TRUE(message.startsWith(QLatin1String("Provider 'SQLOLEDB.1': ")))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QLatin1String("'SQLEXPRESS'"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QLatin1String("'127.0.0.1'"))) << message.toStdString();
  // The message names the instance, the host and the UDP port, the three things a user needs to
  // find what is blocked.
  EXPECT_TRUE(message.contains(QStringLiteral("UDP port %1").arg(browser.Port())))
      << message.toStdString();
  EXPECT_FALSE(message.contains(QLatin1String("Inst4nce")));
  // The driver's own lookup takes 16 s whatever the time-out.
  EXPECT_GE(seconds, timeout * 0.9);
  // For a time-out of 1 the attempt must last from 0.9 to 3 seconds, for 2 from 1.8 to 6. The
  // lower bound shows that it really waited.
  EXPECT_LT(seconds, timeout * 3.0);
  const std::vector<std::string> requests = browser.Requests();
  // Without this the loop below would pass when nothing was sent. Repeated requests are allowed as
  // long as each has the same bytes.
  ASSERT_FALSE(requests.empty());
  for (const std::string& r : requests) EXPECT_EQ(r, Request());
}

// Two values show that the wait follows the setting and is not a fixed length.
INSTANTIATE_TEST_SUITE_P(Timeouts, SilentBrowser, ::testing::Values(1, 2));

TEST_F(NamedInstance, ThePortTheBrowserGivesIsTheOneLoggedInTo) {
  // Only the update gets 4, so a 4 from Execute proves that the statement reached this server.
  LoopbackPeer server(LoopbackPeer::Mode::Scripted, [](const LoopbackPeer::Request& r) {
    return Tokens().Done(0x10, r.text.contains(QLatin1String("update t")) ? 4 : 0);
  });
  // The server must exist first, because its port is part of the browser's answer.
  BrowserPeer browser(Instance(server.Port()));
  UseBrowser(browser);
  auto d = Open(5);
  EXPECT_EQ(d->Execute(QStringLiteral("update t set v = 1"), {}), 4);
  const auto login = server.Captured();
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->user, QStringLiteral("sa"));
  EXPECT_EQ(login->password, QStringLiteral("Inst4nce-pw"));
  EXPECT_EQ(browser.Requests().front(), Request());
}

TEST_F(NamedInstance, ASilentServerBehindTheBrowserStillEndsAtTheLoginTimeout) {
  LoopbackPeer server(LoopbackPeer::Mode::Silent);
  // The lookup succeeds at once here, so the waiting is all in the login, and the error carries
  // the driver's time-out state.
  BrowserPeer browser(Instance(server.Port()));
  UseBrowser(browser);
  double seconds = 0;
  const QString message = Attempt(2, &seconds);
  EXPECT_TRUE(message.contains(QLatin1String("(SQLSTATE HYT00)"))) << message.toStdString();
  EXPECT_FALSE(message.contains(QLatin1String("Inst4nce")));
  // The limit covers the lookup and the login together; three times the time-out leaves room for a
  // slow machine.
  EXPECT_LT(seconds, 2 * 3.0);
}

// These names contain spaces, which is fine because they are only printed and not used as test
// names.
struct BrowserAnswerCase {
  const char* name;
  std::string answer;
  const char* messagePart;
};

void PrintTo(const BrowserAnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class BrowserAnswers : public NamedInstance,
                       public ::testing::WithParamInterface<BrowserAnswerCase> {};

// Each answer arrives at once but gives no usable port, so the attempt has to fail with a reason
// that fits the answer.
TEST_P(BrowserAnswers, WithoutAPortForTheInstanceAreRefused) {
  BrowserPeer browser(GetParam().answer);
  UseBrowser(browser);
  double seconds = 0;
  const QString message = Attempt(1, &seconds);
  EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().messagePart))) << message.toStdString();
  EXPECT_TRUE(message.contains(QLatin1String("'SQLEXPRESS'"))) << message.toStdString();
  EXPECT_LT(seconds, 3.0);
}

// The first answer describes the right instance with named pipes only, so its message differs from
// the other two. The second offers a TCP port, but for another instance, and must not be used. The
// third is too short to be an answer and counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserAnswers,
    ::testing::Values(
        BrowserAnswerCase{"pipes only",
                          BrowserPeer::Answer("ServerName;PEER;InstanceName;SQLEXPRESS;"
                                              "IsClustered;No;Version;16.0.1000.6;np;\\\\PEER\\"
                                              "pipe\\MSSQL$SQLEXPRESS\\sql\\query;;"),
                          "takes no TCP/IP connections"},
        BrowserAnswerCase{"another instance",
                          BrowserPeer::Answer("ServerName;PEER;InstanceName;OTHER;IsClustered;No;"
                                              "Version;16.0.1000.6;tcp;1433;;"),
                          "no answer for it came"},
        BrowserAnswerCase{"not a browser's answer", std::string("\x05\x02"),
                          "no answer for it came"}));

}  // namespace
