// The busy sign: the wait cursor while the program connects, opens and re-queries, and the
// normal cursor in every error box and once the work has ended or failed.

#include "support/AuditDir.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <memory>

using support::AuditRow;
using support::Boxes;

namespace {

/// The cursor over the program's windows: the override's shape, or -1 when none stands.
int OverrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr ? static_cast<int>(cursor->shape()) : -1;
}

/// Notes, at every open and close of the data sets it watches, which cursor stood.
class CursorRecorder : public db::DataSetObserver {
 public:
  void Watch(db::TDataSet* set) { set->AddObserver(this); }
  void DataSetEvent(db::TDataSet* set, db::DataEvent event) override {
    if (event != db::DataEvent::ActiveChanged) return;
    seen << QStringLiteral("%1 %2").arg(set->objectName(),
                                        set->Active() ? QStringLiteral("open") : "close");
    shapes << OverrideShape();
  }
  QStringList seen;
  QList<int> shapes;
};

// The program's window while it is still being made, found among the application's windows.
TForm1* WindowBeingMade() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TForm1*>(w)) return form;
  return nullptr;
}

QList<AuditRow> Rows() {
  return {{"2024-05-01 08:00:00", "ivanov", 1, 1, 10, 1, "one"},
          {"2024-05-01 08:00:01", "petrova", 2, 2, 20, 2, "two"},
          {"2024-05-01 08:00:02", "sidorov", 3, 3, 30, 3, "three"}};
}

}  // namespace

class BusyTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startUp_data();
  void startUp();
  void refresh_data();
  void refresh();
  void failedRefresh();

 private:
  CursorRecorder recorder_;
};

void BusyTest::init() {
  SetUpDir();
  recorder_ = CursorRecorder();
}

void BusyTest::cleanup() {
  TearDown();
}

void BusyTest::startUp_data() {
  QTest::addColumn<QString>("setup");
  QTest::addColumn<int>("boxes");
  QTest::addColumn<QStringList>("seen");  // the opens and closes after the first box

  // The first box comes from the connection at its loaded notification; the data link file
  // appears while it shows, and the rest of the start-up opens everything.
  QTest::newRow("connects at the retry")
      << "link after box 1" << 1
      << QStringList{"qOper_name open", "qType_name open", "ADOQuery1 open", "ADOQuery1 close",
                     "ADOQuery1 open"};
  // Four boxes, each between two attempts of the start-up's work.
  QTest::newRow("never reachable") << "no link" << 4 << QStringList{};
  // The box comes from FormCreate's open of the audit query.
  QTest::newRow("no audit table") << "no table" << 1 << QStringList{};
}

void BusyTest::startUp() {
  QFETCH(QString, setup);
  QFETCH(int, boxes);
  QFETCH(QStringList, seen);
  dir_->Create(Rows());
  if (setup == "no table")
    dir_->Exec("DROP TABLE J4Protocol");
  else
    QVERIFY(QFile::remove(dir_->UdlPath()));
  Boxes().afterError = [&](int box) {
    if (box != 1 || setup != "link after box 1") return;
    dir_->WriteDataLink();
    TForm1* form = WindowBeingMade();
    QVERIFY(form != nullptr);
    for (db::TDataSet* set : {static_cast<db::TDataSet*>(form->qOper_name),
                              static_cast<db::TDataSet*>(form->qType_name),
                              static_cast<db::TDataSet*>(form->ADOQuery1)})
      recorder_.Watch(set);
  };

  form_ = support::OpenWindow();
  QVERIFY(form_);
  QCOMPARE(Boxes().errors.size(), boxes);
  for (const support::TestBoxes::Box& box : Boxes().errors)
    QVERIFY2(!box.cursorOverridden, qPrintable(box.text));
  QCOMPARE(recorder_.seen, seen);
  for (int shape : recorder_.shapes) QCOMPARE(shape, static_cast<int>(Qt::WaitCursor));
  QCOMPARE(OverrideShape(), -1);
}

void BusyTest::refresh_data() {
  QTest::addColumn<QStringList>("before");  // actions before the watched one
  QTest::addColumn<QString>("action");

  QTest::newRow("title click") << QStringList{} << "title:Login";
  QTest::newRow("apply") << QStringList{"user:o"} << "apply";
  QTest::newRow("reset") << QStringList{"user:o", "apply"} << "reset";
}

void BusyTest::refresh() {
  QFETCH(QStringList, before);
  QFETCH(QString, action);
  dir_->Create(Rows());
  SetUpWindow();
  if (QTest::currentTestFailed()) return;
  QCOMPARE(OverrideShape(), -1);
  for (const QString& a : before) support::Act(*form_, a);
  recorder_.Watch(form_->ADOQuery1);

  support::Act(*form_, action);
  QCOMPARE(recorder_.seen, (QStringList{"ADOQuery1 close", "ADOQuery1 open"}));
  QCOMPARE(recorder_.shapes, (QList<int>{Qt::WaitCursor, Qt::WaitCursor}));
  QCOMPARE(OverrideShape(), -1);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void BusyTest::failedRefresh() {
  dir_->Create(Rows());
  SetUpWindow();
  if (QTest::currentTestFailed()) return;
  recorder_.Watch(form_->ADOQuery1);
  dir_->Exec("ALTER TABLE J4Protocol RENAME TO J4Old");

  support::ClickTitle(*form_, "Login");
  QCOMPARE(support::ErrorTexts().size(), 1);
  QVERIFY(!Boxes().errors[0].cursorOverridden);
  QCOMPARE(recorder_.seen, QStringList{"ADOQuery1 close"});
  QCOMPARE(recorder_.shapes, QList<int>{Qt::WaitCursor});
  QCOMPARE(OverrideShape(), -1);
}

J4_TEST_MAIN(BusyTest)
#include "app_busy_qtest.moc"
