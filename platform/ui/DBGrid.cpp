// The grid's data side: its columns, its data source's events and the view's current cell.
// Keys, mouse and cell editors are in DBGridInput.cpp.

#include "ui/DBGrid.h"

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "ui/Column.h"
#include "ui/GridAccessible.h"
#include "ui/GridDelegate.h"
#include "ui/GridModel.h"
#include "ui/Guard.h"
#include "ui/IndicatorHeader.h"
#include "ui/TitleHeader.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>

namespace ui {

// Keeps a table view in step with a data set: one row per record, with the current cell on the
// set's current record. Events from the data source reach DataEvent, which refreshes the model
// and, when the record or rows may have changed, calls SyncCurrent to move the view. Column
// changes reload the model where needed before ApplyColumns sizes the sections, because a section
// must exist before it can be sized. The flags syncing_ and applyingColumns_ mark the grid's own
// changes, so that the view's callbacks do not take them for the user's. During loading the column
// work is skipped, and Loaded does it once at the end.
TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), TControl(this) {
  // The static initializer runs on the first construction only, so the factory is installed once
  // however many grids there are.
  static const bool accessible = [] {
    QAccessible::installFactory(GridAccessibleFactory);
    return true;
  }();
  Q_UNUSED(accessible);
  model_ = new GridModel(this);
  setModel(model_);
  auto* titles = new TitleHeader(this);
  setHorizontalHeader(titles);
  setVerticalHeader(new IndicatorHeader(this));
  setItemDelegate(new GridDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setTabKeyNavigation(true);
  setCornerButtonEnabled(false);
  // With auto-scroll on, Qt would scroll by itself whenever the current cell changes; SyncCurrent
  // decides that through its Reveal argument.
  setAutoScroll(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setFocusPolicy(Qt::StrongFocus);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 3);
  titleFont_ = font();

  // The header reports the logical section, which is the index in columns_ even after the user has
  // dragged columns about.
  connect(titles, &TitleHeader::TitleClicked, this, [this](int logical) {
    Guard([&] {
      if (logical >= 0 && logical < columns_.size() && OnTitleClick)
        OnTitleClick(columns_[logical]);
    });
  });
  connect(titles, &QHeaderView::sectionResized, this, &TDBGrid::ColumnResized);
  // Qt sends this signal after the slider position has moved but before the value follows, so
  // ScrollAction runs before the view has scrolled.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { Guard([&] { ScrollAction(action); }); });
  connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this,
          [this] { Guard([&] { ThumbReleased(); }); });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Walks up the parents, so focus in a cell editor inside the grid counts as focus in the grid.
    auto inGrid = [this](QWidget* w) {
      for (; w != nullptr; w = w->parentWidget())
        if (w == this) return true;
      return false;
    };
    // Leaving for another control of the same window; another window (a message box)
    // takes the focus only for a while.
    if (old == nullptr || now == nullptr || !inGrid(old) || inGrid(now)) return;
    if (now->window() != window()) return;
    Guard([&] { FocusLost(); });
  });
}

TDBGrid::~TDBGrid() {
  // Destroying the children moves the focus; this grid must not hear of it half destroyed.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  // The listener captures this grid, so it must go before the grid does. The QPointer is null when
  // the source was destroyed first.
  if (dataSource_) dataSource_->RemoveListener(listenerId_);
}

