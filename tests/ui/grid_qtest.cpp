// The data-aware grid of the program's window over a real SQLite file: every action a user
// can take, with its effect read back from the file with SQLite's own API.

#include "support/AuditDatabase.h"
#include "support/TestBoxes.h"
#include "support/TestForm.h"

#include "db/DateTime.h"
#include "db/Errors.h"
#include "db/Field.h"
#include "ui/GridModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using support::Boxes;
using support::TestForm1;

namespace {
// Enough records that paging down from record 5 still lands inside the set, which
// movesGoThroughTheDataSet needs. Row n holds the login "user" followed by n and ProjID 100 + n,
// so the tests find a row in the file by that number.
constexpr int kRows = 40;

// A double click as the platform delivers it: press, release, double-click press, release.
void DoubleClick(QWidget* w, QPoint at) {
  // The sequence holds two releases at one place. titleClicks counts on both, since each of them
  // is to give a title click.
  QTest::mousePress(w, Qt::LeftButton, {}, at);
  QTest::mouseRelease(w, Qt::LeftButton, {}, at);
  QTest::mouseDClick(w, Qt::LeftButton, {}, at);
  QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Columns of the description, by their place.
constexpr int kEvDate = 0, kLogin = 1, kLuOper = 3, kProjID = 4, kLuSmType = 7, kLogText = 8;
}  // namespace

// The tests act on the grid with keys and mouse, then compare three places: the cell text in the
// model, the state and record number of the query, and the file itself through db_. Reading all
// three shows when a change is only in the editor, already in the field or posted. The form's
// scrolls list records the record number at each AfterScroll, and titleClicks the columns clicked.
class GridTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void showsRecordsAndTitles();
  void typingEditsAndMovingAwayPosts();
  void enterPutsTextInFieldWithoutPosting();
  void escapeUndoesTypingThenAbandonsRow();
  void numberColumnRefusesLetters();
  void lookupCellRefusesTyping();
  void lookupListChoosesCode();
  void lookupListEscapeChangesNothing();
  void lookupListWithoutMatch();
  void insertThenMoveDropsUntouchedRow();
  void downOnLastRowAppendsAndUpDrops();
  void tabFromLastCellAppends();
  void leavingGridDropsUntouchedNewRow();
  void changedNewRowIsPosted();
  void ctrlDeleteAsksFirst();
  void setThatTakesNoChanges();
  void refusedPostKeepsRowInEdit();
  void titleClicks();
  void titleClickAfterMove();
  void locatedRecordShowsInTheMiddle();
  void recordFoundBeforeShowingIsCentredWhenShown();
  void movesGoThroughTheDataSet();
  void scrollBarMovesTheRecord();
  void viewFollowsRecNoAndReopen();
  void userWidthsLastAcrossReopen();
  void indicatorMarksTheCurrentRow();

 private:
  ui::TDBGrid* Grid() const { return form_->DBGrid1; }
  db::TADOQuery* Query() const { return form_->ADOQuery1; }
  // The column is the logical one, by its place in the description, so it stays right when the
  // user has moved columns or when hidden ones lie between.
  QModelIndex Cell(int row, int column) const { return Grid()->model()->index(row, column); }
  void Click(int row, int column);
  void GoTo(int row, int column);
  QString Text(int row, int column) const { return Cell(row, column).data().toString(); }
  QComboBox* OpenLookup(int row, int column);
  int InkInIndicatorRow(int row) const;

  std::unique_ptr<support::AuditDatabase> db_;
  std::unique_ptr<TestForm1> form_;
};

void GridTest::init() {
  Boxes().Reset();
  db_ = std::make_unique<support::AuditDatabase>(kRows);
  form_ = std::make_unique<TestForm1>();
  form_->Load(support::Form1Description());
  form_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  QVERIFY2(Boxes().errors.isEmpty(), qPrintable(Boxes().errors.value(0).text));
  // Most tests start from a set that takes changes. Checking it here keeps a read-only set from
  // showing up later as many unrelated failures.
  QVERIFY(Query()->CanModify());
  Grid()->setFocus();
  QTRY_VERIFY(Grid()->hasFocus());
  // Opening the query and showing the form may have moved the record, so the list starts empty and
  // the tests count only their own moves.
  form_->scrolls.clear();
}

void GridTest::cleanup() {
  form_.reset();
  db_.reset();
}

// The click lands at the middle of the cell's rectangle in the viewport, so the cell has to be in
// view.
void GridTest::Click(int row, int column) {
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                    Grid()->visualRect(Cell(row, column)).center());
}

void GridTest::GoTo(int row, int column) {
  // RecNo counts from one and rows from zero, hence the subtraction. A second click follows only
  // if the first did not also select the column, and there is no click at all when the cell is
  // already current.
  if (Query()->RecNo() - 1 != row) Click(row, column);
  if (Grid()->SelectedIndex() != column) Click(row, column);
  // A failed comparison leaves only this helper. The calling test is marked as failed but runs on.
  QCOMPARE(Query()->RecNo() - 1, row);
  QCOMPARE(Grid()->SelectedIndex(), column);
}

