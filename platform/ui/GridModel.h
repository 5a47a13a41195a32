#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

namespace db {
class TField;
}

namespace ui {

class TDBGrid;

/// The grid's rows and columns over its data set: one row per record, one column per
/// persistent column (hidden ones included; the view hides them). Cells are read from the
/// data set's store when the view asks for them, never copied; the row count is cached so
/// that the view is told of every change before it sees it.
class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridModel(TDBGrid* grid);

  /// The most of a text a cell shows: far more than any column is wide, so that a log text of
  /// megabytes is not laid out on every paint. A longer text shows its start and an ellipsis.
  static constexpr qsizetype kCellChars = 4096;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  /// Editing goes through the grid's own editors, never through the model.
  bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

  /// The field shown in a column, or nullptr.
  db::TField* FieldOf(int column) const;

  /// The set was opened or closed, or the columns changed: one reset.
  void Reload();
  /// Records were added or removed (an insert, an append, a delete, a cancelled insert).
  void RowsChanged();
  /// A value or the state of the current record changed.
  void CurrentRecordChanged();
  /// A title changed.
  void TitleChanged(int column);
  /// The current record moved.
  void CurrentMoved() { knownCurrent_ = CurrentRow(); }

 private:
  int CurrentRow() const;
  void BindFields();

  TDBGrid* grid_;
  int rows_ = 0;
  int knownCurrent_ = -1;
  std::vector<QPointer<db::TField>> fields_;
};

}  // namespace ui
