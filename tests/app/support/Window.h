#pragma once

#include "J4PGr.h"
#include "support/AuditDir.h"

#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace support {

/// The program's window made from its compiled-in description in the current directory, as
/// the program block makes it, then shown.
std::unique_ptr<TForm1> OpenWindow();

/// What most program tests set up before each test and drop after it: an audit directory that
/// is the current one, and the program's window over it.
class WindowTest : public QObject {
 protected:
  /// Forgets the boxes shown so far and makes a fresh directory (its table not yet written).
  void SetUpDir();
  /// Forgets the boxes shown so far and makes a fresh directory whose table holds `rows`
  /// generated records (AuditDatabase).
  void SetUpDatabase(int rows);
  /// Forgets the boxes shown so far and opens the window over the current directory; the test
  /// fails when the window does not open or its start-up shows a box.
  void SetUpWindow();
  /// Drops the window, then the directory, and forgets the boxes shown.
  void TearDown();

  std::unique_ptr<AuditDir> dir_;
  std::unique_ptr<TForm1> form_;
};

/// The grid's column that shows `fieldName` (its place in Columns()), or -1.
int ColumnIndex(const TForm1& form, const QString& fieldName);
ui::TColumn* ColumnOf(const TForm1& form, const QString& fieldName);
/// The title the grid's title row shows for that column.
QString ShownTitle(const TForm1& form, const QString& fieldName);

/// A left click on the visible part of a column's title.
void ClickTitle(TForm1& form, const QString& fieldName);
/// A double click there, as the platform delivers it: press, release, press, release.
void DoubleClickTitle(TForm1& form, const QString& fieldName);
/// A left click on the Login cell of a grid row (from 0).
void ClickRow(TForm1& form, int row);
/// Scrolls `cell` into view and clicks its middle once.
void SelectCell(TForm1& form, const QModelIndex& cell);
/// Selects `cell` until it is the grid's current cell (the first click may only focus the grid),
/// then opens its editor with F2: the text editor, or nullptr when none opened.
QLineEdit* EditCell(TForm1& form, const QModelIndex& cell);
/// Focuses `widget` and types `text` into it key by key.
void Type(QWidget* widget, const QString& text);
/// Focuses `widget` and presses one key on it.
void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

/// ProjID, the fixtures' record id, of every record of the audit query in its order.
QList<int> ShownIds(const TForm1& form);
/// ProjID of the current record; -1 when there is none.
int CurrentId(const TForm1& form);
/// The pane's lines; when the pane shows anything else than those lines, a line saying so.
QStringList PaneLines(const TForm1& form);

/// One user action named by a word: "title:FIELD" clicks that column's title, "user:TEXT" and
/// "text:TEXT" type into the user and text edits, "apply" and "reset" click the filter buttons,
/// "key:NAME" (Down, Up, Insert, Ctrl+End, Ctrl+Home) presses that key on the grid. An unknown
/// word fails the test.
void Act(TForm1& form, const QString& action);

}  // namespace support
