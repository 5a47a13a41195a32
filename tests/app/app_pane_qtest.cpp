// The detail pane under the grid: the current record's log text, cut into lines at every kind
// of line break, and a NULL log text shown as no text.

#include "support/AuditDir.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include <QTest>
#include <memory>

using support::AuditRow;
using support::Boxes;

namespace {

const QString kHeading = QStringLiteral("Установлена сортировка по колонкам:");

const QList<std::optional<QString>> kTexts = {
    "first", "a\r\nb\r\nc", "a\nb\nc",  "a\rb\rc",        "a\n\rb",     "a\r\n",         "",
    "\nx",   "a\n\nb",      "a\r\r\nb", " kept  \tas is", std::nullopt, "after the NULL"};

}  // namespace

class PaneTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void emptyAfterStartUpThenNextRecord();
  void lineBreaks_data();
  void lineBreaks();
  void nullTextShowsNoText_data();
  void nullTextShowsNoText();
  void clickOnCurrentRowKeepsThePane();
  void insertThenCancelShowsTheRecord();

 private:
  void MoveTo(int id) {
    support::ClickRow(*form_, id - 1);
    QCOMPARE(support::CurrentId(*form_), id);
  }
};

void PaneTest::init() {
  SetUpDir();
  QList<AuditRow> rows;
  for (int i = 0; i < kTexts.size(); ++i)
    rows << AuditRow{QStringLiteral("2024-05-01 08:00:%1").arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("u%1").arg(i + 1),
                     1,
                     i + 1,
                     0,
                     1,
                     kTexts[i]};
  dir_->Create(rows);
  SetUpWindow();
}

void PaneTest::cleanup() {
  TearDown();
}

void PaneTest::emptyAfterStartUpThenNextRecord() {
  QCOMPARE(support::CurrentId(*form_), 1);
  QCOMPARE(support::PaneLines(*form_), QStringList());
  support::Press(form_->DBGrid1, Qt::Key_Down);
  QCOMPARE(support::CurrentId(*form_), 2);
  QCOMPARE(support::PaneLines(*form_), (QStringList{"a", "b", "c"}));
}

void PaneTest::lineBreaks_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<QStringList>("lines");
  QTest::newRow("CR LF") << 2 << QStringList{"a", "b", "c"};
  QTest::newRow("LF") << 3 << QStringList{"a", "b", "c"};
  QTest::newRow("CR") << 4 << QStringList{"a", "b", "c"};
  QTest::newRow("LF CR is two breaks") << 5 << QStringList{"a", "", "b"};
  QTest::newRow("break at the end") << 6 << QStringList{"a"};
  QTest::newRow("empty text") << 7 << QStringList{};
  QTest::newRow("break at the start") << 8 << QStringList{"", "x"};
  QTest::newRow("two LF") << 9 << QStringList{"a", "", "b"};
  QTest::newRow("CR then CR LF") << 10 << QStringList{"a", "", "b"};
  QTest::newRow("blanks and tabs kept") << 11 << QStringList{" kept  \tas is"};
}

