#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace db {
class TField;
}

namespace ui {

class TColumn;
class TDBGrid;

/// A column's title. Caption() is the stored caption when there is one, else the field's
/// DisplayLabel (the field's name when the label is empty), else the column's field name.
class TColumnTitle {
 public:
  explicit TColumnTitle(TColumn* column) : column_(column) {}
  QString Caption() const;
  /// Stores a caption for this column alone and repaints its title; the caption it already
  /// shows changes nothing. The field's DisplayLabel stays as it is.
  void SetCaption(const QString& caption);
  bool IsStored() const { return stored_; }

 private:
  TColumn* column_;
  QString caption_;
  bool stored_ = false;
};

/// A persistent column of a data-aware grid: the field it shows, its title, width and
/// visibility.
class TColumn : public QObject {
  Q_OBJECT
 public:
  explicit TColumn(TDBGrid* grid);

  TDBGrid* Grid() const { return grid_; }
  /// Position in the grid's Columns(), from 0 (the order of the description; moving a column
  /// on screen does not change it).
  int Index() const;

  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString& name);
  /// The grid's data set's field of FieldName, or nullptr.
  db::TField* Field() const;

  TColumnTitle* Title() { return &title_; }
  const TColumnTitle* Title() const { return &title_; }

  /// The width in pixels: the stored one, else the default for the field.
  int Width() const;
  void SetWidth(int width);
  bool HasStoredWidth() const { return width_ > 0; }
  /// Room for the field's DisplayWidth in digits of the grid's font, at least the title.
  int DefaultWidth() const;
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const QStringList& PickList() const { return pickList_; }
  void SetPickList(const QStringList& items) { pickList_ = items; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }

  /// Called by the grid when the user resizes the column: the width lasts until the end.
  void WidthChangedByUser(int width) { width_ = width; }

 private:
  friend class TColumnTitle;
  TDBGrid* grid_;
  QString fieldName_;
  TColumnTitle title_;
  int width_ = 0;
  bool visible_ = true;
  bool readOnly_ = false;
  QStringList pickList_;
};

}  // namespace ui
