// The data link file, init strings, and how OpenDriver turns them into a driver.

#include "db/DataLink.h"
#include "db/Driver.h"
#include "db/Errors.h"
#include "db/odbc/OdbcConnectionString.h"
#include "support/ErrorOf.h"
#include "support/TempDb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdlib>
#include <string>

namespace {

using db::DataLink;
using db::EDatabaseError;
using db::InitString;

// J4_FIXTURES has to be a string literal set by the build, since it is pasted to "/udl/" at
// compile time. The name is then appended as UTF-8.
QString Fixture(const char* name) {
  return QStringLiteral(J4_FIXTURES "/udl/") + QString::fromUtf8(name);
}

using support::ErrorOf;

/// Changes the current directory for one test and changes it back.
class CurrentDir {
 public:
  // The member initialiser runs before the body, so saved_ holds the old directory and not the new
  // one. The tests declare this object after their TempDir, so the process is back in its old
  // directory before the TempDir is destroyed.
  explicit CurrentDir(const QString& dir) : saved_(QDir::currentPath()) { QDir::setCurrent(dir); }
  ~CurrentDir() { QDir::setCurrent(saved_); }

 private:
  QString saved_;
};

// ---- reading data link files: one table of files

struct FileCase {
  // Name within the fixture folder. A refusal's message must also contain it.
  const char* file;
  /// Expected key=value pairs, '|' between them; empty when the file must be refused.
  const char* pairs;
  /// Parts the refusal's message must hold, '|' between them.
  const char* errorParts;
  /// A text of the file the message must never show.
  const char* secret;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter, so a
// failing case is labelled with its file name and the expected password in `pairs` stays out of
// the output.
void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.file;
}

class DataLinkFile : public ::testing::TestWithParam<FileCase> {};

// A row with pairs must be read and match them exactly; a row without them must raise an error.
// The refusal half checks three things about the message: it has the expected parts, it names the
// file, and it leaves out the secret.
TEST_P(DataLinkFile, ReadsOrRefusesClearly) {
  const FileCase& c = GetParam();
  const QString path = Fixture(c.file);
  if (*c.pairs != '\0') {
    const DataLink link = DataLink::Read(path);
    EXPECT_EQ(link.path, QFileInfo(path).absoluteFilePath());
    QMap<QString, QString> expected;
    for (const QString& pair : QString::fromUtf8(c.pairs).split(u'|')) {
      // Only the first '=' divides key from value, because a value may hold more of them:
      // "extended properties=x=1; y=2" gives the key "extended properties" and the value "x=1;
      // y=2". A '|' cannot be part of an expected value, as it separates the pairs.
      const qsizetype eq = pair.indexOf(u'=');
      expected.insert(pair.left(eq), pair.mid(eq + 1));
    }
    // Whole maps are compared, so a key that the reader adds fails the test just as a lost one
    // does. The expected keys are in lower case, while values such as "SQLOLEDB.1" keep their
    // capitals.
    EXPECT_EQ(link.init.Values(), expected);
    return;
  }
  const QString message = ErrorOf([&] { DataLink::Read(path); });
  for (const QString& part : QString::fromUtf8(c.errorParts).split(u'|'))
    EXPECT_TRUE(message.contains(part)) << message.toStdString() << " lacks " << part.toStdString();
  EXPECT_TRUE(message.contains(QString::fromUtf8(c.file))) << "the file is not named";
  // Any string contains the empty string, so without this guard the check would fail for each row
  // that has no secret.
  if (*c.secret != '\0') {
    EXPECT_FALSE(message.contains(QString::fromUtf8(c.secret))) << "the message shows a secret";
  }
}

// Four rows expect the same Cyrillic catalog name, so the differently encoded files must all
// decode to the same text. The quoted.udl row expects a password with both a semicolon and a
// double quote in it, which shows that quoting is undone without cutting the value at the
// semicolon.
INSTANTIATE_TEST_SUITE_P(
    Files, DataLinkFile,
    ::testing::Values(
        FileCase{"utf16_bom.udl",
                 "provider=SQLOLEDB.1|password=Tr0ub4dor|persist security info=True|user id=sa|"
                 "initial catalog=Сметы|data source=dbhost\\SQL2019",
                 "", ""},
        FileCase{"utf8.udl", "provider=SQLOLEDB.1|data source=srv|initial catalog=Сметы", "", ""},
        FileCase{"utf8_bom.udl", "provider=SQLNCLI11.1|data source=srv,1500|initial catalog=Сметы",
                 "", ""},
        FileCase{"cp1251.udl", "provider=SQLOLEDB.1|data source=srv|initial catalog=Сметы", "", ""},
        FileCase{"quoted.udl",
                 "provider=SQLOLEDB.1|password=a;b\"c|user id=o'brien|extended properties=x=1; "
                 "y=2|data source=srv",
                 "", ""},
        FileCase{"odd_case.udl", "provider=sqloledb.1|data source=srv|initial catalog=J4|user id=u",
                 "", ""},
        FileCase{"no_provider.udl", "data source=srv|initial catalog=J4", "", ""},
        FileCase{"empty.udl", "", "not a data link file|empty", ""},
        FileCase{"truncated.udl", "", "not a data link file|truncated", ""},
        FileCase{"garbage.udl", "", "not a data link file", ""},
        FileCase{"no_oledb.udl", "", "not a data link file|[oledb]", ""},
        FileCase{"comment_only.udl", "", "not a data link file|no connection string", ""},
        FileCase{"two_init_strings.udl", "", "more than one connection string", ""},
        FileCase{"unclosed_quote.udl", "", "'password'|no closing quote", "Sw0rd"}));

// The directory is fresh, so the name cannot exist in it. The wording "not found" differs from the
// "Cannot read" text that the next test expects for a path that exists but is no file.
TEST(DataLinkFileTest, MissingFileIsNamed) {
  support::TempDir dir;
  const QString message = ErrorOf([&] { DataLink::Read(dir.Path(QStringLiteral("nope.udl"))); });
  EXPECT_TRUE(message.contains(QLatin1String("nope.udl")));
  EXPECT_TRUE(message.contains(QLatin1String("not found")));
}

TEST(DataLinkFileTest, UnreadableFileIsNamed) {
  // A directory of that name cannot be read as a file, not even by root.
  support::TempDir dir;
  const QString path = dir.Path(QStringLiteral("folder.udl"));
  ASSERT_TRUE(QDir().mkpath(path));
  const QString message = ErrorOf([&] { DataLink::Read(path); });
  EXPECT_TRUE(message.contains(QLatin1String("Cannot read data link file")))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QLatin1String("folder.udl")));
}