QComboBox* GridTest::OpenLookup(int row, int column) {
  GoTo(row, column);
  QTest::keyClick(Grid(), Qt::Key_F2);
  // The result is null when the cell opens with something other than a list, so callers check it
  // before use.
  auto* combo = qobject_cast<QComboBox*>(Grid()->CellEditor());
  if (combo != nullptr) combo->showPopup();
  return combo;
}

void GridTest::showsRecordsAndTitles() {
  QCOMPARE(Grid()->model()->rowCount(), kRows);
  QCOMPARE(Text(0, kLogin), QStringLiteral("user0"));
  QCOMPARE(Text(1, kLuOper), QStringLiteral(" 2 Удаление сметных/системных данных"));
  // The first name starts with its digit while the names of the other codes shown here have a
  // blank before it. The grid must show the names as they are stored, so a trim would break these
  // comparisons.
  QCOMPARE(Text(0, kLuOper), QStringLiteral("1 Редактирование сметных/системных данных"));
  QCOMPARE(Text(3, kLuSmType), QStringLiteral(" 4 ПС (проектная смета)"));
  QCOMPARE(Text(5, kLogText), QStringLiteral("text 5"));
  QCOMPARE(Grid()->model()->headerData(kLuSmType, Qt::Horizontal).toString(),
           QStringLiteral("Тип Объекта"));
  QCOMPARE(Grid()
               ->model()
               ->headerData(kLogText, Qt::Horizontal, Qt::FontRole)
               .value<QFont>()
               .pixelSize(),
           13);
  // The text column is wider than the grid: the grid scrolls sideways.
  QVERIFY(Grid()->horizontalScrollBar()->maximum() > 0);
  QCOMPARE(Grid()->currentIndex(), Cell(0, kEvDate));
  QVERIFY(Grid()->verticalHeader()->isVisible());  // the indicator column
}

void GridTest::typingEditsAndMovingAwayPosts() {
  GoTo(2, kLogin);
  // One click takes the record from 1 to 3, and a single AfterScroll reports it. The list is then
  // emptied so that the end of the test can count the move that posts.
  QCOMPARE(form_->scrolls, QList<int>{3});
  form_->scrolls.clear();
  // The first character opens the editor and puts the query in edit state, but the file still has
  // "user2" afterwards: typing alone writes nothing.
  QTest::keyClicks(Grid(), QStringLiteral("zed"));
  QVERIFY(Grid()->EditorMode());
  QCOMPARE(Query()->State(), db::TDataSetState::dsEdit);
  QCOMPARE(db_->Value("SELECT Login FROM J4Protocol WHERE ProjID = 102"), QStringLiteral("user2"));
  // The focus is in the cell editor, so Down goes there. It puts the text in the field, posts the
  // row and moves on, in that order: record 3 must be written before record 4 becomes current.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(Query()->RecNo(), 4);
  QCOMPARE(db_->Value("SELECT Login FROM J4Protocol WHERE ProjID = 102"), QStringLiteral("zed"));
  QCOMPARE(db_->Count(), kRows);
  QCOMPARE(Text(2, kLogin), QStringLiteral("zed"));
  QCOMPARE(form_->scrolls, QList<int>{4});  // one move, one AfterScroll; the post raises none
}

// Follows a text through its stages: Enter opens the editor and leaves the state alone, a second
// Enter puts the text in the field and leaves the row unposted, and moving to another row writes
// it to the file.
void GridTest::enterPutsTextInFieldWithoutPosting() {
  GoTo(1, kLogin);
  QTest::keyClick(Grid(), Qt::Key_Return);
  auto* editor = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  QVERIFY(editor != nullptr);
  QCOMPARE(editor->text(), QStringLiteral("user1"));
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);  // opening changes nothing
  // Typing one character turns "user1" into "X", not "user1X", so opening the editor must select
  // the whole text.
  QTest::keyClicks(editor, QStringLiteral("X"));
  QTest::keyClick(editor, Qt::Key_Return);
  QVERIFY(!Grid()->EditorMode());
  QCOMPARE(Query()->FieldByName("Login")->AsString(), QStringLiteral("X"));
  QCOMPARE(Query()->State(), db::TDataSetState::dsEdit);
  QCOMPARE(db_->Value("SELECT Login FROM J4Protocol WHERE ProjID = 101"), QStringLiteral("user1"));
  Click(5, kLogin);  // moving to another row posts
  QCOMPARE(db_->Value("SELECT Login FROM J4Protocol WHERE ProjID = 101"), QStringLiteral("X"));
  QCOMPARE(Query()->RecNo(), 6);
}

