// The grid's keys, mouse and cell editors. Every move of the current record goes through the
// data set; every change of the data goes through the field, after the data source has put
// the set into edit state.

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "ui/Application.h"
#include "ui/CellEditors.h"
#include "ui/Column.h"
#include "ui/DBGrid.h"
#include "ui/GridModel.h"
#include "ui/Guard.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

namespace ui {

namespace {

// With the mask a keypad key's own modifier drops out, so Insert or Delete from the keypad still
// meets the exact modifier tests in HandleKey.
constexpr Qt::KeyboardModifiers kShiftCtrlAlt =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// Tab goes to the next cell; Shift+Tab, which arrives as Backtab, to the one before.
bool TabsBack(const QKeyEvent& key) {
  return key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
}

// Backspace, Escape and the like may carry text too, but a control character, which isPrint
// rejects. The empty test must come first, as at(0) needs a character.
bool IsTyping(const QKeyEvent& key) {
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString text = key.text();
  return !text.isEmpty() && text.at(0).isPrint();
}

// Null without an application object. DeleteRecord takes that as a refusal; TextEditorKey just
// stays silent.
MessageBoxes* Boxes() {
  TApplication* app = Application();
  return app != nullptr ? &app->Boxes() : nullptr;
}

}  // namespace

// The form asks this before it gives a key to a button. Enter is claimed here to open the cell
// editor; Escape is not, so an enabled, visible cancel button gets it first.
bool TDBGrid::WantsKey(const QKeyEvent& key) const {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// ---- Keys without an editor

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  bool handled = false;
  // A key whose handling failed counts as used, or the parent would act on it as well.
  if (!Guard([&] { handled = HandleKey(*event); }) || handled) {
    event->accept();
    return;
  }
  // Not the view's own handling: it would search the cells for typed letters.
  event->ignore();
}

// Returns false for keys the grid has no use for. Where a key moves or changes the record,
// LeaveCell runs first, because the editor's text belongs to the record that is current now.
bool TDBGrid::HandleKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & kShiftCtrlAlt;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      // A lookup column that cannot be written gets a plain text editor instead of a combo box, so
      // the cast may give null; the key is used up either way.
      if (alt && IsLookupColumn(selectedIndex_)) {
        ShowEditor(nullptr);
        if (auto* combo = qobject_cast<QComboBox*>(editor_.data())) combo->showPopup();
        return true;
      }
      return RecordKey(key);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return RecordKey(key);
    case Qt::Key_Home:
    case Qt::Key_End:
      if (ctrl) {
        LeaveCell();
        key.key() == Qt::Key_Home ? FirstRecord() : LastRecord();
      } else {
        // A step as wide as the whole grid is cut off by MoveCell at the edge. With five visible
        // columns and the third selected, Home gives 2 - 5 = -3, taken as 0, and End gives 7,
        // taken as 4.
        const int all = static_cast<int>(columns_.size());
        MoveCell(key.key() == Qt::Key_Home ? -all : all, false);
      }
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      MoveCell(key.key() == Qt::Key_Left ? -1 : 1, false);
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // The base class is named outright because the grid's own focusNextPrevChild would move
      // between cells again.
      if (ctrl) {
        // Ctrl+Tab leaves the grid, where Tab moves between its cells.
        QAbstractScrollArea::focusNextPrevChild(!TabsBack(key));
        return true;
      }
      if (alt || !(options_ & dgTabs)) return false;
      MoveCell(TabsBack(key) ? -1 : 1, true);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
      ShowEditor(nullptr);
      return true;
    // Insert works only bare and Delete only with Ctrl alone; with other modifiers both go back
    // unhandled.
    case Qt::Key_Insert:
      if (mods != Qt::NoModifier) return false;
      LeaveCell();
      InsertRecord();
      return true;
    case Qt::Key_Delete:
      if (mods != Qt::ControlModifier) return false;
      LeaveCell();
      DeleteRecord();
      return true;
    case Qt::Key_Escape:
      CancelRecord();
      return true;
    default:
      break;
  }
  if (IsTyping(key)) {
    ShowEditor(&key);
    return true;
  }
  return false;
}

