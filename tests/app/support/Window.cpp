/*
 * Drives the main window as a user would, with mouse and key events sent to its widgets, and reads
 * back what it shows. Fixture methods prepare the directory, open the window and take both down
 * again; a directory has to be ready before the window opens. The free functions find columns by
 * field name, turn them into points or cells, and click or type there. Act puts these together
 * behind short action strings.
 */
#include "support/Window.h"

#include "support/AuditDatabase.h"
#include "support/TestBoxes.h"

#include "db/Field.h"

#include <QHeaderView>
#include <QMap>
#include <QTest>
#include <algorithm>

namespace support {

namespace {

// Gives a point in the header's viewport, or (-1, -1) when the column is missing, hidden or
// scrolled out of view. A title from 500 to 1400 in a viewport 700 wide is visible from 500 to
// 700, so the click goes to x = 600.
QPoint TitlePoint(const TForm1& form, const QString& fieldName) {
  QHeaderView* titles = form.DBGrid1->horizontalHeader();
  const int logical = ColumnIndex(form, fieldName);
  if (logical < 0 || titles->isSectionHidden(logical)) return {-1, -1};
  // The middle of the part of the title that can be seen (the text column is wider than the
  // grid).
  const int start = std::max(titles->sectionViewportPosition(logical), 0);
  const int end = std::min(titles->sectionViewportPosition(logical) + titles->sectionSize(logical),
                           titles->viewport()->width());
  // In so narrow a strip the point would lie close to a section edge, where a header view starts a
  // resize instead of a click.
  if (end - start < 10) return {-1, -1};
  return {(start + end) / 2, titles->height() / 2};
}

}  // namespace

void WindowTest::SetUpDir() {
  Boxes().Reset();
  dir_ = std::make_unique<AuditDir>();
}

void WindowTest::SetUpDatabase(int rows) {
  Boxes().Reset();
  dir_ = std::make_unique<AuditDatabase>(rows);
}

// The boxes are emptied before the window opens, so any error recorded afterwards comes from this
// start-up.
void WindowTest::SetUpWindow() {
  Boxes().Reset();
  form_ = OpenWindow();
  QVERIFY(form_);
  QCOMPARE(ErrorTexts(), QStringList());
}

// The window goes first, while the database it is connected to still exists.
void WindowTest::TearDown() {
  form_.reset();
  dir_.reset();
  Boxes().Reset();
}

// Returns null when the window isn't exposed within Qt's waiting time, so callers have to check
// the result.
std::unique_ptr<TForm1> OpenWindow() {
  auto form = std::make_unique<TForm1>();
  form->Load(TForm1::Description());
  form->Show();
  if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
  return form;
}

// The position in the grid's column list, also used as the header section and the model column; -1
// if no column has that field.
int ColumnIndex(const TForm1& form, const QString& fieldName) {
  const auto& columns = form.DBGrid1->Columns();
  for (qsizetype i = 0; i < columns.size(); ++i)
    if (columns[i]->FieldName() == fieldName) return static_cast<int>(i);
  return -1;
}

ui::TColumn* ColumnOf(const TForm1& form, const QString& fieldName) {
  const int i = ColumnIndex(form, fieldName);
  return i < 0 ? nullptr : form.DBGrid1->Columns()[i];
}

QString ShownTitle(const TForm1& form, const QString& fieldName) {
  return form.DBGrid1->model()
      ->headerData(ColumnIndex(form, fieldName), Qt::Horizontal, Qt::DisplayRole)
      .toString();
}

void ClickTitle(TForm1& form, const QString& fieldName) {
  const QPoint at = TitlePoint(form, fieldName);
  QVERIFY2(at.x() >= 0, qPrintable(QStringLiteral("no title to click for ") + fieldName));
  QTest::mouseClick(form.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {}, at);
}

// Sends the event sequence of a real double click: the second press arrives as the double-click
// event, between two releases.
void DoubleClickTitle(TForm1& form, const QString& fieldName) {
  const QPoint at = TitlePoint(form, fieldName);
  QVERIFY2(at.x() >= 0, qPrintable(QStringLiteral("no title to click for ") + fieldName));
  QWidget* surface = form.DBGrid1->horizontalHeader()->viewport();
  QTest::mousePress(surface, Qt::LeftButton, {}, at);
  QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
  QTest::mouseDClick(surface, Qt::LeftButton, {}, at);
  QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
}

void ClickRow(TForm1& form, int row) {
  ui::TDBGrid* grid = form.DBGrid1;
  const QModelIndex cell = grid->model()->index(row, ColumnIndex(form, QStringLiteral("Login")));
  QVERIFY2(cell.isValid(), qPrintable(QStringLiteral("no row %1").arg(row)));
  SelectCell(form, cell);
}

// Scrolling comes first, because visualRect() gives viewport coordinates and a click outside the
// visible part would miss the cell.
void SelectCell(TForm1& form, const QModelIndex& cell) {
  ui::TDBGrid* grid = form.DBGrid1;
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

// Clicks up to twice, stopping as soon as the cell is current, then opens the editor with F2. Null
// means that the cell never became current or that the editor is not a line edit.
QLineEdit* EditCell(TForm1& form, const QModelIndex& cell) {
  ui::TDBGrid* grid = form.DBGrid1;
  for (int i = 0; i < 2 && grid->currentIndex() != cell; ++i) SelectCell(form, cell);
  if (grid->currentIndex() != cell) return nullptr;
  Press(grid, Qt::Key_F2);
  return qobject_cast<QLineEdit*>(grid->CellEditor());
}

// Sends one key click per character, so the control reacts to each as to real typing. Text already
// in the control is not cleared first.
void Type(QWidget* widget, const QString& text) {
  widget->setFocus(Qt::OtherFocusReason);
  for (QChar c : text) {
    // Qt Test maps only ASCII characters to keys itself; a Cyrillic letter goes as the key of
    // its capital with the letter as the event's text, as a keyboard layout gives it.
    const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
    if (c.unicode() < 0x80)
      QTest::keyClick(widget, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
  }
}

void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  widget->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(widget, static_cast<Qt::Key>(key), modifiers);
}

// ProjID identifies the records here. The list follows the data set's order and is empty while the
// data set is closed.
QList<int> ShownIds(const TForm1& form) {
  QList<int> ids;
  if (!form.ADOQuery1->Active()) return ids;
  const db::TField* id = form.ADOQuery1->FieldByName(QStringLiteral("ProjID"));
  for (int recNo = 1; recNo <= form.ADOQuery1->RecordCount(); ++recNo)
    ids << static_cast<int>(id->ValueAt(recNo).Int());
  return ids;
}

// Gives -1 when the data set is closed or has no current record.
int CurrentId(const TForm1& form) {
  if (!form.ADOQuery1->Active() || form.ADOQuery1->RecNo() < 1) return -1;
  return static_cast<int>(form.ADOQuery1->FieldByName(QStringLiteral("ProjID"))->AsInteger());
}

// If the displayed text and the stored lines differ, the result is a single line quoting both, so
// a comparison with the expected lines fails and shows the difference.
QStringList PaneLines(const TForm1& form) {
  const QStringList lines = form.RichEdit1->Lines();
  const QString shown = form.RichEdit1->toPlainText();
  if (shown != lines.join(QLatin1Char('\n')))
    return {QStringLiteral("<the pane shows %1 for the lines %2>")
                .arg(shown, lines.join(QStringLiteral("|")))};
  return lines;
}

// The part after the colon is the argument: "title:Login" clicks that title, "user:abc" types abc,
// and "key:Ctrl+End" sends End with Ctrl to the grid. An unknown key or action fails the test
// instead of being skipped.
void Act(TForm1& form, const QString& action) {
  static const QMap<QString, std::pair<int, Qt::KeyboardModifiers>> keys = {
      {"Down", {Qt::Key_Down, Qt::NoModifier}},
      {"Up", {Qt::Key_Up, Qt::NoModifier}},
      {"Insert", {Qt::Key_Insert, Qt::NoModifier}},
      {"Ctrl+End", {Qt::Key_End, Qt::ControlModifier}},
      {"Ctrl+Home", {Qt::Key_Home, Qt::ControlModifier}}};
  if (action.startsWith("title:")) {
    ClickTitle(form, action.mid(6));
  } else if (action.startsWith("user:")) {
    Type(form.leUser, action.mid(5));
  } else if (action.startsWith("text:")) {
    Type(form.leText, action.mid(5));
  } else if (action == "apply") {
    QTest::mouseClick(form.btnFilter, Qt::LeftButton);
  } else if (action == "reset") {
    QTest::mouseClick(form.btnCancelFilter, Qt::LeftButton);
  } else if (action.startsWith("key:")) {
    QVERIFY2(keys.contains(action.mid(4)), qPrintable(action));
    const auto [key, modifiers] = keys.value(action.mid(4));
    Press(form.DBGrid1, key, modifiers);
  } else {
    QFAIL(qPrintable("unknown action " + action));
  }
}

}  // namespace support