// Esc works in two steps. Typing that has not reached the field is dropped first; with nothing
// typed, Esc in the editor gives up the whole row and returns the query to browsing.
void GridTest::escapeUndoesTypingThenAbandonsRow() {
  GoTo(1, kLogin);
  QTest::keyClicks(Grid(), QStringLiteral("abc"));
  QWidget* editor = Grid()->CellEditor();
  QTest::keyClick(editor, Qt::Key_Escape);  // the typing goes, the editor closes
  QVERIFY(!Grid()->EditorMode());
  QCOMPARE(Query()->FieldByName("Login")->AsString(), QStringLiteral("user1"));
  // A change in the field, then Esc in an editor with nothing typed: the row's change goes.
  QTest::keyClick(Grid(), Qt::Key_F2);
  QTest::keyClicks(Grid()->CellEditor(), QStringLiteral("Q"));
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Return);
  QCOMPARE(Query()->FieldByName("Login")->AsString(), QStringLiteral("Q"));
  QTest::keyClick(Grid(), Qt::Key_F2);
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Escape);
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(Query()->FieldByName("Login")->AsString(), QStringLiteral("user1"));
  // Moving away posts a row that is still being changed, so this move would write any remnant of
  // "Q" to the file.
  QTest::keyClick(Grid(), Qt::Key_Down);
  QCOMPARE(db_->Value("SELECT Login FROM J4Protocol WHERE ProjID = 101"), QStringLiteral("user1"));
}

void GridTest::numberColumnRefusesLetters() {
  GoTo(0, kProjID);
  // The letter is refused with a beep, yet the editor opens with the old number and the query
  // stays in browse state, as nothing has changed.
  QTest::keyClick(Grid(), Qt::Key_A);
  QCOMPARE(Boxes().beeps, 1);
  QVERIFY(Grid()->EditorMode());
  auto* editor = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  QCOMPARE(editor->text(), QStringLiteral("100"));
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  // The 7 replaces the selected 100 and is accepted. The x is refused with the second beep and
  // leaves "7" as it was.
  QTest::keyClicks(editor, QStringLiteral("7x"));
  QCOMPARE(Boxes().beeps, 2);
  QCOMPARE(editor->text(), QStringLiteral("7"));
  QTest::keyClick(editor, Qt::Key_Down);
  // Both counts are needed: the first shows that the new number was written, the second that it
  // replaced the old one and did not go into a further row.
  QCOMPARE(db_->Count("ProjID = 7"), 1);
  QCOMPARE(db_->Count("ProjID = 100"), 0);
}

// A lookup cell shows a name but stores a code, so typing neither opens the editor nor picks an
// item by its first character once the list is there. "1" would match several names, and the index
// and the field must both stay put.
void GridTest::lookupCellRefusesTyping() {
  GoTo(0, kLuOper);
  QTest::keyClicks(Grid(), QStringLiteral("12"));
  QVERIFY(!Grid()->EditorMode());
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QTest::keyClick(Grid(), Qt::Key_F2);
  auto* combo = qobject_cast<QComboBox*>(Grid()->CellEditor());
  QVERIFY(combo != nullptr);
  QTest::keyClicks(combo, QStringLiteral("1"));
  QCOMPARE(combo->currentIndex(), 0);
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(Query()->FieldByName("Oper")->AsInteger(), 1);
}

