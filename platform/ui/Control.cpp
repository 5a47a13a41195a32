/*
 * Keeps a control's wanted bounds apart from the geometry its widget really has. Setters store the
 * wish and ask the parent container to arrange again; the container answers through Place(), which
 * moves the widget alone.
 */
#include "ui/Control.h"

#include "ui/Container.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace ui {

TControl* TControl::Of(QObject* object) {
  return dynamic_cast<TControl*>(object);
}

QString TControl::Name() const {
  return self_->objectName();
}

void TControl::SetAlign(TAlign align) {
  if (align_ == align) return;
  align_ = align;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors) {
  anchors_ = anchors;
  // The stored bounds are measured from the parent's size at this moment, so the parent must still
  // have the size they were meant for. The new anchors act at the next arrangement.
  if (QWidget* parent = self_->parentWidget()) anchorParentSize_ = parent->size();
}

void TControl::SetConstraints(const TSizeConstraints& constraints) {
  constraints_ = constraints;
  self_->setMinimumSize(std::max(0, constraints.MinWidth), std::max(0, constraints.MinHeight));
  self_->setMaximumSize(constraints.MaxWidth > 0 ? constraints.MaxWidth : QWIDGETSIZE_MAX,
                        constraints.MaxHeight > 0 ? constraints.MaxHeight : QWIDGETSIZE_MAX);
  RequestAlign();
}

QSize TControl::Constrained(QSize size) const {
  int w = std::max(size.width(), constraints_.MinWidth);
  int h = std::max(size.height(), constraints_.MinHeight);
  // The maximum is applied last and wins if it is below the minimum.
  if (constraints_.MaxWidth > 0) w = std::min(w, constraints_.MaxWidth);
  if (constraints_.MaxHeight > 0) h = std::min(h, constraints_.MaxHeight);
  return {w, h};
}

void TControl::SetBounds(int left, int top, int width, int height) {
  bounds_ = QRect(QPoint(left, top), Constrained(QSize(width, height)));
  if (QWidget* parent = self_->parentWidget()) anchorParentSize_ = parent->size();
  // A parent that is no container leaves the control here; otherwise the arrangement may move it
  // again.
  Place(bounds_);
  RequestAlign();
}

void TControl::Place(const QRect& rect) {
  self_->setGeometry(QRect(rect.topLeft(), Constrained(rect.size())));
  Placed();
}

void TControl::SetColor(const QColor& color) {
  QPalette palette = self_->palette();
  palette.setColor(QPalette::Window, color);
  self_->setPalette(palette);
}

bool TControl::WantsKey(const QKeyEvent& /*key*/) const {
  return false;
}

void TControl::RequestAlign() {
  // Without a parent the cast gives nullptr and nothing happens.
  if (auto* container = dynamic_cast<TContainer*>(self_->parentWidget())) container->Realign();
}

}  // namespace ui
