// Start-up: the state the window is first shown in, and what a failure at each step of the
// start-up leaves on the screen.

#include "support/AuditDir.h"
#include "support/BrowserPeer.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include "ui/Application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <memory>

using support::AuditRow;
using support::Boxes;

namespace {

const QString kBase = QStringLiteral("select * from J4Protocol");
// Anchored at the start only, so the message may go on after "not found".
const QString kNotFound = QStringLiteral("^Data link file 'j4ptest\\.udl' not found");

// Row i carries i in nearly every field: row 3 is 10:00:03, "user3", "text 3" and 1003. The time
// pattern has room for a single digit, so it gives valid seconds for i up to 9.
QList<AuditRow> FiveRows() {
  QList<AuditRow> rows;
  for (int i = 1; i <= 5; ++i)
    rows << AuditRow{QStringLiteral("2024-02-01 10:00:0%1").arg(i),
                     QStringLiteral("user%1").arg(i),
                     i,
                     i,
                     1000 + i,
                     i,
                     QStringLiteral("text %1").arg(i)};
  return rows;
}

}  // namespace

// Each test prepares its own surroundings and then opens the window itself. SetUpWindow() is of no
// use here, since it demands a start-up without error boxes.
class StartupTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void shownAfterStartUp_data();
  void shownAfterStartUp();
  void connectionAttempts_data();
  void connectionAttempts();
  void unreachableDatabaseStaysEmpty();
  void silentNamedInstanceGivesEachBoxWithinTheTimeout();

 private:
  void CheckUntouchedControls();
};

void StartupTest::init() {
  SetUpDir();
}

// TearDown() also clears the recorded boxes and the afterError handler, which refers to local
// variables of the test that has just ended.
void StartupTest::cleanup() {
  TearDown();
}

// What no step of the start-up writes: edits, buttons, the pane, the sort and the titles.
void StartupTest::CheckUntouchedControls() {
  QCOMPARE(form_->leUser->Text(), QString());
  QCOMPARE(form_->leText->Text(), QString());
  // Nothing has been typed, so there is no filter to apply, and none is in force that could be
  // cancelled.
  QVERIFY(!form_->btnFilter->isEnabled());
  QVERIFY(!form_->btnCancelFilter->isEnabled());
  QCOMPARE(support::PaneLines(*form_), QStringList());
  QCOMPARE(form_->sWhere, QString());
  QCOMPARE(form_->sOrderBy, QString());
  QCOMPARE(form_->sOrderText, QString());
  const QStringList fields = {"EvDate",  "Login",    "luOper", "ProjID",
                              "SmObjID", "luSmType", "LogText"};
  // These are the design titles, with "Тип Объекта" in capitals; a click on that column would
  // replace it with the field's label "Тип объекта".
  const QStringList titles = {"Время",      "Пользователь", "Операция", "Проект",
                              "ИД объекта", "Тип Объекта",  "Текст"};
  for (qsizetype i = 0; i < fields.size(); ++i)
    QCOMPARE(support::ShownTitle(*form_, fields[i]), titles[i]);
}

void StartupTest::shownAfterStartUp_data() {
  QTest::addColumn<QString>("setup");
  QTest::addColumn<QStringList>("boxes");  // a pattern per error box, in order
  QTest::addColumn<bool>("auditOpen");
  QTest::addColumn<int>("records");
  QTest::addColumn<QString>("count");
  QTest::addColumn<QString>("query");

  QTest::newRow("demo database") << "demo" << QStringList{} << true << 1234 << "Записей - 1234"
                                 << kBase;
  QTest::newRow("empty table") << "empty" << QStringList{} << true << 0 << "Записей - 0" << kBase;
  // No log text is no text: the start-up runs to its end.
  QTest::newRow("first LogText NULL")
      << "null first" << QStringList{} << true << 3 << "Записей - 3" << kBase;
  // The connection and both name queries still open, so only the audit query reports an error. Its
  // count label then keeps the bare word without a number, and no statement is stored.
  QTest::newRow("no audit table") << "no table" << QStringList{"^no such table: J4Protocol\\.$"}
                                  << false << 0 << "Записей" << QString();
}