// ---- where the file is found

TEST(DataLinkFindTest, CurrentDirectoryFirstThenBesideTheProgram) {
  support::TempDir dir;
  // Makes the still empty temporary directory the current one, so that the first lookup has
  // nothing to find there and must go on to the program's directory.
  CurrentDir cwd(dir.Path(QString()));
  // On Linux /proc/self/exe links to the running binary, so this gives the test program's own
  // directory whatever the current directory is.
  const QString programDir =
      QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
  // The program's directory is shared by all runs of this binary, so the process id in the name
  // keeps two test processes running at once from using or deleting each other's file.
  const QString name = QStringLiteral("beside_%1.udl").arg(QCoreApplication::applicationPid());
  const QString beside = QDir(programDir).absoluteFilePath(name);
  ASSERT_TRUE(QFile::copy(Fixture("utf8.udl"), beside));
  // Deletes the copy beside the program when the test ends, also when a later ASSERT returns
  // early. It is a destructor because no code at the end of the test would run in that case.
  struct Remove {
    QString path;
    ~Remove() { QFile::remove(path); }
  } remove{beside};

  EXPECT_EQ(DataLink::Find(name).path, beside);
  // The same name now exists in both places with different contents. The copy beside the program
  // has the catalog "Сметы" and this one "J4", so the catalog checked below proves which file was
  // read, not only which path was reported.
  ASSERT_TRUE(QFile::copy(Fixture("odd_case.udl"), dir.Path(name)));
  const DataLink found = DataLink::Find(name);
  EXPECT_EQ(found.path, QFileInfo(dir.Path(name)).absoluteFilePath());
  EXPECT_EQ(found.init.Value(QStringLiteral("Initial Catalog")), QStringLiteral("J4"));
}

