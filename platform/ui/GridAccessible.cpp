/*
 * Presents a TDBGrid to assistive technology as a table of titles and cells. The table object
 * translates between the columns a reader counts, which are the shown ones in screen order, and
 * the model's logical columns. A cell stores just its row and shown column and asks the table and
 * grid afresh for everything else. Cells are made on demand, cached by their registered id, and
 * dropped together on a model change or when the table goes. Change events address cells by child
 * number, so the numbering used for sending them must match the table's own.
 */
#include "ui/GridAccessible.h"

#include "ui/DBGrid.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleTableCellInterface>
#include <QAccessibleTableInterface>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <vector>

namespace ui {

namespace {

class GridTable;

// One title (row -1) or one cell of the table, by its shown column.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  // The column is a position among the shown columns, not a model column; ModelColumn translates
  // it.
  GridCell(GridTable* table, ui::TDBGrid* grid, int row, int column)
      : table_(table), grid_(grid), row_(row), column_(column) {}

  bool isValid() const override;
  // A cell has no QObject of its own; it is reached through the table.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override {
    return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
  }
  QAccessible::State state() const override;
  // A title gives out no cell interface, although the class implements it, so readers treat it as
  // a header only.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface && row_ >= 0
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override;
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  QModelIndex Index() const;

  // A plain pointer suffices because the table deletes its registered cells in its destructor.
  GridTable* table_;
  // Becomes null when the grid is destroyed, which a reader still holding the cell may outlast.
  QPointer<ui::TDBGrid> grid_;
  int row_;
  int column_;
};

class GridTable : public QAccessibleObject, public QAccessibleTableInterface {
 public:
  explicit GridTable(ui::TDBGrid* grid) : QAccessibleObject(grid) {}
  ~GridTable() override { Forget(); }

  // Null once the grid is gone, so callers test the result before using it.
  ui::TDBGrid* Grid() const { return qobject_cast<ui::TDBGrid*>(object()); }

  /// The model columns that are shown, in their order on screen.
  std::vector<int> Shown() const {
    // Worked out anew on each call, so moved or hidden columns need no bookkeeping. With model
    // columns 0, 1, 2, where 1 is hidden and 2 was dragged to the front, the result is {2, 0}.
    std::vector<int> shown;
    const ui::TDBGrid* grid = Grid();
    if (grid == nullptr) return shown;
    const QHeaderView* titles = grid->horizontalHeader();
    for (int v = 0; v < titles->count(); ++v) {
      const int logical = titles->logicalIndex(v);
      if (!titles->isSectionHidden(logical)) shown.push_back(logical);
    }
    return shown;
  }
  // With the shown columns {2, 0}, position 1 gives model column 0 and position 2 gives -1.
  int ModelColumn(int column) const {
    const std::vector<int> shown = Shown();
    return column >= 0 && column < static_cast<int>(shown.size())
               ? shown[static_cast<size_t>(column)]
               : -1;
  }
  int Rows() const { return Grid() != nullptr ? Grid()->model()->rowCount() : 0; }