void PaneTest::lineBreaks() {
  QFETCH(int, id);
  QFETCH(QStringList, lines);
  MoveTo(13);
  QCOMPARE(support::PaneLines(*form_), QStringList{"after the NULL"});
  MoveTo(id);  // the whole text is replaced
  QCOMPARE(support::PaneLines(*form_), lines);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void PaneTest::nullTextShowsNoText_data() {
  // "row:N" clicks record N, "key:K" presses a key on the grid, "title:F" clicks a title,
  // "user:T" types a login filter, "apply" applies it. Record 12 has no log text.
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<int>("current");  // the record current at the end; 0: a new row
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QString>("count");

  const QString all = QStringLiteral("Записей - 13");
  const QStringList sorted = {kHeading, "", "Пользователь", ""};
  QTest::newRow("move onto it") << QStringList{"row:11", "key:Down"} << 12 << QStringList{} << all;
  QTest::newRow("move onto it again")
      << QStringList{"row:11", "key:Down", "key:Down", "key:Up"} << 12 << QStringList{} << all;
  QTest::newRow("move off it") << QStringList{"row:12", "key:Up"} << 11
                               << QStringList{" kept  \tas is"} << all;
  QTest::newRow("Insert") << QStringList{"row:3", "key:Insert"} << 0 << QStringList{} << all;
  QTest::newRow("append") << QStringList{"row:13", "key:Down"} << 0 << QStringList{} << all;
  QTest::newRow("empty result, Ctrl+End") << QStringList{"user:nobody", "apply", "key:Ctrl+End"}
                                          << -1 << QStringList{} << QStringLiteral("Записей - 0");
  QTest::newRow("empty result, Ctrl+Home") << QStringList{"user:nobody", "apply", "key:Ctrl+Home"}
                                           << -1 << QStringList{} << QStringLiteral("Записей - 0");
  // The refresh runs to its end: the count and the sort description are written.
  QTest::newRow("refresh returning to it")
      << QStringList{"row:12", "title:Login"} << 12 << sorted << all;
  QTest::newRow("refresh landing on it") << QStringList{"row:3", "title:Login", "user:u12", "apply"}
                                         << 12 << sorted << QStringLiteral("Записей - 1");
  QTest::newRow("refresh landing on it, then a move")
      << QStringList{"row:3", "user:u12", "apply", "key:Ctrl+End"} << 12 << QStringList{}
      << QStringLiteral("Записей - 1");
}

void PaneTest::nullTextShowsNoText() {
  QFETCH(QStringList, actions);
  QFETCH(int, current);
  QFETCH(QStringList, lines);
  QFETCH(QString, count);
  ui::TDBGrid* grid = form_->DBGrid1;
  // The pane shows a text first, so that an unchanged pane cannot pass for an emptied one.
  MoveTo(13);
  QCOMPARE(support::PaneLines(*form_), QStringList{"after the NULL"});
  for (const QString& action : actions) {
    if (action.startsWith("row:"))
      MoveTo(action.mid(4).toInt());
    else
      support::Act(*form_, action);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(support::ErrorTexts(), QStringList());
  }
  QCOMPARE(support::CurrentId(*form_), current);
  QCOMPARE(form_->ADOQuery1->State(),
           current == 0 ? db::TDataSetState::dsInsert : db::TDataSetState::dsBrowse);
  if (current >= 0) QCOMPARE(grid->currentIndex().row(), form_->ADOQuery1->RecNo() - 1);
  QCOMPARE(support::PaneLines(*form_), lines);
  QCOMPARE(form_->lCntRecord->Caption(), count);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void PaneTest::clickOnCurrentRowKeepsThePane() {
  MoveTo(3);
  support::ClickTitle(*form_, "Login");
  const QStringList sorted = {kHeading, "", "Пользователь", ""};
  QCOMPARE(support::PaneLines(*form_), sorted);
  QCOMPARE(support::CurrentId(*form_), 3);
  support::ClickRow(*form_, form_->ADOQuery1->RecNo() - 1);
  QCOMPARE(support::PaneLines(*form_), sorted);
  // The next move shows a log text again: u4 follows u3 in the login order.
  support::Press(form_->DBGrid1, Qt::Key_Down);
  QCOMPARE(support::CurrentId(*form_), 4);
  QCOMPARE(support::PaneLines(*form_), (QStringList{"a", "b", "c"}));
}

void PaneTest::insertThenCancelShowsTheRecord() {
  MoveTo(3);
  support::ClickTitle(*form_, "Login");
  support::Press(form_->DBGrid1, Qt::Key_Insert);
  QCOMPARE(form_->ADOQuery1->State(), db::TDataSetState::dsInsert);
  QCOMPARE(support::PaneLines(*form_), QStringList());
  // Esc with "Сброс" disabled is the grid's: the new row goes, the record before returns.
  support::Press(form_->DBGrid1, Qt::Key_Escape);
  QCOMPARE(form_->ADOQuery1->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(support::CurrentId(*form_), 3);
  QCOMPARE(support::PaneLines(*form_), (QStringList{"a", "b", "c"}));
  QCOMPARE(support::ErrorTexts(), QStringList());
  QCOMPARE(dir_->Value("SELECT COUNT(*) FROM J4Protocol"), QString::number(kTexts.size()));
}

J4_TEST_MAIN(PaneTest)
#include "app_pane_qtest.moc"