TEST(DataLinkFindTest, MissingFileIsNamedWithThePlacesLookedIn) {
  support::TempDir dir;
  CurrentDir cwd(dir.Path(QString()));
  const QString message = ErrorOf([] { DataLink::Find(QStringLiteral("j4ptest.udl")); });
  EXPECT_TRUE(message.contains(QLatin1String("'j4ptest.udl' not found"))) << message.toStdString();
  // The message must give the full directory that was searched, as the bare file name from the
  // init string does not tell the user where the program looked.
  EXPECT_TRUE(message.contains(QDir::currentPath())) << message.toStdString();
}

// ---- init strings

struct InitCase {
  const char* text;
  const char* pairs;  ///< '|' between pairs; empty for a refusal
  const char* errorPart;
};

void PrintTo(const InitCase& c, std::ostream* os) {
  *os << c.text;
}

class InitStringParse : public ::testing::TestWithParam<InitCase> {};

// Empty `pairs` selects the refusal half, where only a part of the message is compared. Otherwise
// the whole parsed map must match, so a stray or missing key fails too.
TEST_P(InitStringParse, ParsesOrRefuses) {
  const InitCase& c = GetParam();
  const QString text = QString::fromUtf8(c.text);
  if (*c.pairs == '\0') {
    EXPECT_TRUE(ErrorOf([&] { InitString::Parse(text); }).contains(QString::fromUtf8(c.errorPart)));
    return;
  }
  QMap<QString, QString> expected;
  for (const QString& pair : QString::fromUtf8(c.pairs).split(u'|')) {
    // Cuts at the first '=' for the same reason as in the file table: "extended
    // properties=DSN=x;UID=y" must keep "DSN=x;UID=y" as one value.
    const qsizetype eq = pair.indexOf(u'=');
    expected.insert(pair.left(eq), pair.mid(eq + 1));
  }
  EXPECT_EQ(InitString::Parse(text).Values(), expected);
}

// The rows fix the quoting rules. Blanks around keys and plain values are dropped, but blanks
// inside quotes stay. A doubled quote inside a quoted value stands for one, so 'it''s;here' gives
// it's;here. A quote that does not begin the value is an ordinary character, as in ab"c. An empty
// segment between semicolons is skipped, whereas a segment with text but no '=' or no key is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitStringParse,
    ::testing::Values(
        InitCase{"FILE NAME=j4ptest.udl", "file name=j4ptest.udl", ""},
        InitCase{"  Data Source = srv ;  ;Initial Catalog=db;",
                 "data source=srv|initial catalog=db", ""},
        InitCase{"Password='it''s;here' ; User ID=\"a\"\"b\"", "password=it's;here|user id=a\"b",
                 ""},
        InitCase{"Extended Properties=\"DSN=x;UID=y\"", "extended properties=DSN=x;UID=y", ""},
        InitCase{"Password=\"  spaced  \"", "password=  spaced  ", ""},
        InitCase{"Password=ab\"c", "password=ab\"c", ""},
        InitCase{"Password=\"open;Data Source=x", "", "no closing quote"},
        InitCase{"Password=\"x\"y;", "", "text follows the quoted value of 'password'"},
        InitCase{"Provider=SQLite;secret-without-key", "", "no '='"},
        InitCase{"=value", "", "no key"}));

TEST(InitStringTest, KeysIgnoreLetterCase) {
  const InitString init = InitString::Parse(QStringLiteral("dAtA sOuRcE=x"));
  EXPECT_TRUE(init.Has(QStringLiteral("Data Source")));
  EXPECT_EQ(init.Value(QStringLiteral("DATA SOURCE")), QStringLiteral("x"));
}

// ---- SQL Server keys for the FreeTDS driver: one table