// Shared by HandleKey and EditorKey, so these keys act alike with and without an open editor. If
// the text is refused, LeaveCell throws and the record does not move.
bool TDBGrid::RecordKey(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      LeaveCell();
      key.key() == Qt::Key_Up ? PriorRow() : NextRow();
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      LeaveCell();
      Page(key.key() == Qt::Key_PageUp ? -1 : 1);
      return true;
    default:
      return false;
  }
}

bool TDBGrid::focusNextPrevChild(bool next) {
  // Tab moves between the cells (dgTabs) and never takes the focus out of the grid.
  if (!(options_ & dgTabs)) return QTableView::focusNextPrevChild(next);
  // True is returned even after a failure, so the focus stays in the grid.
  Guard([&] {
    LeaveCell();
    MoveCell(next ? 1 : -1, true);
  });
  return true;
}

// ---- Moves

void TDBGrid::NextRow() {
  db::TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  // The flag holds for the length of the move and gets its former value back on every way out,
  // exceptions included.
  const QScopedValueRollback move(gridMove_, true);
  // An untouched new row: Down from an appended one does nothing, from an inserted one drops it.
  if (set->State() == db::TDataSetState::dsInsert && !set->Modified()) {
    if (!set->Eof()) set->Cancel();
    return;
  }
  set->MoveBy(1);
  // Ending at Eof means there was no further row: going down past the last record starts a new
  // one, if the grid may edit.
  if (set->Eof() && CanEditModify()) set->Append();
}

void TDBGrid::PriorRow() {
  db::TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  const QScopedValueRollback move(gridMove_, true);
  // Up from an untouched appended row drops it and stops there, with no MoveBy on top. An inserted
  // row, not at Eof, goes on to the plain move.
  if (set->State() == db::TDataSetState::dsInsert && !set->Modified() && set->Eof()) {
    set->Cancel();
    return;
  }
  set->MoveBy(-1);
}

void TDBGrid::Page(int direction) {
  db::TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  const QScopedValueRollback move(gridMove_, true);
  // With 20 visible rows, Page Up asks for MoveBy(-20).
  set->MoveBy(direction * VisibleRowCount());
}

void TDBGrid::FirstRecord() {
  db::TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  const QScopedValueRollback move(gridMove_, true);
  set->First();
}

void TDBGrid::LastRecord() {
  db::TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  const QScopedValueRollback move(gridMove_, true);
  set->Last();
}

// Rows count from 0 and RecNo from 1. A click on the current row returns before the cancel, so an
// untouched new row survives it.
void TDBGrid::MoveToRow(int row) {
  db::TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  LeaveCell();
  int current = set->RecNo() - 1;
  if (row == current) return;
  const QScopedValueRollback move(gridMove_, true);
  // With the new row at 3 and a click on row 7, the cancel turns the target into 6. The position
  // is read again, since the cancel may change it too, and the distance is taken from there.
  if (set->State() == db::TDataSetState::dsInsert && !set->Modified()) {
    // The untouched new row goes, and the rows below it move up by one.
    set->Cancel();
    if (row > current) --row;
    current = set->RecNo() - 1;
  }
  if (row != current) set->MoveBy(row - current);
}

// Steps count visible columns as they stand on the screen. If the order is 2, 0, 1 and column 1 is
// selected, a step of 1 gives position 3, past the last position 2: with wrapRows the next
// record's column 2 is selected, without it column 1 stays.
void TDBGrid::MoveCell(int step, bool wrapRows) {
  QHeaderView* titles = horizontalHeader();
  std::vector<int> shown;  // logical indexes in visual order
  for (int v = 0; v < titles->count(); ++v) {
    const int logical = titles->logicalIndex(v);
    if (!isColumnHidden(logical)) shown.push_back(logical);
  }
  if (shown.empty()) return;
  // A selected column that is hidden or gone is not found; the step then counts from the first
  // visible one.
  const auto here = std::find(shown.begin(), shown.end(), selectedIndex_);
  const int at = here == shown.end() ? 0 : static_cast<int>(here - shown.begin());
  const int last = static_cast<int>(shown.size()) - 1;
  int target = at + step;
  if (target > last) {
    if (wrapRows) {
      // The text must go in before the record changes. SetSelectedIndex would be too late, and
      // with a single visible column it returns without leaving the cell at all.
      LeaveCell();
      NextRow();
      target = 0;
    } else {
      target = last;
    }
  } else if (target < 0) {
    if (wrapRows) {
      LeaveCell();
      PriorRow();
      target = last;
    } else {
      target = 0;
    }
  }
  SetSelectedIndex(shown[static_cast<size_t>(target)]);
}

