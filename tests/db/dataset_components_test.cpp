// The connection, the query's command, opening and closing, and the data source.

#include "dataset_support.h"

#include "db/DataSource.h"

#include <QFile>

using namespace support;

namespace {

// The tests below rely on this data: three records, "ivanov" first in the order of insertion, and
// "petrova" as the only login that contains "etr".
void FillThree(const TestDb& file) {
  file.Exec(kAuditTable);
  file.Exec(
      "INSERT INTO J4Protocol VALUES ('2024-01-01 10:00:00', 'ivanov', 1, 1, 1, 1, 'one'),"
      "('2024-01-02 10:00:00', 'admin', 2, 1, 1, 1, 'two'),"
      "('2024-01-03 10:00:00', 'petrova', 3, 1, 1, 1, 'three')");
}

// ---- The command text

struct SqlTextCase {
  // Also becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores, as GoogleTest requires.
  const char* name;
  QString text;
  QStringList lines;
};
void PrintTo(const SqlTextCase& c, std::ostream* os) {
  *os << c.name;
}

class SqlText : public ::testing::TestWithParam<SqlTextCase> {};

TEST_P(SqlText, SplitsAndJoins) {
  db::TADOQuery q;
  q.SetSQLText(GetParam().text);
  EXPECT_EQ(q.SQL(), GetParam().lines);
  QString command;
  // The line end follows the last line as well, so the command is not the text that was set:
  // "a\nb" comes back as "a\r\nb\r\n", and a text without lines gives an empty command.
  for (const QString& line : GetParam().lines) command += line + QStringLiteral("\r\n");
  EXPECT_EQ(q.CommandText(), command);
}

// CR, LF and CR LF each count as one break, but LF CR counts as two, which is why "a\n\rb" has an
// empty line in the middle. A break at the very end closes the last line and does not start
// another one.
INSTANTIATE_TEST_SUITE_P(
    Breaks, SqlText,
    ::testing::Values(
        SqlTextCase{"OneLine", "select * from J4Protocol", {"select * from J4Protocol"}},
        SqlTextCase{"CrLf", "a\r\nb", {"a", "b"}}, SqlTextCase{"Lf", "a\nb", {"a", "b"}},
        SqlTextCase{"Cr", "a\rb", {"a", "b"}}, SqlTextCase{"LfCr", "a\n\rb", {"a", "", "b"}},
        SqlTextCase{"TrailingBreak", "a\r\n", {"a"}},
        SqlTextCase{"EmptyLines", "a\r\n\r\nb", {"a", "", "b"}}, SqlTextCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Command, LinesEachFollowedByCrLf) {
  db::TADOQuery q;
  q.SetSQL({QStringLiteral("select *"), QString(), QStringLiteral("from J4Protocol")});
  EXPECT_EQ(Str(q.CommandText()), "select *\r\n\r\nfrom J4Protocol\r\n");
}

// ---- The connection

TEST(Connection, OpensAndStaysOpenWithoutQueries) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  EXPECT_FALSE(c.connection->Connected());
  c.connection->Open();
  EXPECT_TRUE(c.connection->Connected());
  c.audit->Open();
  c.audit->Close();
  // These two queries were not opened before, so closing them must be harmless too. The connection
  // has to stay open when the last open query closes.
  c.oper->Close();
  c.type->Close();
  EXPECT_TRUE(c.connection->Connected());
  c.connection->Close();
  EXPECT_FALSE(c.connection->Connected());
  EXPECT_THROW(c.connection->GetDriver(), db::EDatabaseError);
}

TEST(Connection, FailedConnectLeavesClosedAndLaterOpenTriesAgain) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("later.db"));
  db::TADOConnection connection;
  // Ends the loading state first, because until then a request to connect is only recorded, as the
  // next test shows.
  connection.Loaded();
  connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(path));
  // The file does not exist yet, and the driver must raise an error for it instead of creating an
  // empty database.
  EXPECT_THROW(connection.Open(), db::EDatabaseError);
  EXPECT_FALSE(connection.Connected());
  {
    // sqlite3_open creates a missing file, so this alone makes the connection string valid. The
    // same connection object must then succeed without being set up again.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_close(db);
  }
  connection.Open();
  EXPECT_TRUE(connection.Connected());
}

TEST(Connection, LoadedConnectsWhenMarkedWhileLoading) {
  TestDb file;
  FillThree(file);
  db::TADOConnection connection;
  connection.SetConnectionString(file.ConnectionString());
  connection.SetConnected(true);
  EXPECT_FALSE(connection.Connected()) << "only recorded while loading";
  connection.Loaded();
  EXPECT_TRUE(connection.Connected());
  connection.SetConnected(false);
  EXPECT_FALSE(connection.Connected());
}