struct MapCase {
  const char* init;
  /// The expected ODBC connection string, or empty for a refusal.
  const char* odbc;
  /// For a refusal: a part of its message; otherwise the expected login time-out.
  const char* errorPart;
  // Seconds, taken from Connect Timeout, or 15 when the init string does not give one. Refusal
  // rows carry 0 here, and it is not compared for them.
  int loginTimeout;
  const char* secret;  ///< a password of the case, never to be shown by a message
};

void PrintTo(const MapCase& c, std::ostream* os) {
  *os << c.init;
}

// Test output never shows a password: strings are compared with it masked.
std::string Masked(QString s, const char* secret) {
  // Replacing an empty text would insert the mask throughout the string, so a case without a
  // secret is passed through unchanged.
  if (*secret != '\0') s.replace(QString::fromUtf8(secret), QLatin1String("<password>"));
  return s.toStdString();
}

class SqlServerKeys : public ::testing::TestWithParam<MapCase> {
 protected:
  // Clears both variables before each case, so that values inherited from the shell cannot alter
  // the result. The driver name, for one, is taken from J4P_ODBC_DRIVER, and the expected strings
  // are written for "FreeTDS".
  void SetUp() override {
    ::unsetenv("J4P_ODBC_DRIVER");
    ::unsetenv("TDSVER");
  }
};

// Calls SqlServerTarget directly, so the table checks only the translation of keys and no server
// is needed. A row without an ODBC string must be refused with the given message part.
TEST_P(SqlServerKeys, MapToFreeTdsOrRefuse) {
  const MapCase& c = GetParam();
  const InitString init = InitString::Parse(QString::fromUtf8(c.init));
  if (*c.odbc == '\0') {
    const QString message =
        ErrorOf([&] { db::odbc::SqlServerTarget(init, QStringLiteral("SQLOLEDB.1")); });
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.errorPart))) << Masked(message, c.secret);
    if (*c.secret != '\0') {
      EXPECT_FALSE(message.contains(QString::fromUtf8(c.secret)));
    }
    return;
  }
  const db::odbc::OdbcTarget t = db::odbc::SqlServerTarget(init, QStringLiteral("SQLOLEDB.1"));
  const QString expected = QString::fromUtf8(c.odbc);
  EXPECT_EQ(Masked(t.connectionString, c.secret), Masked(expected, c.secret));
  // The masked comparison above prints a readable difference but cannot see one inside the
  // password. This one compares the real strings, and uses EXPECT_TRUE because EXPECT_EQ would
  // print both of them, password included.
  EXPECT_TRUE(t.connectionString == expected) << "the password went over differently";
  EXPECT_EQ(t.loginTimeout, c.loginTimeout);
  // None of the rows sets a command time-out, so 30 is the value that SqlServerTarget gives by
  // itself.
  EXPECT_EQ(t.commandTimeout, 30);
}

// The same text is spelled out in the macro below, which joins string literals at compile time and
// so cannot use this pointer. Change both together.
constexpr const char* kTail = "TDS_Version=7.4;ClientCharset=UTF-8;";
#define ODBC(x) "Driver={FreeTDS};" x "TDS_Version=7.4;ClientCharset=UTF-8;"

