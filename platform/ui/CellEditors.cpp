#include "ui/CellEditors.h"

#include <QWheelEvent>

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
}

void LookupCombo::wheelEvent(QWheelEvent* event) {
  event->ignore();
}

}  // namespace ui
