#pragma once

#include <QStyledItemDelegate>

namespace ui {

class TDBGrid;

/// Draws the grid's cells and makes its cell editors: a line edit for a data column, a
/// drop-down list for a lookup column while its key can be changed. What the editors' keys
/// do is the grid's (EditorKey); leaving the grid is the grid's own focus handling; the
/// delegate writes nothing back itself.
class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit GridDelegate(TDBGrid* grid);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TDBGrid* grid_;
};

}  // namespace ui