  /// The cell of a shown column; row -1 is its title.
  QAccessibleInterface* Cell(int row, int column) const {
    const int columns = static_cast<int>(Shown().size());
    if (column < 0 || column >= columns || row < -1 || row >= Rows()) return nullptr;
    // The row is raised by one so that a title's -1 becomes 0, and it fills the upper 32 bits. Row
    // 2, column 3 gives 3 in the upper half and 3 in the lower.
    const quint64 key = (static_cast<quint64>(row + 1) << 32) | static_cast<quint32>(column);
    // Asked again for the same cell, a reader gets the same object (and id).
    if (auto id = cells_.constFind(key); id != cells_.constEnd())
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(*id)) return known;
    // Also reached when a cached id no longer leads to an object; the insert below then replaces
    // that id.
    auto* cell = new GridCell(const_cast<GridTable*>(this), Grid(), row, column);
    // Registering hands the cell to Qt's accessibility cache; the table keeps the id alone and
    // deletes through it.
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }
  /// The grid's rows or columns changed: every cell is made anew when next asked for.
  void Forget() {
    // Deletes the cell objects themselves, so pointers handed out earlier must not be used after
    // this.
    for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
  }

  // QAccessibleInterface
  QAccessible::Role role() const override { return QAccessible::Table; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const ui::TDBGrid* grid = Grid();
    if (grid == nullptr) {
      s.invalid = true;
      return s;
    }
    s.focusable = true;
    s.focused = grid->hasFocus();
    s.disabled = !grid->isEnabled();
    s.invisible = !grid->isVisible();
    return s;
  }
  QString text(QAccessible::Text t) const override {
    const ui::TDBGrid* grid = Grid();
    if (grid == nullptr) return {};
    // Any kind of text other than the description is answered with the accessible name.
    return t == QAccessible::Description ? grid->accessibleDescription() : grid->accessibleName();
  }
  QRect rect() const override {
    const ui::TDBGrid* grid = Grid();
    if (grid == nullptr || !grid->isVisible()) return {};
    return QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size());
  }
  QAccessibleInterface* parent() const override {
    const ui::TDBGrid* grid = Grid();
    // A grid without a parent widget reports no parent.
    return grid != nullptr && grid->parentWidget() != nullptr
               ? QAccessible::queryAccessibleInterface(grid->parentWidget())
               : nullptr;
  }
  // The titles first, then the cells row by row.
  int childCount() const override {
    const int columns = static_cast<int>(Shown().size());
    // The extra row stands for the titles: 3 columns and 10 rows make 33 children.
    return columns * (Rows() + 1);
  }
  QAccessibleInterface* child(int index) const override {
    const int columns = static_cast<int>(Shown().size());
    // Without shown columns the division below would be by zero.
    if (columns == 0 || index < 0) return nullptr;
    // With 3 columns, index 2 is the title of column 2 (2 / 3 - 1 = -1), and index 7 is row 1,
    // column 1. An index past the end is turned away by Cell.
    return Cell(index / columns - 1, index % columns);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Ownership is judged by the grid behind the parent, so a cell of another grid gives -1.
    if (child == nullptr || child->parent() == nullptr || child->parent()->object() != object())
      return -1;
    const auto* cell = dynamic_cast<const GridCell*>(child);
    if (cell == nullptr) return -1;
    const int columns = static_cast<int>(Shown().size());
    const int row =
        child->role() == QAccessible::ColumnHeader ? -1 : const_cast<GridCell*>(cell)->rowIndex();
    // The inverse of child: with 3 columns, row 1, column 1 gives (1 + 1) * 3 + 1 = 7.
    return (row + 1) * columns + const_cast<GridCell*>(cell)->columnIndex();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const ui::TDBGrid* grid = Grid();
    if (grid == nullptr) return nullptr;
    // The point comes in screen coordinates, while indexAt expects those of the viewport.
    const QPoint local = grid->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = grid->indexAt(local);
    if (!index.isValid()) return nullptr;
    const std::vector<int> shown = Shown();
    // The index names a model column, so its place among the shown ones is searched for before
    // asking for the cell.
    for (size_t c = 0; c < shown.size(); ++c)
      if (shown[c] == index.column()) return Cell(index.row(), static_cast<int>(c));
    return nullptr;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                               : nullptr;
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    // Cell would accept row -1 as a title, so negative rows are kept out here.
    return row >= 0 ? Cell(row, column) : nullptr;
  }
  int columnCount() const override { return static_cast<int>(Shown().size()); }
  int rowCount() const override { return Rows(); }
  QString columnDescription(int column) const override {
    const int logical = ModelColumn(column);
    return logical < 0 ? QString()
                       : Grid()->model()->headerData(logical, Qt::Horizontal).toString();
  }
  QString rowDescription(int) const override { return {}; }
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  // Selection here means the grid's current cell, so the list holds one entry at most. It is empty
  // when there is no current cell or its column is hidden.
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    const ui::TDBGrid* grid = Grid();
    if (grid == nullptr) return cells;
    const QModelIndex current = grid->currentIndex();
    const std::vector<int> shown = Shown();
    for (size_t c = 0; c < shown.size(); ++c)
      if (current.isValid() && shown[c] == current.column())
        cells << Cell(current.row(), static_cast<int>(c));
    return cells;
  }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  // Only the current cell counts as selected, so whole rows and columns never do, and the requests
  // to select them are declined.
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // The kind of change is not examined: cached cells are tied to positions, which an insertion or
  // removal can shift.
  void modelChange(QAccessibleTableModelChangeEvent*) override { Forget(); }

 private:
  // Mutable because the const queries create and cache cells as they go.
  mutable QHash<quint64, QAccessible::Id> cells_;
};

bool GridCell::isValid() const {
  if (!grid_) return false;
  // A title has no model index, so it stays valid as long as its position is among the shown
  // columns.
  if (row_ < 0) return table_->ModelColumn(column_) >= 0;
  return Index().isValid();
}

