#include "ui/GridModel.h"

#include "db/DataSet.h"
#include "db/Field.h"
#include "ui/Column.h"
#include "ui/DBGrid.h"
#include "ui/Guard.h"
#include "ui/LineBreaks.h"

#include <utility>

namespace ui {

namespace {

// The start of a text that is longer than a cell can show, and an ellipsis that marks the cut;
// a surrogate pair is never split.
QString CutForCell(QString text) {
  if (text.size() <= GridModel::kCellChars) return text;
  qsizetype keep = GridModel::kCellChars;
  if (text[keep - 1].isHighSurrogate()) --keep;
  text.truncate(keep);
  text += QChar(0x2026);
  return text;
}

}  // namespace

GridModel::GridModel(TDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(grid_->Columns().size());
}

db::TField* GridModel::FieldOf(int column) const {
  if (column < 0 || column >= static_cast<int>(fields_.size())) return nullptr;
  return fields_[static_cast<size_t>(column)].data();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
      const db::TField* f = FieldOf(index.column());
      QString text;
      // Called while the view paints: a failure is shown after the paint.
      if (f != nullptr) GuardPainting([&] { text = f->DisplayTextAt(index.row() + 1); });
      // A cell is one line.
      return BreaksAsBlanks(CutForCell(std::move(text)));
    }
    case Qt::TextAlignmentRole: {
      // Numbers stand right-aligned, as numeric fields do by default.
      const db::TField* f = FieldOf(index.column());
      const bool number = f != nullptr && f->DataType() == db::TFieldType::ftInteger;
      return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // The indicator column draws its marks itself and shows no numbers.
    return {};
  }
  const auto& columns = grid_->Columns();
  if (section < 0 || section >= columns.size()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
      QString caption;
      GuardPainting([&] { caption = columns[section]->Title()->Caption(); });
      return caption;
    }
    case Qt::FontRole:
      return grid_->TitleFont();
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

int GridModel::CurrentRow() const {
  const db::TDataSet* set = grid_->DataSet();
  return set != nullptr && set->Active() ? set->RecNo() - 1 : -1;
}

void GridModel::BindFields() {
  const auto& columns = grid_->Columns();
  fields_.assign(static_cast<size_t>(columns.size()), nullptr);
  for (qsizetype i = 0; i < columns.size(); ++i)
    fields_[static_cast<size_t>(i)] = columns[i]->Field();
}

void GridModel::Reload() {
  beginResetModel();
  const db::TDataSet* set = grid_->DataSet();
  rows_ = set != nullptr && set->Active() ? set->RecordCount() : 0;
  BindFields();
  endResetModel();
  knownCurrent_ = CurrentRow();
}

void GridModel::RowsChanged() {
  const db::TDataSet* set = grid_->DataSet();
  const int now = set != nullptr && set->Active() ? set->RecordCount() : 0;
  const int current = CurrentRow();
  if (now == rows_ + 1 && current >= 0) {
    // An insert or an append: the new record is the current one.
    beginInsertRows(QModelIndex(), current, current);
    rows_ = now;
    endInsertRows();
  } else if (now == rows_ - 1 && knownCurrent_ >= 0 && knownCurrent_ < rows_) {
    // A delete or a cancelled insert: the record that was current went.
    beginRemoveRows(QModelIndex(), knownCurrent_, knownCurrent_);
    rows_ = now;
    endRemoveRows();
  } else if (now != rows_) {
    Reload();
    return;
  } else if (rows_ > 0) {
    emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
  }
  knownCurrent_ = current;
}

void GridModel::CurrentRecordChanged() {
  const int row = CurrentRow();
  if (row >= 0 && row < rows_ && columnCount() > 0)
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  emit headerDataChanged(Qt::Vertical, std::max(row, 0), std::max(row, 0));
}

void GridModel::TitleChanged(int column) {
  if (column >= 0 && column < columnCount()) emit headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace ui
