// The detail pane under the grid: the current record's log text, cut into lines at every kind
// of line break, and what a NULL log text does to it.

#include "support/AuditDir.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include <QTest>
#include <memory>

using support::AuditRow;
using support::Boxes;

namespace {

const QString kNullText =
    QStringLiteral("Could not convert variant of type (Null) into type (String)");
const QString kHeading = QStringLiteral("Установлена сортировка по колонкам:");

const QList<std::optional<QString>> kTexts = {
    "first", "a\r\nb\r\nc", "a\nb\nc",  "a\rb\rc",        "a\n\rb",     "a\r\n",         "",
    "\nx",   "a\n\nb",      "a\r\r\nb", " kept  \tas is", std::nullopt, "after the NULL"};

}  // namespace

class PaneTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void emptyAfterStartUpThenNextRecord();
  void lineBreaks_data();
  void lineBreaks();
  void nullTextKeepsThePane();
  void clickOnCurrentRowKeepsThePane();
  void insertBringsTheBoxAndCancelShowsTheRecord();
  void emptyResultAndCtrlEnd();

 private:
  void MoveTo(int id) {
    apptest::ClickRow(*form_, id - 1);
    QCOMPARE(apptest::CurrentId(*form_), id);
  }

  std::unique_ptr<support::AuditDir> dir_;
  std::unique_ptr<TForm1> form_;
};

void PaneTest::init() {
  Boxes().Reset();
  dir_ = std::make_unique<support::AuditDir>();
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
  form_ = apptest::OpenWindow();
  QVERIFY(form_);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void PaneTest::cleanup() {
  form_.reset();
  dir_.reset();
}

void PaneTest::emptyAfterStartUpThenNextRecord() {
  QCOMPARE(apptest::CurrentId(*form_), 1);
  QCOMPARE(apptest::PaneLines(*form_), QStringList());
  apptest::Press(form_->DBGrid1, Qt::Key_Down);
  QCOMPARE(apptest::CurrentId(*form_), 2);
  QCOMPARE(apptest::PaneLines(*form_), (QStringList{"a", "b", "c"}));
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
  QCOMPARE(apptest::PaneLines(*form_), QStringList{"after the NULL"});
  MoveTo(id);  // the whole text is replaced
  QCOMPARE(apptest::PaneLines(*form_), lines);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void PaneTest::nullTextKeepsThePane() {
  MoveTo(11);
  apptest::Press(form_->DBGrid1, Qt::Key_Down);
  QCOMPARE(Boxes().errors.size(), 1);
  QCOMPARE(Boxes().errors[0].caption, QStringLiteral("app_pane_qtest"));
  QCOMPARE(Boxes().errors[0].text, kNullText);  // no full stop added after the parenthesis
  // The grid is on the new record; the pane still shows the one before.
  QCOMPARE(apptest::CurrentId(*form_), 12);
  QCOMPARE(form_->DBGrid1->currentIndex().row(), 11);
  QCOMPARE(apptest::PaneLines(*form_), QStringList{" kept  \tas is"});
  apptest::Press(form_->DBGrid1, Qt::Key_Down);
  QCOMPARE(apptest::PaneLines(*form_), QStringList{"after the NULL"});
  QCOMPARE(Boxes().errors.size(), 1);
  // Every move onto it brings the box again.
  apptest::Press(form_->DBGrid1, Qt::Key_Up);
  QCOMPARE(support::ErrorTexts(), (QStringList{kNullText, kNullText}));
  QCOMPARE(apptest::PaneLines(*form_), QStringList{"after the NULL"});
}

void PaneTest::clickOnCurrentRowKeepsThePane() {
  MoveTo(3);
  apptest::ClickTitle(*form_, "Login");
  const QStringList sorted = {kHeading, "", "Пользователь", ""};
  QCOMPARE(apptest::PaneLines(*form_), sorted);
  QCOMPARE(apptest::CurrentId(*form_), 3);
  apptest::ClickRow(*form_, form_->ADOQuery1->RecNo() - 1);
  QCOMPARE(apptest::PaneLines(*form_), sorted);
  // The next move shows a log text again: u4 follows u3 in the login order.
  apptest::Press(form_->DBGrid1, Qt::Key_Down);
  QCOMPARE(apptest::CurrentId(*form_), 4);
  QCOMPARE(apptest::PaneLines(*form_), (QStringList{"a", "b", "c"}));
}

void PaneTest::insertBringsTheBoxAndCancelShowsTheRecord() {
  MoveTo(3);
  apptest::ClickTitle(*form_, "Login");
  const QStringList sorted = {kHeading, "", "Пользователь", ""};
  apptest::Press(form_->DBGrid1, Qt::Key_Insert);
  QCOMPARE(support::ErrorTexts(), QStringList{kNullText});
  QCOMPARE(form_->ADOQuery1->State(), db::TDataSetState::dsInsert);
  QCOMPARE(apptest::PaneLines(*form_), sorted);
  // Esc with "Сброс" disabled is the grid's: the new row goes, the record before returns.
  apptest::Press(form_->DBGrid1, Qt::Key_Escape);
  QCOMPARE(form_->ADOQuery1->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(apptest::CurrentId(*form_), 3);
  QCOMPARE(apptest::PaneLines(*form_), (QStringList{"a", "b", "c"}));
  QCOMPARE(Boxes().errors.size(), 1);
  QCOMPARE(dir_->Value("SELECT COUNT(*) FROM J4Protocol"), QString::number(kTexts.size()));
}

void PaneTest::emptyResultAndCtrlEnd() {
  MoveTo(2);
  apptest::Type(form_->leUser, "nobody");
  QTest::mouseClick(form_->btnFilter, Qt::LeftButton);
  QCOMPARE(form_->DBGrid1->model()->rowCount(), 0);
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - 0"));
  QCOMPARE(apptest::PaneLines(*form_), QStringList());
  QCOMPARE(support::ErrorTexts(), QStringList());
  // With no current record there is no log text to show.
  apptest::Press(form_->DBGrid1, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(support::ErrorTexts(), QStringList{kNullText});
  QCOMPARE(apptest::PaneLines(*form_), QStringList());
}

J4_TEST_MAIN(PaneTest)
#include "app_pane_qtest.moc"
