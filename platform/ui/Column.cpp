/*
 * Works out what a grid column shows from its stored settings or, where none is stored, from the
 * field found by name in the grid's data set. Setters report to the grid, which owns the column.
 */
#include "ui/Column.h"

#include "db/DataSet.h"
#include "db/Field.h"
#include "ui/DBGrid.h"

#include <QFontMetrics>
#include <algorithm>

namespace ui {

QString TColumnTitle::Caption() const {
  if (stored_) return caption_;
  if (const db::TField* f = column_->Field()) return f->DisplayLabel();
  return column_->FieldName();
}

void TColumnTitle::SetCaption(const QString& caption) {
  if (stored_ && caption_ == caption) return;
  caption_ = caption;
  // From here on the caption no longer follows the field's DisplayLabel, even if both texts are
  // equal.
  stored_ = true;
  column_->Grid()->ColumnChanged(column_);
}

TColumn::TColumn(TDBGrid* grid) : QObject(grid), grid_(grid), title_(this) {}

int TColumn::Index() const {
  return static_cast<int>(grid_->Columns().indexOf(this));
}

void TColumn::SetFieldName(const QString& name) {
  fieldName_ = name;
  grid_->ColumnFieldChanged(this);
}

db::TField* TColumn::Field() const {
  db::TDataSet* set = grid_->DataSet();
  return set != nullptr ? set->FindField(fieldName_) : nullptr;
}

int TColumn::Width() const {
  return width_ > 0 ? width_ : DefaultWidth();
}

void TColumn::SetWidth(int width) {
  // 0 stands for no stored width, so a negative width also returns the column to its default.
  width_ = std::max(0, width);
  grid_->ColumnChanged(this);
}

int TColumn::DefaultWidth() const {
  const db::TField* f = Field();
  const int chars = f != nullptr ? f->DisplayWidth() : 10;
  // Characters are counted in digits, as the platform does: an average letter is narrower
  // than a digit, and a date-time is mostly digits.
  const QFontMetrics cell(grid_->font());
  // With a digit 7 pixels wide, 10 characters need 74 pixels; a title of 90 raises that to 94.
  int w = chars * cell.horizontalAdvance(QLatin1Char('0')) + 4;
  const QFontMetrics title(grid_->TitleFont());
  w = std::max(w, title.horizontalAdvance(title_.Caption()) + 4);
  return w;
}

void TColumn::SetVisible(bool visible) {
  visible_ = visible;
  grid_->ColumnChanged(this);
}

}  // namespace ui