void StartupTest::shownAfterStartUp() {
  QFETCH(QString, setup);
  QFETCH(QStringList, boxes);
  QFETCH(bool, auditOpen);
  QFETCH(int, records);
  QFETCH(QString, count);
  QFETCH(QString, query);

  if (setup == "demo") {
    // The expected record count is also the number of rows to generate.
    dir_->MakeDemo(records);
  } else if (setup == "empty") {
    dir_->Create({});
  } else if (setup == "null first") {
    dir_->Create({{"2024-02-01 10:00:00", "a", 1, 1, 1, 1, std::nullopt},
                  {"2024-02-01 10:00:01", "b", 1, 2, 1, 1, "two"},
                  {"2024-02-01 10:00:02", "c", 1, 3, 1, 1, "three"}});
  } else {
    // The database is created first and the one table dropped afterwards, so that the tables
    // behind qOper_name and qType_name remain and those two can open.
    dir_->Create({});
    dir_->Exec(QStringLiteral("DROP TABLE J4Protocol"));
  }

  form_ = support::OpenWindow();
  QVERIFY(form_);
  // The number of boxes is compared first, which keeps the indexes in the loop within range.
  QCOMPARE(Boxes().errors.size(), boxes.size());
  for (qsizetype i = 0; i < boxes.size(); ++i) {
    // Captioned with the program file's name, every letter after the first in lower case.
    QCOMPARE(Boxes().errors[i].caption, QStringLiteral("app_startup_qtest"));
    QVERIFY2(QRegularExpression(boxes[i]).match(Boxes().errors[i].text).hasMatch(),
             qPrintable(Boxes().errors[i].text));
  }
  QVERIFY(form_->ADOConnection1->Connected());
  QVERIFY(form_->qOper_name->Active());
  QVERIFY(form_->qType_name->Active());
  QCOMPARE(form_->ADOQuery1->Active(), auditOpen);
  QCOMPARE(form_->DBGrid1->model()->rowCount(), records);
  // Record numbers start at 1, so this asks for a current record wherever there are records.
  if (records > 0) QVERIFY(form_->ADOQuery1->RecNo() >= 1);
  QCOMPARE(form_->lCntRecord->Caption(), count);
  QCOMPARE(form_->sQuery, query);
  // The data set's command text ends with a line break that sQuery doesn't have.
  if (auditOpen) QCOMPARE(form_->ADOQuery1->CommandText(), kBase + QStringLiteral("\r\n"));
  CheckUntouchedControls();
}

// With 2, the connection and qOper_name fail, the file appears after the second box, and
// qType_name's attempt succeeds, so no third box comes. Boxes are numbered from 1, so 0 matches
// none and the file never appears.
void StartupTest::connectionAttempts_data() {
  QTest::addColumn<int>("reachableAfterBox");  // the data link file appears after that box
  QTest::addColumn<int>("boxes");

  // Connection, qOper_name and qType_name at their loaded notifications, then qOper_name in
  // FormCreate, which ends there.
  QTest::newRow("never reachable") << 0 << 4;
  QTest::newRow("qOper_name's retry connects") << 1 << 1;
  QTest::newRow("qType_name's retry connects") << 2 << 2;
  QTest::newRow("FormCreate's retry connects") << 3 << 3;
}

void StartupTest::connectionAttempts() {
  QFETCH(int, reachableAfterBox);
  QFETCH(int, boxes);
  QList<AuditRow> rows = FiveRows();
  dir_->Create(rows);
  // The database itself stays intact; only the link to it is missing, and writing the link back is
  // enough to make it reachable.
  QVERIFY(QFile::remove(dir_->UdlPath()));
  // The handler runs inside the call that reports the error, before the program goes on, so its
  // next attempt already finds the file.
  Boxes().afterError = [&](int box) {
    if (box == reachableAfterBox) dir_->WriteDataLink();
  };

  form_ = support::OpenWindow();
  QVERIFY(form_);
  const QStringList texts = support::ErrorTexts();
  QCOMPARE(texts.size(), boxes);
  for (const QString& text : texts) {
    QVERIFY2(QRegularExpression(kNotFound).match(text).hasMatch(), qPrintable(text));
    QCOMPARE(text, texts.front());  // the same failure each time
  }
  // Whichever attempt connects, the end state must be the same. Even with 3, where both name
  // queries have failed before, they end up open and all five records are shown.
  const bool reached = reachableAfterBox > 0;
  QCOMPARE(form_->ADOConnection1->Connected(), reached);
  QCOMPARE(form_->qOper_name->Active(), reached);
  QCOMPARE(form_->qType_name->Active(), reached);
  QCOMPARE(form_->ADOQuery1->Active(), reached);
  QCOMPARE(form_->DBGrid1->model()->rowCount(), reached ? 5 : 0);
  QCOMPARE(form_->lCntRecord->Caption(), reached ? QStringLiteral("Записей - 5") : "Записей");
  QCOMPARE(form_->sQuery, reached ? kBase : QString());
  CheckUntouchedControls();
}