void TDBGrid::SetSelectedIndex(int column) {
  if (column == selectedIndex_) return;
  // ApplyEditor writes to the selected field, so the cell is left while the old column is still
  // selected. A throw here keeps the selection where it was.
  LeaveCell();
  selectedIndex_ = column;
  SyncCurrent(Reveal::EnsureVisible);
}

void TDBGrid::InsertRecord() {
  db::TDataSet* set = DataSet();
  // CanEditModify also stands in for a null test: set is used unchecked after it, here and in
  // DeleteRecord.
  if (!CanEditModify()) return;
  const QScopedValueRollback move(gridMove_, true);
  set->Insert();
}

void TDBGrid::DeleteRecord() {
  db::TDataSet* set = DataSet();
  if (!CanEditModify() || set->IsEmpty()) return;
  if (options_ & dgConfirmDelete) {
    // With nobody to ask, nothing is deleted.
    MessageBoxes* boxes = Boxes();
    if (boxes == nullptr || !boxes->ConfirmDelete()) return;
  }
  const QScopedValueRollback move(gridMove_, true);
  set->Delete();
}

void TDBGrid::CancelRecord() {
  db::TDataSet* set = DataSet();
  if (set == nullptr) return;
  // In any other state there is nothing to undo, and the set is left alone.
  if (set->State() == db::TDataSetState::dsEdit || set->State() == db::TDataSetState::dsInsert) {
    const QScopedValueRollback move(gridMove_, true);
    set->Cancel();
  }
}

void TDBGrid::ScrollAction(int action) {
  // The scroll bar moves the current record, as the keys do; dragging the thumb and the
  // wheel scroll the view, and the thumb's release goes to the record at the top.
  QScrollBar* bar = verticalScrollBar();
  db::TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  // While Qt reports a slider action, the slider's position has moved but its value has not.
  // Setting the position back to the value stops the bar's own scroll, and the view is left to
  // follow the record.
  auto undo = [bar] { bar->setSliderPosition(bar->value()); };
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub: {
      undo();
      LeaveCell();
      const QScopedValueRollback move(gridMove_, true);
      set->MoveBy(action == QAbstractSlider::SliderSingleStepAdd ? 1 : -1);
      break;
    }
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub:
      undo();
      LeaveCell();
      Page(action == QAbstractSlider::SliderPageStepAdd ? 1 : -1);
      break;
    case QAbstractSlider::SliderToMinimum:
      undo();
      LeaveCell();
      FirstRecord();
      break;
    case QAbstractSlider::SliderToMaximum:
      undo();
      LeaveCell();
      LastRecord();
      break;
    default:
      break;
  }
}

void TDBGrid::ThumbReleased() {
  db::TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  // The row at the viewport's top edge, or -1 if there is none. Row 41 at the top makes record 42
  // current.
  const int row = rowAt(0);
  if (row < 0) return;
  LeaveCell();
  const QScopedValueRollback move(gridMove_, true);
  set->SetRecNo(row + 1);
}

// ---- Mouse

void TDBGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  Guard([&] { ClickCell(index); });
}

// The second press of a double click counts as a click of its own: on another cell the first press
// selects it and the second opens its editor.
void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
}
// Empty so that the view does not start its own selection by dragging.
void TDBGrid::mouseMoveEvent(QMouseEvent* /*event*/) {}
void TDBGrid::mouseReleaseEvent(QMouseEvent* /*event*/) {}

void TDBGrid::ClickCell(const QModelIndex& index) {
  const db::TDataSet* set = DataSet();
  // Without an active set this is -1, which no valid row equals; MoveToRow then does nothing and
  // only the column changes.
  const int current = set != nullptr && set->Active() ? set->RecNo() - 1 : -1;
  if (index.row() != current) {
    MoveToRow(index.row());
    SetSelectedIndex(index.column());
  } else if (index.column() != selectedIndex_) {
    SetSelectedIndex(index.column());
  } else if (!editor_) {
    // A click on the current cell opens its editor.
    ShowEditor(nullptr);
  }
}

