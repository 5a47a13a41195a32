// The refresh behind every title click and filter change: the statement it sends, the record
// it returns to, the count and the pane it writes, and what a failing refresh leaves.

#include "support/AuditDir.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using support::AuditRow;
using support::Boxes;

namespace {

const QString kBase = QStringLiteral("select * from J4Protocol");
const QString kHeading = QStringLiteral("Установлена сортировка по колонкам:");

// Records 3 and 4 fall in the same second; 7 has no time and 9 the zero date-time; 8 has no
// log text and a login of its own. SmObjID orders them 4 6 7 2 1 5 3 8 9.
QList<AuditRow> Rows() {
  return {
      {"2024-04-01 09:00:03", "ivanov", 1, 1, 50, 3, "a1"},
      {"2024-04-01 09:00:01", "petrova", 1, 2, 40, 1, "a2"},
      {"2024-04-01 09:00:05.900", "ivanov", 1, 3, 70, 2, "a3"},
      {"2024-04-01 09:00:05.100", "sidorov", 1, 4, 10, 2, "a4"},
      {"2024-04-01 09:00:02", "petrova", 1, 5, 60, 5, "a5"},
      {"2024-04-01 09:00:04.500", "admin", 1, 6, 20, 4, "a6"},
      {std::nullopt, "admin", 1, 7, 30, 1, "a7"},
      {"2024-04-01 09:00:00", "nobody", 1, 8, 80, 1, std::nullopt},
      {"1899-12-30 00:00:00", "zero", 1, 9, 90, 1, "a9"},
  };
}

int RowOf(const TForm1& form, int id) {
  return static_cast<int>(support::ShownIds(form).indexOf(id));
}

}  // namespace

class RefreshTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void statement_data();
  void statement();
  void returnsToKeptRecord_data();
  void returnsToKeptRecord();
  void paneTellsTheSort_data();
  void paneTellsTheSort();
  void failedReopenLeavesGridEmptyForGood();
  void nullTextOfNewFirstRecordLetsRefreshEnd();
  void nullTextOfKeptRecordLetsRefreshEnd();
  void unpostedEditIsDroppedButItsTimeKept();

 private:
  void MoveTo(int id);
};

void RefreshTest::init() {
  SetUpDir();
  dir_->Create(Rows());
  SetUpWindow();
}

void RefreshTest::cleanup() {
  TearDown();
}

void RefreshTest::MoveTo(int id) {
  const int row = RowOf(*form_, id);
  QVERIFY(row >= 0);
  support::ClickRow(*form_, row);
  QCOMPARE(support::CurrentId(*form_), id);
}

void RefreshTest::statement_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QString>("statement");
  QTest::addColumn<QList<int>>("ids");

  QTest::newRow("neither") << QStringList{} << kBase << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
  QTest::newRow("sort") << QStringList{"title:Login", "title:luSmType", "title:luSmType",
                                       "title:SmObjID"}
                        << kBase + " Order By Login,SmType DESC,SmObjID"
                        << QList<int>{6, 7, 1, 3, 8, 5, 2, 4, 9};
  QTest::newRow("filter") << QStringList{"user:o", "apply"} << kBase + " Where Login like ?"
                          << QList<int>{1, 2, 3, 4, 5, 8, 9};
  QTest::newRow("filter then sort")
      << QStringList{"user:o", "text:a", "apply", "title:SmObjID", "title:SmObjID"}
      << kBase + " Where Login like ? and LogText like ? Order By SmObjID DESC"
      << QList<int>{9, 3, 5, 1, 2, 4};
  QTest::newRow("filter matching nothing")
      << QStringList{"user:nobody", "text:a", "apply"}
      << kBase + " Where Login like ? and LogText like ?" << QList<int>{};
}