void GridTest::lookupListChoosesCode() {
  QComboBox* combo = OpenLookup(0, kLuOper);
  QVERIFY(combo != nullptr);
  QCOMPARE(combo->count(), 23);
  QCOMPARE(combo->maxVisibleItems(), 7);
  // In these records the item's index is one less than the code: code 1 sits at index 0, and index
  // 8 used below stores 9 in Oper.
  QCOMPARE(combo->currentIndex(), 0);  // the record's own name
  QCOMPARE(combo->itemText(8), QStringLiteral(" 9 Включение разделения доступа"));
  QTRY_VERIFY(combo->view()->isVisible());
  // Making an item current in the popup only highlights it. Return is what chooses it, puts the
  // code in the field and starts the edit.
  combo->view()->setCurrentIndex(combo->model()->index(8, 0));
  QTest::keyClick(combo->view(), Qt::Key_Return);
  QCOMPARE(Query()->State(), db::TDataSetState::dsEdit);
  QCOMPARE(Query()->FieldByName("Oper")->AsInteger(), 9);
  QCOMPARE(Text(0, kLuOper), QStringLiteral(" 9 Включение разделения доступа"));
  // The choice is in the field and on the screen, but the file keeps the old code until the Down
  // below posts the row.
  QCOMPARE(db_->Value("SELECT Oper FROM J4Protocol WHERE ProjID = 100"), QStringLiteral("1"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QCOMPARE(db_->Value("SELECT Oper FROM J4Protocol WHERE ProjID = 100"), QStringLiteral("9"));
  // The object types' list has its 13 names.
  combo = OpenLookup(3, kLuSmType);
  QVERIFY(combo != nullptr);
  QCOMPARE(combo->count(), 13);
  // Row 3 has object type code 4, so the list opens on the name shown in its cell.
  QCOMPARE(combo->currentText(), QStringLiteral(" 4 ПС (проектная смета)"));
  // The popup is closed by hand so that it does not stay open over the form that cleanup() is
  // about to destroy.
  combo->hidePopup();
}

void GridTest::lookupListEscapeChangesNothing() {
  QComboBox* combo = OpenLookup(2, kLuOper);
  QVERIFY(combo != nullptr);
  QTRY_VERIFY(combo->view()->isVisible());
  // The highlight moves to another name first. Without that, Esc would have nothing to discard and
  // the test would pass even if closing the list chose the highlighted item.
  QTest::keyClick(combo->view(), Qt::Key_Down);
  QTest::keyClick(combo->view(), Qt::Key_Escape);
  QTRY_VERIFY(!combo->view()->isVisible());
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(Query()->FieldByName("Oper")->AsInteger(), 3);
  // The first Esc closed only the list. The editor stays open behind it and needs an Esc of its
  // own.
  QTest::keyClick(combo, Qt::Key_Escape);  // closes the editor
  QVERIFY(!Grid()->EditorMode());
  QTest::keyClick(Grid(), Qt::Key_Down);
  QCOMPARE(db_->Value("SELECT Oper FROM J4Protocol WHERE ProjID = 102"), QStringLiteral("3"));
}

void GridTest::lookupListWithoutMatch() {
  // The list has 23 names, so code 24 has none. The update goes straight to the file, and the
  // query must be closed and opened again to read it.
  db_->Exec("UPDATE J4Protocol SET Oper = 24 WHERE ProjID = 104");
  Query()->Close();
  Query()->Open();
  QCOMPARE(Text(4, kLuOper), QString());
  QComboBox* combo = OpenLookup(4, kLuOper);
  QVERIFY(combo != nullptr);
  // With no item to match, nothing is selected. A list that fell back to its first item would
  // suggest a code the record does not have.
  QCOMPARE(combo->currentIndex(), -1);
  combo->hidePopup();
}

void GridTest::insertThenMoveDropsUntouchedRow() {
  GoTo(3, kLogin);
  form_->scrolls.clear();
  // Insert puts the new row at the current place and pushes the old one down: row 3 is now empty
  // and "user3" is in row 4. The record number stays 4 because it now names the new row.
  QTest::keyClick(Grid(), Qt::Key_Insert);
  QCOMPARE(Query()->State(), db::TDataSetState::dsInsert);
  QCOMPARE(Grid()->model()->rowCount(), kRows + 1);
  QCOMPARE(Query()->RecNo(), 4);  // at the current position
  QCOMPARE(Text(3, kLogin), QString());
  QCOMPARE(Text(4, kLogin), QStringLiteral("user3"));
  QCOMPARE(form_->scrolls.size(), 1);  // the start of an insert
  // Nothing was entered, so the move drops the row instead of posting an empty record. The row
  // count falls back to kRows and "user3" returns to row 3.
  QTest::keyClick(Grid(), Qt::Key_Down);
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(Grid()->model()->rowCount(), kRows);
  QCOMPARE(Text(3, kLogin), QStringLiteral("user3"));
  QCOMPARE(db_->Count(), kRows);
}

void GridTest::downOnLastRowAppendsAndUpDrops() {
  QTest::keyClick(Grid(), Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(Query()->RecNo(), kRows);
  QTest::keyClick(Grid(), Qt::Key_Down);
  QCOMPARE(Query()->State(), db::TDataSetState::dsInsert);
  QCOMPARE(Grid()->model()->rowCount(), kRows + 1);
  // The appended row comes after the last record: with 40 records the rows are 0 to 39, and the
  // new one is row 40.
  QCOMPARE(Grid()->currentIndex().row(), kRows);
  QTest::keyClick(Grid(), Qt::Key_Down);  // an untouched appended row: Down does nothing
  QCOMPARE(Grid()->model()->rowCount(), kRows + 1);
  // Up drops the untouched row. The old last record becomes current, not the one above it, so
  // RecNo is kRows again.
  QTest::keyClick(Grid(), Qt::Key_Up);
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(Grid()->model()->rowCount(), kRows);
  QCOMPARE(Query()->RecNo(), kRows);
  QCOMPARE(db_->Count(), kRows);
}

void GridTest::tabFromLastCellAppends() {
  QTest::keyClick(Grid(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Grid(), Qt::Key_End);  // the last column
  QCOMPARE(Grid()->SelectedIndex(), kLogText);
  // Tab past the last column behaves like Down on the last row, with the selection going to the
  // first column of the new row.
  QTest::keyClick(Grid(), Qt::Key_Tab);
  QCOMPARE(Query()->State(), db::TDataSetState::dsInsert);
  QCOMPARE(Grid()->model()->rowCount(), kRows + 1);
  QCOMPARE(Grid()->SelectedIndex(), kEvDate);
  // Tab and the arrows pass over the hidden columns.
  QTest::keyClick(Grid(), Qt::Key_Tab);
  // Two Tabs lead from column 0 through 1 to 3, since column 2 is hidden. Left from 3 goes back to
  // 1 by the same rule.
  QTest::keyClick(Grid(), Qt::Key_Tab);
  QCOMPARE(Grid()->SelectedIndex(), kLuOper);
  QTest::keyClick(Grid(), Qt::Key_Left);
  QCOMPARE(Grid()->SelectedIndex(), kLogin);
}

void GridTest::leavingGridDropsUntouchedNewRow() {
  QTest::keyClick(Grid(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Grid(), Qt::Key_Down);
  QCOMPARE(Query()->State(), db::TDataSetState::dsInsert);
  // Here the row is left by moving the focus out of the grid, not by moving the record. The state
  // is polled because the row may be dropped a little after the focus has gone.
  form_->leUser->setFocus();
  QTRY_COMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(Grid()->model()->rowCount(), kRows);
  QCOMPARE(db_->Count(), kRows);
}

void GridTest::changedNewRowIsPosted() {
  QTest::keyClick(Grid(), Qt::Key_End, Qt::ControlModifier);
  // The row is already current after Ctrl+End, so this only moves the selection to the login
  // column. The Down that follows keeps that column, and the typed text goes into Login.
  GoTo(kRows - 1, kLogin);
  QTest::keyClick(Grid(), Qt::Key_Down);
  QCOMPARE(Query()->State(), db::TDataSetState::dsInsert);
  QTest::keyClicks(Grid(), QStringLiteral("newone"));
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Tab);  // the text goes in; on to the next column
  QCOMPARE(Grid()->SelectedIndex(), kLuOper);
  QTest::keyClick(Grid(), Qt::Key_Tab);
  QCOMPARE(Grid()->SelectedIndex(), kProjID);
  QTest::keyClicks(Grid(), QStringLiteral("555"));
  // Up drops an untouched new row but posts this one, because two fields were filled.
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Up);
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(db_->Count(), kRows + 1);
  // Fields that were never entered are stored as NULL, not as empty text or zero.
  QCOMPARE(db_->Query("SELECT Login, ProjID, Oper, LogText FROM J4Protocol WHERE ProjID = 555"),
           (QList<QStringList>{{"newone", "555", "<NULL>", "<NULL>"}}));
  QCOMPARE(Grid()->model()->rowCount(), kRows + 1);
}

void GridTest::ctrlDeleteAsksFirst() {
  GoTo(6, kLogin);
  // The same key is pressed with the answer no and then yes. The counter shows that the question
  // came both times, and the unchanged counts after the first show that a refusal deletes nothing.
  Boxes().confirmAnswer = false;
  QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
  QCOMPARE(Boxes().confirmations, 1);
  QCOMPARE(db_->Count(), kRows);
  QCOMPARE(Grid()->model()->rowCount(), kRows);
  Boxes().confirmAnswer = true;
  form_->scrolls.clear();
  QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
  QCOMPARE(Boxes().confirmations, 2);
  QCOMPARE(db_->Count(), kRows - 1);
  QCOMPARE(db_->Count("ProjID = 106"), 0);
  QCOMPARE(Grid()->model()->rowCount(), kRows - 1);
  // The next record moves up into the place of the deleted one, so row 6 is now "user7". The
  // record number is still 7, and that one arrival is reported once.
  QCOMPARE(Text(6, kLogin), QStringLiteral("user7"));
  QCOMPARE(form_->scrolls, QList<int>{7});
  QTest::keyClick(Grid(), Qt::Key_Delete);  // Delete alone deletes nothing
  QCOMPARE(Boxes().confirmations, 2);
}

void GridTest::setThatTakesNoChanges() {
  Query()->Close();
  // The lock type is set while the query is closed, so that the next Open takes it.
  Query()->SetLockType(db::TADOLockType::ltReadOnly);
  Query()->Open();
  QVERIFY(!Query()->CanModify());
  GoTo(2, kLogin);
  QTest::keyClicks(Grid(), QStringLiteral("abc"));
  QVERIFY(!Grid()->EditorMode());
  QTest::keyClick(Grid(), Qt::Key_Insert);
  QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
  // On a set that takes changes, this and the Down after it would append a row. Here the state,
  // the row count and the number of questions must all stay as they were.
  QTest::keyClick(Grid(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Grid(), Qt::Key_Down);
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(Grid()->model()->rowCount(), kRows);
  QCOMPARE(Boxes().confirmations, 0);
  // The editor shows the text but takes none; the lookup cell offers no list.
  QTest::keyClick(Grid(), Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  QVERIFY(editor != nullptr && editor->isReadOnly());
  QTest::keyClick(editor, Qt::Key_Escape);
  // Ctrl+End left the last record current, so this click only has to change the column.
  GoTo(kRows - 1, kLuOper);
  QTest::keyClick(Grid(), Qt::Key_F2);
  QVERIFY(qobject_cast<QComboBox*>(Grid()->CellEditor()) == nullptr);
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Escape);
  QCOMPARE(db_->Count(), kRows);
  QCOMPARE(db_->Count("Login = 'user2'"), 1);
  QVERIFY(Boxes().errors.isEmpty());
}

void GridTest::refusedPostKeepsRowInEdit() {
  GoTo(3, kLogin);
  QTest::keyClicks(Grid(), QStringLiteral("gone"));
  // Deleted directly in the file, so the query still holds the record and finds out only when it
  // posts.
  db_->Exec("DELETE FROM J4Protocol WHERE ProjID = 103");  // someone else removed the row
  // The post finds no row to update and fails. The move is then given up: one error is shown, the
  // record stays 4 and the query stays in edit state, so the user does not lose the typing.
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Down);
  QCOMPARE(Boxes().errors.size(), 1);
  QCOMPARE(Query()->State(), db::TDataSetState::dsEdit);
  QCOMPARE(Query()->RecNo(), 4);
  QCOMPARE(db_->Count("Login = 'gone'"), 0);
  // Esc is the way out of a row that cannot be posted. Without it every further move would try the
  // same post again.
  QTest::keyClick(Grid(), Qt::Key_Escape);  // abandoned
  QCOMPARE(Query()->State(), db::TDataSetState::dsBrowse);
}

void GridTest::titleClicks() {
  QHeaderView* titles = Grid()->horizontalHeader();
  QWidget* surface = titles->viewport();
  // Positions are asked from the header at each call, so the helper stays right after a column has
  // been resized within the test.
  auto centre = [&](int logical) {
    return QPoint(titles->sectionViewportPosition(logical) + titles->sectionSize(logical) / 2,
                  titles->height() / 2);
  };
  const auto& columns = Grid()->Columns();
  // A click.
  QTest::mouseClick(surface, Qt::LeftButton, {}, centre(kLogin));
  QCOMPARE(form_->titleClicks, QList<ui::TColumn*>{columns[kLogin]});
  // A double click counts as two.
  form_->titleClicks.clear();
  DoubleClick(surface, centre(kProjID));
  QCOMPARE(form_->titleClicks, (QList<ui::TColumn*>{columns[kProjID], columns[kProjID]}));
  // Other buttons give none.
  form_->titleClicks.clear();
  QTest::mouseClick(surface, Qt::RightButton, {}, centre(kLogin));
  QTest::mouseClick(surface, Qt::MiddleButton, {}, centre(kLogin));
  QVERIFY(form_->titleClicks.isEmpty());
  // A press on a border resizes, moved or not, and its release is no click.
  const int border = titles->sectionViewportPosition(kLogin) + titles->sectionSize(kLogin) - 1;
  const int width = titles->sectionSize(kLogin);
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(border, 5));
  QTest::mouseMove(surface, QPoint(border + 30, 5));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(border + 30, 5));
  // The 30 pixels of the drag go to the section and also to the column object. A column that
  // missed the change would bring its old width back later.
  QCOMPARE(titles->sectionSize(kLogin), width + 30);
  QCOMPARE(Grid()->Columns()[kLogin]->Width(), width + 30);
  // After the drag the border lies 30 pixels further right, so this press meets it again, this
  // time without a move.
  QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(border + 30, 5));
  QVERIFY(form_->titleClicks.isEmpty());
  // A release below the title row, or on the indicator column, is no click.
  QTest::mousePress(surface, Qt::LeftButton, {}, centre(kLogin));
  // The press is on a title and only the release, 40 pixels lower, is outside. A click that was
  // counted at the press would be caught here.
  QTest::mouseRelease(surface, Qt::LeftButton, {}, centre(kLogin) + QPoint(0, 40));
  QWidget* indicator = Grid()->verticalHeader()->viewport();
  QTest::mouseClick(indicator, Qt::LeftButton, {}, QPoint(5, 5));
  QVERIFY(form_->titleClicks.isEmpty());
}