void TDBGrid::FocusLost() {
  db::TDataSet* set = DataSet();
  // Text still in the editor is not yet in the field, so Modified() alone could miss it and typed
  // input would be lost with the row.
  if (set != nullptr && (options_ & dgCancelOnExit) &&
      set->State() == db::TDataSetState::dsInsert && !set->Modified() && !EditorTextModified()) {
    CloseEditor();
    const QScopedValueRollback move(gridMove_, true);
    set->Cancel();
    return;
  }
  // On failure CloseEditor is not reached, so the text stays to be corrected. The focus goes back
  // through a timer because it is still on its way elsewhere; by then the editor may be closed,
  // hence the test inside.
  try {
    ApplyEditor();
  } catch (...) {
    // The text cannot go in: back to the editor to correct it.
    QTimer::singleShot(0, this, [this] {
      if (editor_) editor_->setFocus();
    });
    throw;
  }
  CloseEditor();
}

// ---- Cell editors

void TDBGrid::ShowEditor(const QKeyEvent* firstKey) {
  if (!(options_ & dgEditing)) return;
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return;
  if (firstKey != nullptr && (!CanEditModify() || IsLookupColumn(index.column()))) return;
  // Typing that reaches the grid while its editor is open belongs to the editor.
  if (!editor_) edit(index, QAbstractItemView::AllEditTriggers, nullptr);
  // The editor is tested again, as edit() may have opened none. FillCellEditor leaves the text
  // selected, so the first typed character replaces the old content.
  if (firstKey != nullptr && editor_) {
    QKeyEvent typed(QEvent::KeyPress, firstKey->key(), firstKey->modifiers(), firstKey->text());
    QCoreApplication::sendEvent(editor_, &typed);
  }
}

QWidget* TDBGrid::CreateCellEditor(QWidget* parent, int column) {
  const db::TField* field = model_->FieldOf(column);
  const TColumn* col = column >= 0 && column < columns_.size() ? columns_[column] : nullptr;
  const bool writable = CanEditModify() && field != nullptr && !field->ReadOnly() &&
                        (col == nullptr || !col->ReadOnly());
  // Choosing an entry changes the key field, so that one must be writable too. Otherwise the
  // lookup falls through to the text editor below, which is read-only for it.
  if (field != nullptr && field->IsLookup() && writable) {
    const db::TDataSet* set = DataSet();
    const db::TField* key = set != nullptr ? set->FindField(field->KeyFields()) : nullptr;
    if (key != nullptr && !key->ReadOnly()) {
      auto* combo = new LookupCombo(parent);
      // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
      // the list writes nothing to the record.
      connect(combo, &QComboBox::activated, this,
              [this](int entry) { Guard([&] { ChooseLookup(entry); }); });
      editor_ = combo;
      return combo;
    }
  }
  auto* edit = new CellEdit(parent);
  edit->setReadOnly(!writable || field == nullptr || field->IsLookup());
  // A size of 0 sets no limit of its own.
  if (field != nullptr && field->DataType() == db::TFieldType::ftString && field->Size() > 0)
    edit->setMaxLength(field->Size());
  editor_ = edit;
  return edit;
}

void TDBGrid::FillCellEditor(QWidget* editor) {
  const db::TField* field = SelectedField();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    const db::TDataSet* set = DataSet();
    const db::TField* key =
        set != nullptr && field != nullptr ? set->FindField(field->KeyFields()) : nullptr;
    const db::Variant value = key != nullptr ? key->Value() : db::Variant();
    // Stays -1, showing no entry, when the key is null or matches no choice. Among equal keys the
    // first one wins.
    int selected = -1;
    const std::vector<db::TField::Choice> choices =
        field != nullptr ? field->LookupChoices() : std::vector<db::TField::Choice>{};
    for (size_t i = 0; i < choices.size(); ++i) {
      combo->addItem(choices[i].name);
      if (selected < 0 && !value.IsNull() && choices[i].key == value)
        selected = static_cast<int>(i);
    }
    combo->setCurrentIndex(selected);
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    // EditorTextModified compares with this text to tell whether anything was typed.
    editorOriginal_ = field != nullptr ? field->EditText() : QString();
    edit->setText(editorOriginal_);
    edit->selectAll();
  }
}

