#include "ui/RichEdit.h"

#include "ui/LineBreaks.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace ui {

TRichEdit::TRichEdit(QWidget* parent) : QPlainTextEdit(parent), TControl(this) {
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  SetScrollBars(TScrollStyle::ssNone);
}

void TRichEdit::SetLines(const QStringList& lines) {
  lines_ = lines;
  // One replacement of the whole document: one repaint, however many lines.
  setPlainText(lines_.join(QLatin1Char('\n')));
}

void TRichEdit::SetText(const QString& text) {
  SetLines(SplitLines(text));
}

QString TRichEdit::Text() const {
  QString out;
  for (const QString& line : lines_) out += line + QStringLiteral("\r\n");
  return out;
}

void TRichEdit::SetReadOnly(bool value) {
  setReadOnly(value);
  // Read-only text can still be selected and copied from the keyboard.
  if (value) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
}

void TRichEdit::SetScrollBars(TScrollStyle style) {
  scrollBars_ = style;
  const bool v = style == TScrollStyle::ssVertical || style == TScrollStyle::ssBoth;
  const bool h = style == TScrollStyle::ssHorizontal || style == TScrollStyle::ssBoth;
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::SetWordWrap(bool value) {
  setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TRichEdit::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Base, color);
  setPalette(p);
}

void TRichEdit::keyPressEvent(QKeyEvent* event) {
  QPlainTextEdit::keyPressEvent(event);
  // Enter belongs to the box even while it is read-only; it never reaches the window.
  if (WantsKey(*event)) event->accept();
}

bool TRichEdit::WantsKey(const QKeyEvent& key) const {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace ui