db::TDataSet* TDBGrid::DataSet() const {
  return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TDBGrid::SetDataSource(db::TDataSource* source) {
  if (dataSource_ == source) return;
  // The id belongs to the old source, so it has to be used before dataSource_ and listenerId_ are
  // overwritten.
  if (dataSource_) dataSource_->RemoveListener(listenerId_);
  dataSource_ = source;
  listenerId_ = 0;
  if (dataSource_)
    listenerId_ =
        dataSource_->AddListener([this](db::DataEvent e) { DataEvent(static_cast<int>(e)); });
  if (!Loading()) {
    CloseEditor();
    model_->Reload();
    ApplyColumns();
    SyncCurrent(Reveal::Nothing);
  }
}

TColumn* TDBGrid::AddColumn() {
  auto* column = new TColumn(this);
  // Appending keeps a column's index in columns_ equal to its logical section in the header.
  columns_.append(column);
  if (!Loading()) {
    model_->Reload();
    ApplyColumns();
    SyncCurrent(Reveal::Nothing);
  }
  return column;
}

// Example: with three columns and the first dragged to the end, visual position 0 is logical 1, so
// columns_[1] is returned. A position outside the header gives logical -1 and so nullptr.
TColumn* TDBGrid::ColumnAtVisual(int visualIndex) const {
  const int logical = horizontalHeader()->logicalIndex(visualIndex);
  return logical >= 0 && logical < columns_.size() ? columns_[logical] : nullptr;
}

void TDBGrid::SetTitleFont(const QFont& font) {
  titleFont_ = font;
  horizontalHeader()->setFont(font);
  if (!Loading()) ApplyColumns();
}

void TDBGrid::SetOptions(TDBGridOptions options) {
  options_ = options;
  horizontalHeader()->setVisible(options & dgTitles);
  verticalHeader()->setVisible(options & dgIndicator);
  horizontalHeader()->setSectionsMovable(options & dgColumnResize);
  horizontalHeader()->setSectionResizeMode((options & dgColumnResize) ? QHeaderView::Interactive
                                                                      : QHeaderView::Fixed);
  // QTableView has a single switch for lines in both directions, so either flag turns it on.
  setShowGrid((options & (dgColLines | dgRowLines)) != 0);
  setSelectionBehavior((options & dgRowSelect) ? QAbstractItemView::SelectRows
                                               : QAbstractItemView::SelectItems);
}

void TDBGrid::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Base, color);
  setPalette(p);
}

int TDBGrid::VisibleRowCount() const {
  const int h = verticalHeader()->defaultSectionSize();
  // Integer division drops a partly shown row: a viewport of 200 with rows of 19 gives 10. The
  // result is at least 1, even before the viewport has a useful height.
  return h > 0 ? std::max(1, viewport()->height() / h) : 1;
}

bool TDBGrid::CanEditModify() const {
  const db::TDataSet* set = DataSet();
  return (options_ & dgEditing) && !readOnly_ && set != nullptr && set->Active() &&
         set->CanModify() && dataSource_ && dataSource_->Enabled();
}

void TDBGrid::Loaded() {
  TControl::Loaded();
  model_->Reload();
  ApplyColumns();
  SyncCurrent(Reveal::Nothing);
}

void TDBGrid::ColumnChanged(TColumn* column) {
  if (Loading()) return;
  model_->TitleChanged(column->Index());
  ApplyColumns();
}

void TDBGrid::ColumnFieldChanged(TColumn* /*column*/) {
  if (Loading()) return;
  // The cells now come from another field, so the whole model is reloaded, where ColumnChanged
  // refreshes only the title.
  model_->Reload();
  ApplyColumns();
  SyncCurrent(Reveal::Nothing);
}

void TDBGrid::ApplyColumns() {
  // resizeSection emits sectionResized at once; without the flag, ColumnResized would pass these
  // widths back to the columns as the user's.
  applyingColumns_ = true;
  QHeaderView* titles = horizontalHeader();
  for (qsizetype i = 0; i < columns_.size(); ++i) {
    const int section = static_cast<int>(i);
    if (section >= titles->count()) break;
    const TColumn* c = columns_[i];
    setColumnHidden(section, !c->Visible());
    if (c->Visible() && titles->sectionSize(section) != c->Width())
      titles->resizeSection(section, c->Width());
  }
  applyingColumns_ = false;
}

void TDBGrid::ColumnResized(int logical, int /*oldSize*/, int newSize) {
  if (applyingColumns_ || logical < 0 || logical >= columns_.size()) return;
  // Hiding a section is reported as a resize to 0, which must not replace the column's stored
  // width.
  if (newSize > 0 && !horizontalHeader()->isSectionHidden(logical))
    columns_[logical]->WidthChangedByUser(newSize);
}

db::TField* TDBGrid::SelectedField() const {
  return model_->FieldOf(selectedIndex_);
}

bool TDBGrid::IsLookupColumn(int column) const {
  const db::TField* f = model_->FieldOf(column);
  return f != nullptr && f->IsLookup();
}

void TDBGrid::DataEvent(int event) {
  switch (static_cast<db::DataEvent>(event)) {
    case db::DataEvent::ActiveChanged:
      // A centring still pending belongs to the rows shown before the set opened or closed.
      centreWhenShown_ = false;
      CloseEditor();
      model_->Reload();
      SyncCurrent(Reveal::Nothing);
      scrollToTop();
      break;
    case db::DataEvent::DataSetChanged:
      CloseEditor();
      model_->RowsChanged();
      SyncCurrent(Reveal::EnsureVisible);
      break;
    case db::DataEvent::RecordChanged:
      model_->CurrentRecordChanged();
      break;
    case db::DataEvent::Scrolled:
      model_->CurrentMoved();
      SyncCurrent(gridMove_ ? Reveal::EnsureVisible : Reveal::Centre);
      break;
    case db::DataEvent::StateChanged:
      model_->CurrentRecordChanged();
      verticalHeader()->viewport()->update();
      break;
  }
}