// False for a combo box: its choice goes to the field at once through ChooseLookup, so nothing
// waits to be applied.
bool TDBGrid::EditorTextModified() const {
  const auto* edit = qobject_cast<const QLineEdit*>(editor_.data());
  return edit != nullptr && !edit->isReadOnly() && edit->text() != editorOriginal_;
}

bool TDBGrid::EnsureEditing() {
  return dataSource_ && dataSource_->Edit();
}

// Unchanged text returns early, so walking through cells does not put the record into edit state.
void TDBGrid::ApplyEditor() {
  if (!EditorTextModified()) return;
  db::TField* field = SelectedField();
  if (field == nullptr) return;
  if (!EnsureEditing()) return;
  const QString text = qobject_cast<QLineEdit*>(editor_.data())->text();
  field->SetText(text);
  // Set only after the field took the text: a second call then finds nothing to do, while after a
  // throw the text still counts as modified.
  editorOriginal_ = text;
}

// The order matters: closing clears what ApplyEditor reads. When the text is refused, the
// exception leaves the editor open and stops the caller's move.
void TDBGrid::LeaveCell() {
  ApplyEditor();
  CloseEditor();
}

void TDBGrid::CloseEditor() {
  if (!editor_) return;
  QWidget* editor = editor_;
  // Cleared before the view closes the widget, so that a call arriving meanwhile, as from the loss
  // of focus, finds no open editor.
  editor_ = nullptr;
  editorOriginal_.clear();
  QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::ChooseLookup(int entry) {
  db::TField* field = SelectedField();
  if (field == nullptr || entry < 0) return;
  // The list is fetched anew and may be shorter than the one shown, hence the range check.
  const std::vector<db::TField::Choice> choices = field->LookupChoices();
  if (entry >= static_cast<int>(choices.size())) return;
  if (!EnsureEditing()) return;
  field->SetLookupKey(choices[static_cast<size_t>(entry)].key);
}

// True means the key is used up; false lets the editor widget have it. A widget that is no longer
// the open editor gets its keys untouched.
bool TDBGrid::EditorKey(QWidget* editor, const QKeyEvent& key) {
  if (editor != editor_) return false;
  const Qt::KeyboardModifiers mods = key.modifiers() & kShiftCtrlAlt;
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      ApplyEditor();
      CloseEditor();
      return true;
    case Qt::Key_Escape: {
      // Typing is undone; with nothing typed, the row's unposted changes go as well.
      const bool typed = EditorTextModified();
      CloseEditor();
      if (!typed) CancelRecord();
      return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (mods & Qt::AltModifier) return false;  // the drop-down list
      return RecordKey(key);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return RecordKey(key);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (!(options_ & dgTabs) || (mods & Qt::ControlModifier)) return false;
      LeaveCell();
      MoveCell(TabsBack(key) ? -1 : 1, true);
      return true;
    // The editor is open already.
    case Qt::Key_F2:
      return true;
    default:
      break;
  }
  if (qobject_cast<QComboBox*>(editor) != nullptr) return LookupEditorKey(key);
  return TextEditorKey(qobject_cast<QLineEdit*>(editor), key);
}

bool TDBGrid::LookupEditorKey(const QKeyEvent& key) {
  switch (key.key()) {
    // No text cursor to move here, so the arrows change cells.
    case Qt::Key_Left:
    case Qt::Key_Right:
      MoveCell(key.key() == Qt::Key_Left ? -1 : 1, false);
      return true;
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;  // would choose an entry without the list
    case Qt::Key_F4:
    case Qt::Key_Space:
      return false;  // opens the list
    default:
      // A name cannot be typed.
      return IsTyping(key);
  }
}

bool TDBGrid::TextEditorKey(QLineEdit* edit, const QKeyEvent& key) {
  if (edit == nullptr || edit->isReadOnly()) return false;
  const bool typing = IsTyping(key);
  const bool changing = typing || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete ||
                        key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) ||
                        key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo);
  if (!changing) return false;
  // Checked before EnsureEditing, so a character the field rejects does not put the record into
  // edit state.
  if (typing) {
    const db::TField* field = SelectedField();
    for (QChar c : key.text()) {
      if (field != nullptr && !field->IsValidChar(c)) {
        if (MessageBoxes* boxes = Boxes()) boxes->Beep();
        return true;
      }
    }
  }
  // The first change puts the record into edit state; a set that refuses refuses the key.
  return !EnsureEditing();
}

}  // namespace ui