// Key order in the result is fixed and does not follow the init string. A port makes the instance
// name needless: "dbhost\SQL2019, 1501" becomes Server=dbhost;Port=1501. With Connect Timeout=0
// and no port, the instance stays in Server. A password with a semicolon is wrapped in braces, one
// with only a closing brace goes over as it is, and "x;}y", which has both, is refused. Two
// spellings of one setting, such as Initial Catalog and Database, are refused even though either
// alone is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, SqlServerKeys,
    ::testing::Values(
        MapCase{"Data Source=srv;Initial Catalog=J4;User ID=sa;Password=pw1",
                ODBC("Server=srv;Database=J4;UID=sa;PWD=pw1;"), "", 15, "pw1"},
        MapCase{"Data Source=dbhost\\SQL2019", ODBC("Server=dbhost;"), "", 15, ""},
        MapCase{"Data Source=dbhost\\SQL2019;Connect Timeout=0", ODBC("Server=dbhost\\SQL2019;"),
                "", 0, ""},
        MapCase{"Data Source=dbhost,1500", ODBC("Server=dbhost;Port=1500;"), "", 15, ""},
        MapCase{"Data Source=tcp:dbhost\\SQL2019, 1501", ODBC("Server=dbhost;Port=1501;"), "", 15,
                ""},
        MapCase{"Data Source=(local)", ODBC("Server=localhost;"), "", 15, ""},
        MapCase{"Server=.;Database=J4", ODBC("Server=localhost;Database=J4;"), "", 15, ""},
        MapCase{"Data Source=srv;Integrated Security=SSPI;User ID=ignored",
                ODBC("Server=srv;Trusted_Connection=Yes;"), "", 15, ""},
        MapCase{"Data Source=srv;User ID=sa;Password=\"pa;ss word\"",
                ODBC("Server=srv;UID=sa;PWD={pa;ss word};"), "", 15, "pa;ss word"},
        MapCase{"Data Source=srv;Password=br}ace", ODBC("Server=srv;PWD=br}ace;"), "", 15,
                "br}ace"},
        MapCase{"Data Source=srv;Connect Timeout=5;Persist Security Info=False;Auto "
                "Translate=True;Packet Size=4096;Application Name=J4Prot;Workstation ID=PC1;"
                "Use Procedure for Prepare=1;Tag with column collation when possible=False",
                ODBC("Server=srv;APP=J4Prot;PacketSize=4096;WSID=PC1;"), "", 5, ""},
        MapCase{"Data Source=srv;Use Encryption for Data=True;Trust Server Certificate=True",
                ODBC("Server=srv;Encryption=require;"), "", 15, ""},
        MapCase{"Data Source=srv;Use Encryption for Data=False", ODBC("Server=srv;"), "", 15, ""},
        MapCase{"Provider=MSOLEDBSQL.1;Data Source=srv;Initial File Name=\"\";Server SPN=\"\";"
                "Authentication=\"\";Access Token=\"\";Some Future Key=\"\"",
                ODBC("Server=srv;"), "", 15, ""},
        MapCase{"Data Source=srv;Authentication=ActiveDirectoryPassword", "",
                "'ActiveDirectoryPassword' is not supported", 0, ""},
        MapCase{"Data Source=srv;Access Token=eyJ0eXAi", "", "'access token' is not supported", 0,
                ""},
        MapCase{"Data Source=srv;Use Encryption for Data=True", "", "ca file", 0, ""},
        MapCase{"Data Source=srv;Encrypt=Strict;Trust Server Certificate=True", "", "Strict", 0,
                ""},
        MapCase{"Data Source=srv;Network Library=dbnmpntw", "", "'dbnmpntw' is not supported", 0,
                ""},
        MapCase{"Data Source=np:\\\\srv\\pipe\\sql\\query", "", "other than TCP/IP", 0, ""},
        MapCase{"Data Source=srv;Failover Partner=srv2", "", "'failover partner' is not supported",
                0, ""},
        MapCase{"Data Source=srv;Initial Catalog=a;Database=b", "", "give the same setting twice",
                0, ""},
        MapCase{"Data Source=srv;Application Name=a;App=b", "",
                "'app' and 'application name' give the same setting twice", 0, ""},
        MapCase{"Data Source=srv;Connect Timeout=soon", "", "whole number of seconds", 0, ""},
        MapCase{"Data Source=srv,99999", "", "no valid port", 0, ""},
        MapCase{"Data Source=srv;Password=\"x;}y\"", "", "'PWD'", 0, "x;}y"}));