void GridTest::titleClickAfterMove() {
  QHeaderView* titles = Grid()->horizontalHeader();
  QWidget* surface = titles->viewport();
  const auto& columns = Grid()->Columns();
  const int y = titles->height() / 2;
  const QPoint from(titles->sectionViewportPosition(kLogin) + 10, y);
  // The target is near the right edge of its section, far enough for the dragged title to pass the
  // columns between. A drop near the left edge might leave it before that section.
  const QPoint to(titles->sectionViewportPosition(kProjID) + titles->sectionSize(kProjID) - 5, y);
  QTest::mousePress(surface, Qt::LeftButton, {}, from);
  // The way is made in ten moves so that the header sees a drag and not a jump. Multiplying before
  // dividing puts the tenth step exactly on the end point.
  for (int step = 1; step <= 10; ++step) QTest::mouseMove(surface, from + (to - from) * step / 10);
  QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
  // The column moved, and the click names the title now under the pointer.
  QVERIFY(titles->visualIndex(kLogin) > titles->visualIndex(kLuOper));
  QCOMPARE(form_->titleClicks.size(), 1);
  // Moving changes only the visual order, and the column list is still in logical order. The title
  // under the pointer is therefore looked up by position and then turned into its logical index.
  QCOMPARE(form_->titleClicks[0], columns[titles->logicalIndexAt(to)]);
  // The order lasts through a reopen.
  const int moved = titles->visualIndex(kLogin);
  Query()->Close();
  Query()->Open();
  QCOMPARE(titles->visualIndex(kLogin), moved);
}

