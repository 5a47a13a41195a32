#pragma once

class QAccessibleInterface;
class QModelIndex;
class QObject;
class QString;

namespace ui {

class TDBGrid;

/// What assistive technology reads of a data-aware grid: a table of the shown columns only
/// (a hidden column is no more there for a screen reader than for the eye), their titles
/// readable also while the grid has no rows, and one cell per shown column of each row.
/// The factory for Qt's accessibility; the grid installs it once.
QAccessibleInterface* GridAccessibleFactory(const QString& className, QObject* object);
/// The number of a cell among the table's children (the titles first, then row by row), as
/// the grid's accessibility events name it; -1 for a hidden column.
int GridAccessibleChild(const TDBGrid* grid, const QModelIndex& index);

}  // namespace ui
