#include "ui/TitleHeader.h"

#include <QMouseEvent>
#include <QStyle>

namespace ui {

TitleHeader::TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  // Clicks are ours: the header's own would select columns in the view.
  setSectionsClickable(false);
  setSectionsMovable(true);
  setFirstSectionMovable(true);
  setHighlightSections(false);
  setSortIndicatorShown(false);
  setSectionResizeMode(QHeaderView::Interactive);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int TitleHeader::BorderAt(int x) const {
  int visual = visualIndexAt(x);
  if (visual < 0) return -1;
  const int logical = logicalIndex(visual);
  const int start = sectionViewportPosition(logical);
  const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
  bool atStart = x < start + grip;
  bool atEnd = x > start + sectionSize(logical) - grip;
  if (isRightToLeft()) std::swap(atStart, atEnd);
  int section = -1;
  if (atStart) {
    while (--visual >= 0) {
      const int l = this->logicalIndex(visual);
      if (!isSectionHidden(l)) {
        section = l;
        break;
      }
    }
  } else if (atEnd) {
    section = logical;
  }
  if (section >= 0 && sectionResizeMode(section) != QHeaderView::Interactive) return -1;
  return section;
}

void TitleHeader::Press(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int x = orientation() == Qt::Horizontal ? event->position().toPoint().x()
                                                : event->position().toPoint().y();
  leftPressed_ = true;
  resizing_ = BorderAt(x) >= 0;
}

void TitleHeader::mousePressEvent(QMouseEvent* event) {
  Press(event);
  QHeaderView::mousePressEvent(event);
}

void TitleHeader::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is a press like the first, so that its release is a
  // second click. The header's own double click would fit the column to its contents.
  Press(event);
  QHeaderView::mousePressEvent(event);
}

void TitleHeader::mouseReleaseEvent(QMouseEvent* event) {
  // The header ends a move or a resize first, so the title under the pointer is the one
  // after the move.
  QHeaderView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !leftPressed_) return;
  leftPressed_ = false;
  const bool wasResize = resizing_;
  resizing_ = false;
  if (wasResize) return;
  const QPoint pos = event->position().toPoint();
  if (!rect().contains(pos)) return;
  const int logical = logicalIndexAt(pos);
  if (logical < 0) return;
  emit TitleClicked(logical);
}

}  // namespace ui