void GridTest::locatedRecordShowsInTheMiddle() {
  // The objects from init() are released first. Assigning new ones directly would build each
  // second object while the first was still alive.
  db_.reset();
  form_.reset();
  // With 300 records row 200 has many rows on both sides, so the grid can centre it without
  // running into either end of the set.
  db_ = std::make_unique<support::AuditDatabase>(300);
  form_ = std::make_unique<TestForm1>();
  form_->Load(support::Form1Description());
  form_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  // Row 200 is 2024-01-09 08:03:20.
  QVERIFY(Query()->Locate("EvDate", db::DateTime::FromParts(2024, 1, 9, 8, 3, 20)));
  QCOMPARE(Query()->RecNo(), 201);
  QCOMPARE(Grid()->currentIndex().row(), 200);
  const int top = Grid()->rowAt(0);
  const int bottom = Grid()->rowAt(Grid()->viewport()->height() - 1);
  QVERIFY(top > 0);
  // Compares the rows above with the rows below: a view of 190 to 210 gives 10 and 10. A
  // difference of two is allowed for an even number of rows and for one cut off at the edge.
  QVERIFY2(std::abs((200 - top) - (bottom - 200)) <= 2,
           qPrintable(QStringLiteral("rows %1..%2").arg(top).arg(bottom)));
  // A move of the grid's own only keeps the record in sight.
  QTest::keyClick(Grid(), Qt::Key_Down);
  // The first row in view is unchanged after the move. Centring the record on every key would make
  // the whole view slide with each Down.
  QCOMPARE(Grid()->rowAt(0), top);
}