void RefreshTest::statement() {
  QFETCH(QStringList, actions);
  QFETCH(QString, statement);
  QFETCH(QList<int>, ids);
  for (const QString& action : actions) support::Act(*form_, action);
  QCOMPARE(form_->sQuery, statement);
  QCOMPARE(form_->ADOQuery1->CommandText(), statement + "\r\n");
  QCOMPARE(support::ShownIds(*form_), ids);
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - %1").arg(ids.size()));
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void RefreshTest::returnsToKeptRecord_data() {
  QTest::addColumn<int>("current");  // the record made current first; 0: the first one
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<int>("found");

  QTest::newRow("after start-up") << 0 << QStringList{} << 1;
  QTest::newRow("its time is unique") << 5 << QStringList{"title:Login"} << 5;
  QTest::newRow("time with a fraction") << 6 << QStringList{"title:SmObjID"} << 6;
  // The times are compared to the second: the earliest record of that second is found.
  QTest::newRow("same second, a later one") << 3 << QStringList{"title:Login"} << 4;
  QTest::newRow("same second, the earliest") << 4 << QStringList{"title:Login"} << 4;
  // No time reads as the zero date-time, which is searched for like any other.
  QTest::newRow("no time finds the zero date-time") << 7 << QStringList{"title:SmObjID"} << 9;
  QTest::newRow("not found: the first record") << 7 << QStringList{"user:admin", "apply"} << 6;
  QTest::newRow("filtered away: the first record")
      << 1 << QStringList{"user:petrova", "apply"} << 2;
  QTest::newRow("back after the reset") << 5 << QStringList{"user:petrova", "apply", "reset"} << 5;
}

void RefreshTest::returnsToKeptRecord() {
  QFETCH(int, current);
  QFETCH(QStringList, actions);
  QFETCH(int, found);
  if (current > 0) MoveTo(current);
  for (const QString& action : actions) support::Act(*form_, action);
  QCOMPARE(support::CurrentId(*form_), found);
  QCOMPARE(form_->DBGrid1->currentIndex().row(), form_->ADOQuery1->RecNo() - 1);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void RefreshTest::paneTellsTheSort_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QStringList>("lines");

  // The heading and the description are each followed by a line feed and a carriage return,
  // two breaks with an empty line between them; each label begins a line.
  QTest::newRow("no sort") << QStringList{"user:i", "apply"} << QStringList{};
  QTest::newRow("one field") << QStringList{"title:Login"}
                             << QStringList{kHeading, "", "Пользователь", ""};
  QTest::newRow("three fields")
      << QStringList{"title:Login", "title:luSmType", "title:luSmType", "title:EvDate"}
      << QStringList{kHeading, "", "Пользователь,", "Тип объекта по убыванию,", "Время", ""};
  QTest::newRow("sort removed") << QStringList{"title:Login", "title:Login", "title:Login"}
                                << QStringList{};
  QTest::newRow("a filter keeps the sort shown")
      << QStringList{"title:luOper", "user:petrova", "apply"}
      << QStringList{kHeading, "", "Операция", ""};
}

void RefreshTest::paneTellsTheSort() {
  QFETCH(QStringList, actions);
  QFETCH(QStringList, lines);
  MoveTo(2);
  QCOMPARE(support::PaneLines(*form_), QStringList{"a2"});
  for (const QString& action : actions) support::Act(*form_, action);
  // Written last: the log text of the record returned to does not show.
  QCOMPARE(support::PaneLines(*form_), lines);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void RefreshTest::failedReopenLeavesGridEmptyForGood() {
  support::Act(*form_, "title:Login");
  const QStringList pane = {kHeading, "", "Пользователь", ""};
  QCOMPARE(support::PaneLines(*form_), pane);
  dir_->Exec("ALTER TABLE J4Protocol RENAME TO J4Old");

  support::Act(*form_, "title:EvDate");
  QCOMPARE(Boxes().errors.size(), 1);
  QVERIFY2(
      QRegularExpression("^no such table: J4Protocol\\.$").match(Boxes().errors[0].text).hasMatch(),
      qPrintable(Boxes().errors[0].text));
  const QString failed = kBase + " Order By Login,EvDate";
  QCOMPARE(form_->sQuery, failed);
  QVERIFY(!form_->ADOQuery1->Active());
  QCOMPARE(form_->DBGrid1->model()->rowCount(), 0);
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей"));  // no count
  QCOMPARE(support::PaneLines(*form_), pane);
  QCOMPARE(form_->sOrderBy, QStringLiteral("Login,EvDate"));
  QCOMPARE(support::ShownTitle(*form_, "EvDate"), QStringLiteral("/\\Время"));

  // The table is back, but nothing reopens the audit query: the state moves on, no statement
  // goes out.
  dir_->Exec("ALTER TABLE J4Old RENAME TO J4Protocol");
  support::Act(*form_, "title:ProjID");
  QCOMPARE(form_->sOrderBy, QStringLiteral("Login,EvDate,ProjID"));
  QCOMPARE(support::ShownTitle(*form_, "ProjID"), QStringLiteral("/\\Проект"));
  support::Act(*form_, "user:iv");
  support::Act(*form_, "apply");
  QCOMPARE(form_->sWhere, QStringLiteral("Login like ?"));
  QVERIFY(!form_->btnFilter->isEnabled());
  QVERIFY(form_->btnCancelFilter->isEnabled());
  support::Act(*form_, "reset");
  QCOMPARE(form_->sWhere, QString());
  QCOMPARE(form_->leUser->Text(), QString());
  QVERIFY(!form_->btnFilter->isEnabled());
  QVERIFY(!form_->btnCancelFilter->isEnabled());

  QCOMPARE(form_->sQuery, failed);
  QVERIFY(!form_->ADOQuery1->Active());
  QCOMPARE(form_->DBGrid1->model()->rowCount(), 0);
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей"));  // no count
  QCOMPARE(support::PaneLines(*form_), pane);
  QCOMPARE(Boxes().errors.size(), 1);
}

void RefreshTest::nullTextOfNewFirstRecordLetsRefreshEnd() {
  support::Act(*form_, "user:petrova");
  support::Act(*form_, "apply");
  support::Act(*form_, "title:LogText");
  QCOMPARE(support::ShownIds(*form_), (QList<int>{2, 5}));
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - 2"));
  MoveTo(5);
  QCOMPARE(support::PaneLines(*form_), QStringList{"a5"});

  // Without the filter the record without a log text comes first.
  support::Act(*form_, "reset");
  QCOMPARE(support::ErrorTexts(), QStringList());
  QVERIFY(form_->ADOQuery1->Active());
  QCOMPARE(form_->sQuery, kBase + " Order By LogText");
  QCOMPARE(support::ShownIds(*form_).front(), 8);
  QCOMPARE(form_->DBGrid1->model()->rowCount(), 9);
  QCOMPARE(support::CurrentId(*form_), 5);  // returned to
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - 9"));
  QCOMPARE(support::PaneLines(*form_), (QStringList{kHeading, "", "Текст", ""}));
  // The reset ran to its end: the condition is gone and the edit emptied.
  QCOMPARE(form_->sWhere, QString());
  QVERIFY(!form_->btnCancelFilter->isEnabled());
  QVERIFY(!form_->btnFilter->isEnabled());
  QCOMPARE(form_->leUser->Text(), QString());
}

void RefreshTest::nullTextOfKeptRecordLetsRefreshEnd() {
  MoveTo(2);
  MoveTo(8);
  QCOMPARE(support::ErrorTexts(), QStringList());
  QCOMPARE(support::PaneLines(*form_), QStringList());

  support::Act(*form_, "user:o");
  support::Act(*form_, "apply");
  QCOMPARE(support::ErrorTexts(), QStringList());
  QCOMPARE(support::ShownIds(*form_), (QList<int>{1, 2, 3, 4, 5, 8, 9}));
  QCOMPARE(support::CurrentId(*form_), 8);
  QCOMPARE(form_->DBGrid1->currentIndex().row(), 5);
  QCOMPARE(support::PaneLines(*form_), QStringList());
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - 7"));
  QCOMPARE(form_->sQuery, kBase + " Where Login like ?");
}

void RefreshTest::unpostedEditIsDroppedButItsTimeKept() {
  // Record 5's time changed in the grid to record 1's, and not posted.
  ui::TDBGrid* grid = form_->DBGrid1;
  const QModelIndex cell = grid->model()->index(RowOf(*form_, 5), 0);
  QLineEdit* editor = support::EditCell(*form_, cell);
  QCOMPARE(grid->currentIndex(), cell);
  QVERIFY(editor != nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "2024-04-01 09:00:03");
  QTest::keyClick(editor, Qt::Key_Return);
  QCOMPARE(form_->ADOQuery1->State(), db::TDataSetState::dsEdit);

  support::Act(*form_, "title:Login");
  QCOMPARE(support::ErrorTexts(), QStringList());
  // The time was read from the record as edited; the closing dropped the change.
  QCOMPARE(support::CurrentId(*form_), 1);
  QCOMPARE(form_->ADOQuery1->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(dir_->Value("SELECT EvDate FROM J4Protocol WHERE ProjID = 5"),
           QStringLiteral("2024-04-01 09:00:02"));
  QCOMPARE(dir_->Value("SELECT COUNT(*) FROM J4Protocol"), QStringLiteral("9"));
}

J4_TEST_MAIN(RefreshTest)
#include "app_refresh_qtest.moc"
