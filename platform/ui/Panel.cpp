/*
 * The bevel width serves as both the frame's line width and the inset of the area where controls
 * are arranged, so setting it, like a resize or the end of loading, leads to Realign.
 */
#include "ui/Panel.h"

#include <QPainter>

namespace ui {

TPanel::TPanel(QWidget* parent) : QFrame(parent), TControl(this) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(bevelWidth_);
  setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  setAccessibleName(caption);
  update();
}

void TPanel::SetBevelWidth(int width) {
  // A negative width counts as 0, which keeps AlignRect within the panel.
  bevelWidth_ = std::max(0, width);
  setLineWidth(bevelWidth_);
  Realign();
}

QRect TPanel::AlignRect() {
  return rect().adjusted(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
}

void TPanel::Loaded() {
  TControl::Loaded();
  Realign();
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Realign();
}

void TPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (caption_.isEmpty()) return;
  QPainter p(this);
  p.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

}  // namespace ui