void GridTest::recordFoundBeforeShowingIsCentredWhenShown() {
  db_.reset();
  form_.reset();
  db_ = std::make_unique<support::AuditDatabase>(300);
  form_ = std::make_unique<TestForm1>();
  // The handler is set before Load so that it is there when the form is created. It reaches the
  // form through form_, which already points to the new object by then.
  form_->onCreate = [this] {
    form_->qOper_name->Open();
    form_->qType_name->Open();
    Query()->Open();
    // The record is found while the window is not yet shown, when the grid has no final height to
    // centre in. The time is 150 seconds past eight, which is row 150, or record 151.
    Query()->Locate("EvDate", db::DateTime::FromParts(2024, 1, 9, 8, 2, 30));  // record 151
  };
  form_->Load(support::Form1Description());
  form_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  QCOMPARE(Grid()->currentIndex().row(), 150);
  // Centring may come with the layout that follows showing, so the first visible row is polled
  // before both edges are read.
  QTRY_VERIFY(Grid()->rowAt(0) > 0);
  const int top = Grid()->rowAt(0);
  const int bottom = Grid()->rowAt(Grid()->viewport()->height() - 1);
  QVERIFY2(std::abs((150 - top) - (bottom - 150)) <= 2,
           qPrintable(QStringLiteral("rows %1..%2").arg(top).arg(bottom)));
}