// SqlServerTarget does no lookup itself; it hands back the host and instance for a later step. It
// fills them only when there is an instance, no port and a time-out other than 0.
// "(local)\SQLEXPRESS" with a time-out of 3 gives localhost and SQLEXPRESS, so the host is already
// translated here.
TEST(SqlServerKeysTest, ANamedInstanceWithoutAPortIsLeftToBeLookedUp) {
  struct Case {
    const char* init;
    const char* host;
    const char* instance;
  };
  for (const Case& c :
       {Case{"Data Source=dbhost\\SQL2019", "dbhost", "SQL2019"},
        Case{"Data Source=(local)\\SQLEXPRESS;Connect Timeout=3", "localhost", "SQLEXPRESS"},
        // No time-out to keep: the driver looks the port up itself.
        Case{"Data Source=dbhost\\SQL2019;Connect Timeout=0", "", ""},
        Case{"Data Source=dbhost\\SQL2019,1501", "", ""}, Case{"Data Source=dbhost", "", ""}}) {
    const db::odbc::OdbcTarget t = db::odbc::SqlServerTarget(
        InitString::Parse(QString::fromUtf8(c.init)), QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(t.instanceHost, QString::fromUtf8(c.host)) << c.init;
    EXPECT_EQ(t.instance, QString::fromUtf8(c.instance)) << c.init;
  }
}

TEST(SqlServerKeysTest, DriverNameComesFromTheEnvironment) {
  ::setenv("J4P_ODBC_DRIVER", "FreeTDS 1.3", 1);
  // The variable is read during this call, so it can be removed straight afterwards. Doing that
  // before the checks keeps it from reaching later tests, since the environment belongs to the
  // whole process.
  const db::odbc::OdbcTarget t = db::odbc::SqlServerTarget(
      InitString::Parse(QStringLiteral("Data Source=srv")), QStringLiteral("SQLOLEDB"));
  ::unsetenv("J4P_ODBC_DRIVER");
  EXPECT_TRUE(t.connectionString.startsWith(QLatin1String("Driver={FreeTDS 1.3};Server=srv;")))
      << t.connectionString.toStdString();
  EXPECT_TRUE(t.connectionString.endsWith(QLatin1String(kTail)));
}

// The Extended Properties text comes first and unchanged, and the user and password follow as UID
// and PWD. The password "p;w" gets braces, or its semicolon would end the value early. Persist
// Security Info does not reach the ODBC string.
TEST(MsdasqlKeysTest, ExtendedPropertiesGoOnWithUserAndPassword) {
  const db::odbc::OdbcTarget a = db::odbc::MsdasqlTarget(
      InitString::Parse(QStringLiteral(
          "Provider=MSDASQL.1;Extended Properties=\"DSN=audit;Database=J4\";User ID=u;"
          "Password=\"p;w\";Persist Security Info=False")),
      QStringLiteral("MSDASQL.1"));
  EXPECT_TRUE(a.connectionString == QLatin1String("DSN=audit;Database=J4;UID=u;PWD={p;w};"))
      << Masked(a.connectionString, "p;w");
}

// An unclosed brace in Extended Properties would take the keys added after it into its own
// value: the password would reach the driver manager as part of another setting, and its
// messages unmasked.
TEST(MsdasqlKeysTest, UnclosedBraceInExtendedPropertiesIsRefused) {
  // In the first text the brace is simply never closed. In the second, "}}" inside a braced value
  // stands for one literal '}', so "{x}}" is still open at its end although it seems to be closed.
  for (const char* extended : {"Driver={SQLite3", "DSN=audit;Driver={x}}"}) {
    const QString init = QStringLiteral(
                             "Provider=MSDASQL;Extended Properties=\"%1\";User ID=u;"
                             "Password=s3cret")
                             .arg(QLatin1String(extended));
    const QString message = ErrorOf(
        [&] { db::odbc::MsdasqlTarget(InitString::Parse(init), QStringLiteral("MSDASQL")); });
    EXPECT_TRUE(message.contains(QLatin1String("'driver' has no closing brace")))
        << Masked(message, "s3cret");
    EXPECT_FALSE(message.contains(QLatin1String("s3cret")));
  }
}

// ---- OpenDriver

TEST(OpenDriverTest, UnknownProviderIsNamedWithTheFileAndNoPassword) {
  // The file's own provider is used here, not the default given as the second argument. The
  // message has to name both the provider and the file it came from, because the init string
  // itself shows only the file.
  const QString message = ErrorOf([] {
    db::OpenDriver(QStringLiteral("FILE NAME=") + Fixture("unknown_provider.udl"),
                   QStringLiteral("SQLOLEDB.1"));
  });
  EXPECT_TRUE(message.contains(QLatin1String("Provider 'Foo.Bar.1' is not supported")))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QLatin1String("unknown_provider.udl")));
  EXPECT_FALSE(message.contains(QLatin1String("Sw0rdf1sh")));
}