QWindow* GridCell::window() const {
  // The native window handle belongs to the top-level widget and is null until that window has
  // been created.
  return grid_ ? grid_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* GridCell::parent() const {
  return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
}

QAccessibleInterface* GridCell::table() const {
  return parent();
}

QModelIndex GridCell::Index() const {
  const int logical = table_->ModelColumn(column_);
  // An empty index stands for a vanished grid, a column no longer shown, or a title; callers get
  // empty data from it.
  if (!grid_ || logical < 0 || row_ < 0) return {};
  return grid_->model()->index(row_, logical);
}

QString GridCell::text(QAccessible::Text t) const {
  if (!grid_ || (t != QAccessible::Name && t != QAccessible::Value)) return {};
  if (row_ < 0) return table_->columnDescription(column_);
  // The model supplies the spoken text under its own role, which may differ from what is painted.
  // An invalid index gives an empty string.
  return Index().data(Qt::AccessibleTextRole).toString();
}

QRect GridCell::rect() const {
  if (!grid_) return {};
  if (row_ < 0) {
    const QHeaderView* titles = grid_->horizontalHeader();
    const int logical = table_->ModelColumn(column_);
    if (logical < 0) return {};
    // The section's position already takes horizontal scrolling into account. It is relative to
    // the header's viewport, hence the mapping through that one and not the grid's.
    const QRect r(titles->sectionViewportPosition(logical), 0, titles->sectionSize(logical),
                  titles->height());
    return QRect(titles->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  const QRect r = grid_->visualRect(Index());
  return QRect(grid_->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State GridCell::state() const {
  QAccessible::State s;
  if (!grid_) {
    s.invalid = true;
    return s;
  }
  if (row_ >= 0) {
    s.selectable = true;
    s.focusable = true;
    s.selected = isSelected();
    // A cell has focus only when it is the current one and the grid itself has the keyboard.
    s.focused = s.selected && grid_->hasFocus();
    // A cell scrolled out of the viewport still exists for readers but is marked invisible.
    if (!grid_->viewport()->rect().intersects(grid_->visualRect(Index()))) s.invisible = true;
  }
  return s;
}

bool GridCell::isSelected() const {
  return grid_ && row_ >= 0 && grid_->currentIndex() == Index();
}

QList<QAccessibleInterface*> GridCell::columnHeaderCells() const {
  // Null when the column is no longer shown, which becomes an empty list and not a list holding a
  // null.
  QAccessibleInterface* title = table_->Cell(-1, column_);
  return title != nullptr ? QList<QAccessibleInterface*>{title} : QList<QAccessibleInterface*>{};
}

// The number of a cell among the table's children (the titles first, then row by row); -1
// for a hidden column.
int GridAccessibleChild(const TDBGrid* grid, const QModelIndex& index) {
  const QHeaderView* titles = grid->horizontalHeader();
  // One pass counts the shown columns and notes the position of the wanted one; at stays -1 if
  // that column is hidden.
  int columns = 0, at = -1;
  for (int v = 0; v < titles->count(); ++v) {
    const int logical = titles->logicalIndex(v);
    if (titles->isSectionHidden(logical)) continue;
    if (logical == index.column()) at = columns;
    ++columns;
  }
  // Must agree with GridTable::indexOfChild. With shown columns {2, 0}, row 4 of model column 0
  // has at = 1 and columns = 2, giving (4 + 1) * 2 + 1 = 11.
  return at < 0 || !index.isValid() ? -1 : (index.row() + 1) * columns + at;
}

}  // namespace

void TellAccessibleCell(TDBGrid* grid, const QModelIndex& cell, QAccessible::Event kind) {
  const int child = GridAccessibleChild(grid, cell);
  // No event is sent for an invalid index or a hidden column, as readers have no child to match
  // it.
  if (child < 0) return;
  QAccessibleEvent event(grid, kind);
  event.setChild(child);
  QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* GridAccessibleFactory(const QString& className, QObject* object) {
  auto* grid = qobject_cast<ui::TDBGrid*>(object);
  // Qt asks factories for each class name up the inheritance chain. Answering only to the grid's
  // own name still serves derived classes, and nullptr lets Qt go on looking.
  if (grid == nullptr || className != QLatin1String(ui::TDBGrid::staticMetaObject.className()))
    return nullptr;
  return new GridTable(grid);
}

}  // namespace ui