void TDBGrid::SyncCurrent(Reveal reveal) {
  syncing_ = true;
  const db::TDataSet* set = DataSet();
  // RecNo counts from 1 and rows from 0, so record 1 is row 0. A closed or absent set gives -1,
  // which clears the current cell below.
  const int row = set != nullptr && set->Active() ? set->RecNo() - 1 : -1;
  // The current column: the one chosen last while it is shown, else the first shown.
  if (selectedIndex_ < 0 || selectedIndex_ >= columns_.size() || isColumnHidden(selectedIndex_)) {
    selectedIndex_ = -1;
    // Goes by visual position, so the leftmost shown column wins: with the order 0, 2, 1 and
    // column 0 hidden, it picks 2.
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
      const int logical = horizontalHeader()->logicalIndex(v);
      if (!isColumnHidden(logical)) {
        selectedIndex_ = logical;
        break;
      }
    }
  }
  if (row < 0 || row >= model_->rowCount() || selectedIndex_ < 0) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
  } else {
    const QModelIndex index = model_->index(row, selectedIndex_);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // The scroll below still runs, but a hidden view may not have its final size, so showEvent
    // repeats it.
    if (reveal == Reveal::Centre && !isVisible()) centreWhenShown_ = true;
    if (reveal == Reveal::EnsureVisible) centreWhenShown_ = false;
    if (reveal == Reveal::Centre) {
      // In the middle of the visible rows, with the columns left as they are.
      QScrollBar* sideways = horizontalScrollBar();
      // Centring a cell also scrolls sideways, so the old position is saved here and put back
      // afterwards.
      const int x = sideways->value();
      scrollTo(index, QAbstractItemView::PositionAtCenter);
      sideways->setValue(x);
    } else if (reveal == Reveal::EnsureVisible) {
      scrollTo(index, QAbstractItemView::EnsureVisible);
    }
  }
  verticalHeader()->viewport()->update();
  syncing_ = false;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (!syncing_ && editor_) {
    // Qt moved the current cell by itself: the editor's text goes in as on any move.
    Guard([&] { ApplyEditor(); });
    CloseEditor();
  }
  // The table's own event would number the cells with the hidden columns among them.
  QAbstractItemView::currentChanged(current, previous);
  if (QAccessible::isActive()) TellAccessibleCell(this, current, QAccessible::Focus);
  // SyncCurrent has already chosen the column and row, so there is nothing to take over or
  // correct.
  if (syncing_) return;
  if (current.isValid()) selectedIndex_ = current.column();
  // Example: the set is at record 5 and Qt moves the view to row 7. Row 4 is expected, so a queued
  // SyncCurrent goes back to it, keeping the newly chosen column. It is queued because the
  // selection model is still in the middle of this change.
  const db::TDataSet* set = DataSet();
  const int row = set != nullptr && set->Active() ? set->RecNo() - 1 : -1;
  // The row is the data set's to choose; put it back where the set stands.
  if (current.isValid() && current.row() != row)
    QMetaObject::invokeMethod(
        this, [this] { SyncCurrent(Reveal::Nothing); }, Qt::QueuedConnection);
}

void TDBGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  // As with the current cell: the table's own events would count the hidden columns.
  QAbstractItemView::selectionChanged(selected, deselected);
  // Listing the indexes of a selection costs time, so it is skipped when no accessibility client
  // is listening.
  if (!QAccessible::isActive()) return;
  for (const QModelIndex& cell : deselected.indexes())
    TellAccessibleCell(this, cell, QAccessible::SelectionRemove);
  for (const QModelIndex& cell : selected.indexes())
    TellAccessibleCell(this, cell, QAccessible::SelectionAdd);
}

void TDBGrid::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  if (!centreWhenShown_) return;
  // Cleared before queuing, so one request centres once. If the grid is hidden again before the
  // call runs, SyncCurrent sets the flag anew.
  centreWhenShown_ = false;
  // After the layout, when the viewport has its size.
  QMetaObject::invokeMethod(
      this, [this] { SyncCurrent(Reveal::Centre); }, Qt::QueuedConnection);
}

void TDBGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The same formula as in the constructor: a font height of 16 gives rows of 19.
    // VisibleRowCount divides by this size, so it follows the new font.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 3);
    if (!Loading()) ApplyColumns();
  }
}

}  // namespace ui