// OpenDriver has to pass on the lookup's own complaint for a FILE NAME without a directory, in the
// same wording that the test of DataLink::Find expects.
TEST(OpenDriverTest, MissingDataLinkFileIsNamed) {
  support::TempDir dir;
  CurrentDir cwd(dir.Path(QString()));
  const QString message = ErrorOf([] {
    db::OpenDriver(QStringLiteral("FILE NAME=j4ptest.udl"), QStringLiteral("SQLOLEDB.1"));
  });
  EXPECT_TRUE(message.contains(QLatin1String("'j4ptest.udl' not found"))) << message.toStdString();
}

TEST(OpenDriverTest, SqliteDataSourceIsRelativeToTheDataLinkFile) {
  support::TempDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.Path(QStringLiteral("data"))));
  support::MakeDb(dir.Path(QStringLiteral("data/demo.db")),
                  "create table t (v int); insert into t values (41), (1)");
  ASSERT_TRUE(QFile::copy(Fixture("sqlite_relative.udl"), dir.Path(QStringLiteral("link.udl"))));
  support::TempDir elsewhere;
  // The current directory is a different, empty one, so a data source resolved against it would
  // not find the database. Only the folder of link.udl leads to data/demo.db.
  CurrentDir cwd(elsewhere.Path(QString()));

  auto driver = db::OpenDriver(QStringLiteral("FILE NAME=") + dir.Path(QStringLiteral("link.udl")),
                               QStringLiteral("SQLOLEDB.1"));
  auto rows = driver->OpenRowSet(QStringLiteral("select sum(v) from t"), {});
  ASSERT_EQ(rows->RowCount(), 1u);
  // 41 + 1 = 42 shows that the rows came from the database made above and not from a new, empty
  // one.
  EXPECT_EQ(rows->Data(0).Int(0), 42);
}

// The init string has no Provider, so the second argument decides which driver is used. The path
// is quoted, so a special character in the temporary directory's name cannot break the parsing.
TEST(OpenDriverTest, MissingProviderTakesTheConnectionsDefault) {
  support::TempDir dir;
  const QString db = dir.Path(QStringLiteral("plain.db"));
  support::MakeDb(db, "create table t (v int)");
  auto driver =
      db::OpenDriver(QStringLiteral("Data Source=\"%1\"").arg(db), QStringLiteral("SQLite"));
  EXPECT_EQ(driver->OpenRowSet(QStringLiteral("select * from t"), {})->RowCount(), 0u);

  // The same init string under a SQL Server default goes to the ODBC driver, not to SQLite.
  const QString message = ErrorOf([&] {
    // Encrypt=Strict is a setting that the SQL Server mapping refuses, so the test gets its answer
    // without a server to connect to. The word FreeTDS in the message shows which driver was
    // chosen.
    db::OpenDriver(QStringLiteral("Data Source=%1;Encrypt=Strict").arg(db),
                   QStringLiteral("SQLOLEDB.1"));
  });
  EXPECT_TRUE(message.contains(QLatin1String("FreeTDS"))) << message.toStdString();
}

TEST(OpenDriverTest, SqliteRefusesWhatItCannotGive) {
  support::TempDir dir;
  const QString db = dir.Path(QStringLiteral("x.db"));
  support::MakeDb(db, "create table t (v int)");
  struct Case {
    const char* extra;
    const char* part;
  };
  // Each extra setting is added to an init string that names an existing database, so the refusal
  // must come from that setting and not from a missing file. The password case also checks that
  // its value is not repeated in the message.
  for (const Case& c :
       {Case{"Use Encryption for Data=True", "cannot encrypt"}, Case{"Password=S3cret", "password"},
        Case{"Initial Catalog=x", "'initial catalog' is not supported"}}) {
    const QString message = ErrorOf([&] {
      db::OpenDriver(
          QStringLiteral("Provider=SQLite;Data Source=%1;%2").arg(db, QString::fromUtf8(c.extra)),
          QStringLiteral("SQLOLEDB.1"));
    });
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.part))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("S3cret")));
  }
}

}  // namespace