// The Data Source in the file is a bare name, so it is found only because it is resolved against
// the folder of the data link file, where TestDb keeps its database.
TEST(Connection, DataLinkFileNamesTheDatabase) {
  TestDb file;
  FillThree(file);
  const QString udl = QDir(file.Folder()).filePath(QStringLiteral("j4ptest.udl"));
  QFile f(udl);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(
      "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
      "Provider=SQLite;Data Source=j4ptest.db\r\n");
  // Flushes the text to disk. Without it the components could read a file that is still empty, as
  // f lives until the end of the test.
  f.close();
  AuditComponents c(QStringLiteral("FILE NAME=") + udl);
  c.audit->Open();
  EXPECT_EQ(c.audit->RecordCount(), 3);
}

TEST(Connection, QueryOpenConnectsClosedConnectionFirst) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  c.audit->Open();
  EXPECT_TRUE(c.connection->Connected());
  EXPECT_TRUE(c.audit->Active());
}

// ---- Opening and closing

TEST(Open, ReadsEveryRowFirstCurrent) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  EXPECT_FALSE(c.audit->Active());
  EXPECT_EQ(c.audit->State(), db::TDataSetState::dsInactive);
  c.audit->Open();
  EXPECT_TRUE(c.audit->Active());
  EXPECT_EQ(c.audit->RecordCount(), 3);
  EXPECT_EQ(c.audit->RecNo(), 1);
  EXPECT_EQ(Str(c.login->AsString()), "ivanov");
}

TEST(Open, OpeningOpenSetDoesNothing) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  c.audit->Open();
  c.audit->Next();
  // The new row goes into the file behind the open set's back. Opening again must leave 3 records
  // and the position at 2; only a real close and open runs the statement again and finds 4.
  file.Exec("INSERT INTO J4Protocol VALUES ('2024-01-04 10:00:00', 'x', 1, 1, 1, 1, 'four')");
  c.audit->Open();
  EXPECT_EQ(c.audit->RecordCount(), 3) << "the statement must not run again";
  EXPECT_EQ(c.audit->RecNo(), 2);
  c.audit->Close();
  c.audit->Open();
  EXPECT_EQ(c.audit->RecordCount(), 4);
}

// The pattern is passed as a value for the '?' and is not written into the SQL text. "%etr%"
// matches one login of the three, so a parameter that was lost would change the record count.
TEST(Open, ParametersTravelWithTheCommand) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  c.audit->SetSQLText(QStringLiteral("select * from J4Protocol Where Login LIKE ?"));
  c.audit->SetParameters({db::Variant("%etr%")});
  c.audit->Open();
  ASSERT_EQ(c.audit->RecordCount(), 1);
  EXPECT_EQ(Str(c.login->AsString()), "petrova");
}

struct OpenFailureCase {
  const char* name;
  QStringList sql;
  std::string message;
};
void PrintTo(const OpenFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

// After a failed open the set must be as it was before: inactive, without records and with no
// scroll event raised. The second half proves that the failure leaves nothing behind that blocks
// the next open.
TEST_P(OpenFailure, LeavesClosedAndRaises) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  c.audit->SetSQL(GetParam().sql);
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c.audit->Open(); })), GetParam().message);
  EXPECT_FALSE(c.audit->Active());
  EXPECT_EQ(c.afterScroll, 0);
  EXPECT_EQ(c.audit->RecordCount(), 0);
  // A later open runs the statement again.
  c.audit->SetSQL({QStringLiteral("select * from J4Protocol")});
  c.audit->Open();
  EXPECT_EQ(c.audit->RecordCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, OpenFailure,
    ::testing::Values(
        // The engine's own text, as it came.
        OpenFailureCase{"UnknownTable", {"select * from Nowhere"}, "no such table: Nowhere"},
        // The layer's own complaint names the query.
        OpenFailureCase{"NoResultSet",
                        {"create table #scratch( a int)"},
                        "ADOQuery1: CommandText does not return a result set"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the layer's own failure is named, never a server's text that reads the same.
TEST(Open, AServerTextLikeTheLayersOwnIsPassedOnAsItCame) {
  TestDb file;
  FillThree(file);
  // The trigger makes the engine itself fail with exactly the words the layer uses for its own
  // complaint. The expected message has no "ADOQuery1: " in front, so the layer must tell the two
  // apart by where the error arose and not by its text.
  file.Exec(
      "CREATE TABLE Guarded (a int); CREATE TRIGGER Refused BEFORE INSERT ON Guarded "
      "BEGIN SELECT RAISE(ABORT, 'CommandText does not return a result set'); END;");
  AuditComponents c(file.ConnectionString());
  c.audit->SetSQL({QStringLiteral("insert into Guarded values (1)"),
                   QStringLiteral("select * from J4Protocol")});
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c.audit->Open(); })),
            "CommandText does not return a result set");
  EXPECT_FALSE(c.audit->Active());
}