// The list of AfterScroll calls is the measure throughout: a move of the record adds one entry,
// and a change of column adds none. By Ctrl+End the count is five: Down, the click on row 4,
// PageDown, Ctrl+Home and Ctrl+End.
void GridTest::movesGoThroughTheDataSet() {
  QTest::keyClick(Grid(), Qt::Key_Down);
  QCOMPARE(form_->scrolls, QList<int>{2});
  Click(1, kLogin);  // the current row, another column: no move
  QCOMPARE(form_->scrolls, QList<int>{2});
  QTest::keyClick(Grid(), Qt::Key_Right);
  QCOMPARE(form_->scrolls.size(), 1);
  Click(4, kLogin);
  QCOMPARE(form_->scrolls, (QList<int>{2, 5}));
  QTest::keyClick(Grid(), Qt::Key_PageDown);
  QCOMPARE(form_->scrolls.size(), 3);
  // A page is as many records as the grid has full rows in view, counted from record 5. The number
  // comes from the grid, so the test does not depend on fonts or row height.
  QCOMPARE(Query()->RecNo(), 5 + Grid()->VisibleRowCount());
  QTest::keyClick(Grid(), Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(Query()->RecNo(), 1);
  QTest::keyClick(Grid(), Qt::Key_Up);  // the beginning is marked: no move, no AfterScroll
  QCOMPARE(form_->scrolls.size(), 4);
  QTest::keyClick(Grid(), Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(Query()->RecNo(), kRows);
  QCOMPARE(form_->scrolls.size(), 5);
  QCOMPARE(Grid()->currentIndex().row(), kRows - 1);
  // A failing AfterScroll: the record has moved, the rest of the action is skipped.
  form_->onScroll = [] {
    throw db::EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (Null) into type (String)"));
  };
  // The exception leaves the handler after the record has changed. The grid must still show the
  // new row, 38 of 0 to 39, and the message must reach a box instead of escaping through Qt's
  // event handling.
  QTest::keyClick(Grid(), Qt::Key_Up);
  QCOMPARE(Query()->RecNo(), kRows - 1);
  QCOMPARE(Grid()->currentIndex().row(), kRows - 2);
  QCOMPARE(Boxes().errors.size(), 1);
  QCOMPARE(Boxes().errors[0].text,
           QStringLiteral("Could not convert variant of type (Null) into type (String)"));
}

void GridTest::scrollBarMovesTheRecord() {
  QScrollBar* bar = Grid()->verticalScrollBar();
  // The bar's actions move the current record and not just the view: a single step is one record,
  // a page is the number of visible rows, and the ends are the first and last record.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QCOMPARE(Query()->RecNo(), 2);
  QCOMPARE(form_->scrolls, QList<int>{2});
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCOMPARE(Query()->RecNo(), 2 + Grid()->VisibleRowCount());
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(Query()->RecNo(), kRows);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  QCOMPARE(Query()->RecNo(), 1);
  QCOMPARE(bar->value(), 0);
}

void GridTest::viewFollowsRecNoAndReopen() {
  // The move is made on the query, with no key or click in the grid, so the grid has to follow its
  // data set's notice.
  Query()->SetRecNo(7);
  QCOMPARE(Grid()->currentIndex().row(), 6);
  Query()->Close();
  QCOMPARE(Grid()->model()->rowCount(), 0);
  QCOMPARE(Grid()->model()->columnCount(), 9);  // the titles stay
  // The spies start after the close, so they see only the reopening. It must come as one reset:
  // adding the records row by row would make the view do its work again for each of them.
  QSignalSpy resets(Grid()->model(), &QAbstractItemModel::modelReset);
  QSignalSpy inserted(Grid()->model(), &QAbstractItemModel::rowsInserted);
  Query()->Open();
  QCOMPARE(resets.count(), 1);
  QCOMPARE(inserted.count(), 0);
  QCOMPARE(Grid()->model()->rowCount(), kRows);
  QCOMPARE(Grid()->currentIndex().row(), 0);
}

void GridTest::userWidthsLastAcrossReopen() {
  // Resizing the section through the header stands for the user's drag. The column object must
  // take the width over, because that is what lets it outlast the close and reopen.
  Grid()->horizontalHeader()->resizeSection(kEvDate, 222);
  QCOMPARE(Grid()->Columns()[kEvDate]->Width(), 222);
  Query()->Close();
  Query()->Open();
  QCOMPARE(Grid()->columnWidth(kEvDate), 222);
  // A column nobody resized keeps its described width, and the hidden one stays hidden, so the
  // reopen does not rebuild the columns from defaults.
  QCOMPARE(Grid()->columnWidth(kLogText), 1024);
  QVERIFY(Grid()->isColumnHidden(2));
}

// Two members are defined after this point. Their declarations in the class are enough for the
// test runner, which finds the tests through the class's meta-object.
J4_TEST_MAIN(GridTest)
#include "grid_qtest.moc"

// Dark pixels in the indicator column's section of a row, as the grid paints it.
int GridTest::InkInIndicatorRow(int row) const {
  // Reads the painted picture, since the mark is drawn and not held as cell text. The count means
  // something only as zero or not zero: the mark's shape and size are not checked.
  QHeaderView* indicator = Grid()->verticalHeader();
  const QImage image = indicator->viewport()->grab().toImage();
  const int top = indicator->sectionViewportPosition(row);
  int ink = 0;
  // Two pixels are left out on each side, so that the lines between the sections do not count as
  // ink in a row that has no mark.
  for (int y = top + 2; y < top + indicator->sectionSize(row) - 2; ++y)
    for (int x = 2; x < image.width() - 2; ++x)
      if (qGray(image.pixel(x, y)) < 80) ++ink;
  return ink;
}

void GridTest::indicatorMarksTheCurrentRow() {
  QVERIFY(Grid()->verticalHeader()->isVisible());
  QVERIFY(InkInIndicatorRow(0) > 0);
  // The second row serves as the contrast: without it, a dark background or a mark on every row
  // would pass. After the Down the two results must change places, so the old mark has to be
  // painted over as well.
  QCOMPARE(InkInIndicatorRow(1), 0);
  QTest::keyClick(Grid(), Qt::Key_Down);
  QCOMPARE(Query()->RecNo(), 2);
  QCOMPARE(InkInIndicatorRow(0), 0);
  QVERIFY(InkInIndicatorRow(1) > 0);
}