// The controls go on working without a connection: clicks still build the sort list and the filter
// condition, but no statement comes of them and no further error is shown.
void StartupTest::unreachableDatabaseStaysEmpty() {
  dir_->Create(FiveRows());
  QVERIFY(QFile::remove(dir_->UdlPath()));
  form_ = support::OpenWindow();
  QVERIFY(form_);
  QCOMPARE(Boxes().errors.size(), 4);
  // The database can be reached now, but nothing connects again for the rest of the run.
  dir_->WriteDataLink();
  // Forgets the four start-up boxes, so that the check for errors below covers only the click and
  // the filter.
  Boxes().Reset();

  support::ClickTitle(*form_, "Login");
  QCOMPARE(form_->sOrderBy, QStringLiteral("Login"));
  QCOMPARE(support::ShownTitle(*form_, "Login"), QStringLiteral("/\\Пользователь"));
  support::Type(form_->leUser, "user");
  QVERIFY(form_->btnFilter->isEnabled());
  QTest::mouseClick(form_->btnFilter, Qt::LeftButton);
  QCOMPARE(form_->sWhere, QStringLiteral("Login like ?"));
  QVERIFY(!form_->btnFilter->isEnabled());
  QVERIFY(form_->btnCancelFilter->isEnabled());

  QCOMPARE(support::ErrorTexts(), QStringList());
  QVERIFY(!form_->ADOConnection1->Connected());
  QVERIFY(!form_->ADOQuery1->Active());
  QCOMPARE(form_->sQuery, QString());  // no statement was built, none sent
  QCOMPARE(form_->DBGrid1->model()->rowCount(), 0);
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей"));
  // The pane stays empty although a sort and a filter are set.
  QCOMPARE(support::PaneLines(*form_), QStringList());
}

void StartupTest::silentNamedInstanceGivesEachBoxWithinTheTimeout() {
  // A browser that takes every request and never answers, on a free port of the loopback.
  const support::BrowserPeer browser;
  // Set before the window opens, because the connection attempts are made during its start-up. The
  // guard removes it again even when a comparison fails and leaves the test early, so other tests
  // don't see it.
  qputenv("J4P_SQL_BROWSER_PORT", QByteArray::number(browser.Port()));
  const auto noBrowser = qScopeGuard([] { qunsetenv("J4P_SQL_BROWSER_PORT"); });
  // The data source names an instance instead of a port, so the driver has to ask the browser
  // first, and that request is never answered.
  dir_->WriteDataLink(
      "Provider=SQLOLEDB.1;Data Source=127.0.0.1\\SQLEXPRESS;User ID=sa;Password=n0body;"
      "Connect Timeout=1");

  QElapsedTimer clock;
  QList<qint64> waits;
  // restart() returns the time since the previous box and begins anew, so each entry measures one
  // attempt. The first also includes building the window.
  Boxes().afterError = [&](int) { waits << clock.restart(); };
  clock.start();
  form_ = support::OpenWindow();
  QVERIFY(form_);
  const QStringList texts = support::ErrorTexts();
  QCOMPARE(texts.size(), 4);
  for (const QString& text : texts) {
    // The message has to name the instance that was not found, but must not give away the password
    // from the data link.
    QVERIFY2(text.contains(QLatin1String("'SQLEXPRESS'")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("n0body")), qPrintable(text));
    QCOMPARE(text, texts.front());
  }
  // Each attempt ends near its second, not after the driver's own 16 s lookup.
  QCOMPARE(waits.size(), 4);
  // Three seconds leave a slow machine some room above the one-second timeout and are still far
  // below 16.
  for (const qint64 ms : waits) QVERIFY2(ms < 3000, qPrintable(QString::number(ms)));
  QVERIFY(!form_->ADOConnection1->Connected());
  QVERIFY(!form_->ADOQuery1->Active());
  CheckUntouchedControls();
}

J4_TEST_MAIN(StartupTest)
#include "app_startup_qtest.moc"
