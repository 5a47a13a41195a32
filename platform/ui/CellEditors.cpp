#include "ui/CellEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace ui {

CellEdit::CellEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setContextMenuPolicy(Qt::NoContextMenu);
}

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setFrame(false);
  setMaxVisibleItems(7);
  // A list popup under the cell, which keeps to maxVisibleItems in every style.
  setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  setContextMenuPolicy(Qt::NoContextMenu);
  // Names are shown whole, never cut in the middle.
  view()->setTextElideMode(Qt::ElideNone);
  // After the list's own filter, so this one sees the keys first.
  view()->installEventFilter(this);
}

void LookupCombo::showPopup() {
  QComboBox::showPopup();
  QAbstractItemView* list = view();
  QWidget* popup = list->window();
  if (popup == this || popup == window()) return;
  int widest = 0;
  for (int row = 0; row < count(); ++row)
    widest = std::max(widest, list->sizeHintForIndex(model()->index(row, modelColumn())).width());
  // What the list keeps beside its items: its frame, its scroll bar, the popup's margins.
  const int around = popup->width() - list->viewport()->width();
  QRect place = popup->geometry();
  if (widest + around <= place.width()) return;
  place.setWidth(widest + around);
  if (const QScreen* screen = popup->screen()) {
    const QRect room = screen->availableGeometry();
    if (place.right() > room.right()) place.moveRight(room.right());
    if (place.left() < room.left()) place.moveLeft(room.left());
  }
  popup->setGeometry(place);
}

bool LookupCombo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
        (key->modifiers() & Qt::AltModifier)) {
      // Alt with an arrow accepts the highlighted entry, as Enter does; Qt's list would only
      // close.
      const int entry = view()->currentIndex().row();
      hidePopup();
      if (entry >= 0) {
        setCurrentIndex(entry);
        emit activated(entry);
        emit textActivated(itemText(entry));
      }
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

void LookupCombo::wheelEvent(QWheelEvent* event) {
  event->ignore();
}

}  // namespace ui
