#pragma once

#include <QAccessible>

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
/// Tells assistive technology of an event of a cell (focus, selection), naming the cell as the
/// table numbers its children; nothing for a cell of a hidden column.
void TellAccessibleCell(TDBGrid* grid, const QModelIndex& cell, QAccessible::Event kind);

}  // namespace ui
