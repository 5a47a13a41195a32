/*
 * Pushes and pops Qt's stack of override cursors for the lifetime of an object.
 */
#include "ui/BusyCursor.h"

#include <QGuiApplication>

namespace ui {

BusyCursor::BusyCursor() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
  QGuiApplication::restoreOverrideCursor();
}

NormalCursor::NormalCursor() {
  while (const QCursor* top = QGuiApplication::overrideCursor()) {
    lifted_.append(*top);
    QGuiApplication::restoreOverrideCursor();
  }
}

NormalCursor::~NormalCursor() {
  // The topmost was saved first, so walking backwards pushes the bottom one first and rebuilds the
  // old order.
  for (auto it = lifted_.crbegin(); it != lifted_.crend(); ++it)
    QGuiApplication::setOverrideCursor(*it);
}

}  // namespace ui
