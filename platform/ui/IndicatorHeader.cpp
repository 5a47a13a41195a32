/*
 * Paints the mark for the data set's current record in the grid's left edge and turns a left click
 * there into a move to that row. Nothing about the record is stored here: each paint asks the
 * grid's data set for its state and record number, so a change shows only once the row is
 * repainted.
 */
#include "ui/IndicatorHeader.h"

#include "db/DataSet.h"
#include "ui/DBGrid.h"
#include "ui/Guard.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {
constexpr int kIndicatorWidth = 12;
}

IndicatorHeader::IndicatorHeader(TDBGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid) {
  setSectionsClickable(false);
  setSectionsMovable(false);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Fixed);
  // The default minimum, taken from style and font, could otherwise keep rows taller than the grid
  // wants them.
  setMinimumSectionSize(1);
}

QSize IndicatorHeader::sizeHint() const {
  return {kIndicatorWidth, QHeaderView::sizeHint().height()};
}

void IndicatorHeader::paintEvent(QPaintEvent* event) {
  // The mark is drawn once the sections are painted: marks drawn from paintSection did not
  // show, the header painting its sections over them.
  QHeaderView::paintEvent(event);
  const db::TDataSet* set = grid_->DataSet();
  if (set == nullptr || !set->Active() || set->RecNo() < 1) return;
  const int row = set->RecNo() - 1;
  // RecNo counts from 1, so record 1 is section 0. The model caches its row count, so the set can
  // be at a record the header has no section for yet.
  if (row >= count()) return;
  const QRect rect(0, sectionViewportPosition(row), viewport()->width(), sectionSize(row));
  if (!rect.intersects(event->rect())) return;
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF c = QRectF(rect).center();
  const QColor ink = palette().color(QPalette::WindowText);
  switch (set->State()) {
    case db::TDataSetState::dsEdit: {
      painter.setPen(QPen(ink, 1));
      painter.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
      painter.drawLine(QPointF(c.x() - 2, c.y() - 4), QPointF(c.x() + 2, c.y() - 4));
      painter.drawLine(QPointF(c.x() - 2, c.y() + 4), QPointF(c.x() + 2, c.y() + 4));
      break;
    }
    case db::TDataSetState::dsInsert: {
      painter.setPen(QPen(ink, 1.2));
      // Three strokes at 0, 60 and 120 degrees give six rays. Without save and restore the
      // translations and turns would add up, putting the third stroke at 180 degrees.
      for (int i = 0; i < 3; ++i) {
        painter.save();
        painter.translate(c);
        painter.rotate(60.0 * i);
        painter.drawLine(QPointF(0, -3.5), QPointF(0, 3.5));
        painter.restore();
      }
      break;
    }
    default: {
      QPainterPath arrow;
      arrow.moveTo(c.x() - 2, c.y() - 4);
      arrow.lineTo(c.x() + 2.5, c.y());
      arrow.lineTo(c.x() - 2, c.y() + 4);
      arrow.closeSubpath();
      painter.fillPath(arrow, ink);
      break;
    }
  }
}

void IndicatorHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Below the last row this gives -1, and the click does nothing.
  const int row = logicalIndexAt(event->position().toPoint());
  if (row < 0) return;
  Guard([&] { grid_->MoveToRow(row); });
}

// The press is not passed to QHeaderView, so the rest of the gesture is kept from it too.
void IndicatorHeader::mouseMoveEvent(QMouseEvent* /*event*/) {}
void IndicatorHeader::mouseReleaseEvent(QMouseEvent* /*event*/) {}
void IndicatorHeader::mouseDoubleClickEvent(QMouseEvent* /*event*/) {}

}  // namespace ui