TEST(Close, DropsUnpostedEditAndRaisesNoEvent) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  c.audit->Open();
  c.audit->Edit();
  c.login->SetValue(db::Variant("changed"));
  EXPECT_TRUE(c.audit->Active()) << "active also while editing";
  // Opening and editing may already have counted scroll events, so the counter restarts here and
  // shows only what Close raises.
  c.afterScroll = 0;
  c.audit->Close();
  EXPECT_FALSE(c.audit->Active());
  EXPECT_EQ(c.afterScroll, 0);
  // Counts in the database file and not through the components, so an edit that was written by
  // mistake on closing would be seen.
  EXPECT_EQ(file.Count("SELECT count(*) FROM J4Protocol WHERE Login = 'changed'"), 0);
  c.audit->Close();  // closing a closed set does nothing
  EXPECT_FALSE(c.audit->Active());
}

// Like the test for an edit, but for a record that exists only in memory. Both the file and a
// reopened set must still have 3 records.
TEST(Close, DropsUnpostedInsert) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  c.audit->Open();
  c.audit->Insert();
  c.login->SetValue(db::Variant("new"));
  EXPECT_TRUE(c.audit->Active());
  c.audit->Close();
  EXPECT_EQ(file.Count("SELECT count(*) FROM J4Protocol"), 3);
  c.audit->Open();
  EXPECT_EQ(c.audit->RecordCount(), 3);
}

TEST(Open, LoadedOpensWhenMarkedActive) {
  TestDb file;
  FillThree(file);
  // Owns the connection and the query through Qt's parent link and is declared after `file`, so
  // both are deleted before the TestDb goes.
  QObject owner;
  auto* connection = new db::TADOConnection(&owner);
  connection->SetConnectionString(file.ConnectionString());
  auto* q = new db::TADOQuery(&owner);
  q->SetName(QStringLiteral("q"));
  q->SetConnection(connection);
  q->SetSQL({QStringLiteral("select Login from J4Protocol")});
  q->SetActive(true);
  EXPECT_FALSE(q->Active());
  // The connection finishes loading before the query that uses it. SetActive above was only
  // recorded, and it is the query's own Loaded call that opens it.
  connection->Loaded();
  q->Loaded();
  EXPECT_TRUE(q->Active());
  EXPECT_EQ(q->RecordCount(), 3);
}

// ---- The data source

TEST(DataSource, PassesEventsToListeners) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  db::TDataSource source;
  source.SetDataSet(c.audit);
  std::vector<db::DataEvent> heard;
  const int id = source.AddListener([&](db::DataEvent e) { heard.push_back(e); });
  c.audit->Open();
  c.audit->Next();
  // Stops the test when the count is wrong, as the next two lines index the vector. The exact
  // count also shows that opening reports ActiveChanged alone, without a scroll event beside it.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], db::DataEvent::ActiveChanged);
  EXPECT_EQ(heard[1], db::DataEvent::Scrolled);
  source.RemoveListener(id);
  c.audit->Next();
  EXPECT_EQ(heard.size(), 2u);
}

// Edit returns whether the set is being edited afterwards. It must refuse when the set is closed
// or AutoEdit is off, and in the second case leave the state at dsBrowse. Only with AutoEdit on
// does the call move the set to dsEdit.
TEST(DataSource, AutoEditStartsEditWhenBrowsing) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  db::TDataSource source;
  source.SetDataSet(c.audit);
  EXPECT_FALSE(source.Edit()) << "a closed set cannot edit";
  c.audit->Open();
  source.SetAutoEdit(false);
  EXPECT_FALSE(source.Edit());
  EXPECT_EQ(c.audit->State(), db::TDataSetState::dsBrowse);
  source.SetAutoEdit(true);
  EXPECT_TRUE(source.Edit());
  EXPECT_EQ(c.audit->State(), db::TDataSetState::dsEdit);
}

TEST(DataSource, NoEditOnReadOnlySet) {
  TestDb file;
  FillThree(file);
  AuditComponents c(file.ConnectionString());
  db::TDataSource source;
  source.SetDataSet(c.oper);
  c.oper->Open();
  EXPECT_FALSE(source.Edit());
  EXPECT_EQ(c.oper->State(), db::TDataSetState::dsBrowse);
}

// The query is destroyed at the end of the inner block while the source still refers to it. The
// source must then report no data set, and Edit must return false instead of using the old
// pointer.
TEST(DataSource, OutlivesItsDataSet) {
  db::TDataSource source;
  {
    db::TADOQuery q;
    source.SetDataSet(&q);
    EXPECT_EQ(source.DataSet(), &q);
  }
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_FALSE(source.Edit());
}

}  // namespace
