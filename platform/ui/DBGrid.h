#pragma once

#include "db/DataSource.h"
#include "ui/Control.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <functional>

class QComboBox;
class QLineEdit;

namespace db {
class TDataSet;
class TField;
}  // namespace db

namespace ui {

class GridModel;
class TColumn;

/// Options of the data-aware grid.
enum TDBGridOption : unsigned {
  dgEditing = 1u << 0,
  dgAlwaysShowEditor = 1u << 1,
  dgTitles = 1u << 2,
  dgIndicator = 1u << 3,
  dgColumnResize = 1u << 4,
  dgColLines = 1u << 5,
  dgRowLines = 1u << 6,
  dgTabs = 1u << 7,
  dgRowSelect = 1u << 8,
  dgAlwaysShowSelection = 1u << 9,
  dgConfirmDelete = 1u << 10,
  dgCancelOnExit = 1u << 11,
  dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;
inline constexpr TDBGridOptions kDefaultGridOptions = dgEditing | dgTitles | dgIndicator |
                                                      dgColumnResize | dgColLines | dgRowLines |
                                                      dgTabs | dgConfirmDelete | dgCancelOnExit;

/// The data-aware grid: the records of its data source's data set, one row each, in
/// persistent columns. Every move of the current record that the grid makes goes through the
/// data set (MoveBy, First, Last, Append ...), so the set's AfterScroll comes as the set's
/// rules say; the view's current row follows the set's RecNo. While the set does not accept
/// changes (CanModify false) the grid changes nothing.
class TDBGrid : public QTableView, public TControl {
  Q_OBJECT
 public:
  explicit TDBGrid(QWidget* parent = nullptr);
  ~TDBGrid() override;

  db::TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(db::TDataSource* source);
  /// The data source's data set, or nullptr.
  db::TDataSet* DataSet() const;

  /// The persistent columns in their order (moving a column on screen keeps this order).
  const QList<TColumn*>& Columns() const { return columns_; }
  TColumn* AddColumn();
  /// The column shown at a visual position (after the user moved columns), or nullptr.
  TColumn* ColumnAtVisual(int visualIndex) const;

  QFont TitleFont() const { return titleFont_; }
  void SetTitleFont(const QFont& font);
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions options);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  void SetColor(const QColor& color) override;

  /// OnTitleClick(Column): a click on the title of a column.
  std::function<void(TColumn* Column)> OnTitleClick;

  /// The number of whole rows the grid shows.
  int VisibleRowCount() const;
  /// The column of the current cell (its index in Columns()), or -1.
  int SelectedIndex() const { return selectedIndex_; }
  /// Whether a cell editor is open.
  bool EditorMode() const { return editor_ != nullptr; }
  QWidget* CellEditor() const { return editor_.data(); }
  /// Whether the grid may change the data: editing on, not read-only, a set that is open and
  /// accepts changes.
  bool CanEditModify() const;

  /// Makes the record of that row current, as a click on it does (through the data set).
  void MoveToRow(int row);

  void Loaded() override;
  /// The grid takes Enter itself; Esc only with a cell editor open (then the editor has it).
  bool WantsKey(const QKeyEvent& key) const override;

  // Used by the columns, the delegate and the headers.
  void ColumnChanged(TColumn* column);
  void ColumnFieldChanged(TColumn* column);
  QWidget* CreateCellEditor(QWidget* parent, int column);
  void FillCellEditor(QWidget* editor);
  bool EditorKey(QWidget* editor, const QKeyEvent& key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum class Reveal { Nothing, EnsureVisible, Centre };

  // Data.
  void DataEvent(int event);
  void SyncCurrent(Reveal reveal);
  void ApplyColumns();
  void ColumnResized(int logical, int oldSize, int newSize);
  db::TField* SelectedField() const;
  bool IsLookupColumn(int column) const;

  // Keys and moves.
  bool HandleKey(const QKeyEvent& key);
  /// The moves to another record that the grid and its cell editors share: Up and Down to
  /// the record above or below, PageUp and PageDown by a page, each after leaving the cell.
  /// False for any other key.
  bool RecordKey(const QKeyEvent& key);
  void NextRow();
  void PriorRow();
  /// Moves the current cell by `step` shown columns, stopping at the row's ends, or with
  /// `wrapRows` going on in the next or the previous record.
  void MoveCell(int step, bool wrapRows);
  void SetSelectedIndex(int column);
  void FirstRecord();
  void LastRecord();
  void Page(int direction);
  void InsertRecord();
  void DeleteRecord();
  void CancelRecord();
  void ScrollAction(int action);
  void ThumbReleased();
  /// Starts a move of the current record from the grid: the editor's text goes into the
  /// field and the editor closes.
  void LeaveCell();
  void ClickCell(const QModelIndex& index);
  /// The focus has gone from the grid to another control of its window.
  void FocusLost();

  // Editors.
  void ShowEditor(const QKeyEvent* firstKey);
  void CloseEditor();
  /// Puts the editor's text into the field when the user changed it; raises when the field
  /// cannot take it.
  void ApplyEditor();
  bool EnsureEditing();
  /// The keys of a lookup column's list beyond those every cell editor takes.
  bool LookupEditorKey(const QKeyEvent& key);
  /// The keys of a text cell editor beyond those every cell editor takes: those that change
  /// the text, which the first change puts the record into edit state for.
  bool TextEditorKey(QLineEdit* edit, const QKeyEvent& key);
  void ChooseLookup(int entry);
  bool EditorTextModified() const;

  QPointer<db::TDataSource> dataSource_;
  int listenerId_ = 0;
  GridModel* model_ = nullptr;
  QList<TColumn*> columns_;
  QFont titleFont_;
  TDBGridOptions options_ = kDefaultGridOptions;
  bool readOnly_ = false;
  int selectedIndex_ = -1;
  QPointer<QWidget> editor_;
  QString editorOriginal_;
  /// True while the grid moves the record itself: the view then only keeps it visible,
  /// where a move made elsewhere (a search) puts the record in the middle.
  bool gridMove_ = false;
  bool syncing_ = false;
  bool applyingColumns_ = false;
  /// A search found a record while the grid was hidden: it is centred once the grid shows.
  bool centreWhenShown_ = false;
};

}  // namespace ui
