/*
 * Keeps a plain-text label as large as its text: while autoSize_ is on, a new caption, font or
 * bounds ends in the size hint's width and height.
 */
#include "ui/Label.h"

#include <QEvent>

namespace ui {

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(this) {
  // Qt would otherwise guess the format and could render a caption holding tags as rich text.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::NoFocus);
  setContentsMargins(0, 0, 0, 0);
  setMargin(0);
}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  setAccessibleName(caption);
  FitText();
}

void TLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  FitText();
}

void TLabel::SetBounds(int left, int top, int width, int height) {
  if (autoSize_) {
    // The caller's width and height are dropped; only the position counts.
    const QSize s = sizeHint();
    width = s.width();
    height = s.height();
  }
  TControl::SetBounds(left, top, width, height);
}

void TLabel::FitText() {
  if (!autoSize_) return;
  const QRect b = Bounds();
  TControl::SetBounds(b.x(), b.y(), sizeHint().width(), sizeHint().height());
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitText();
}

}  // namespace ui
