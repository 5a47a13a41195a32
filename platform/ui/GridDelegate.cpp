#include "ui/GridDelegate.h"

#include "ui/DBGrid.h"
#include "ui/Guard.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

GridDelegate::GridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                    const QModelIndex& index) const {
  QWidget* editor = nullptr;
  Guard([&] { editor = grid_->CreateCellEditor(parent, index.column()); });
  return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& /*index*/) const {
  // The view calls this again whenever the row's data changes; the editor keeps what the user
  // typed, so only a new editor takes the field's text.
  if (editor->property("j4Filled").toBool()) return;
  editor->setProperty("j4Filled", true);
  Guard([&] { grid_->FillCellEditor(editor); });
}

bool GridDelegate::eventFilter(QObject* watched, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(watched);
  if (editor == nullptr) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      bool consumed = true;
      Guard([&] { consumed = grid_->EditorKey(editor, *static_cast<QKeyEvent*>(event)); });
      return consumed;
    }
    case QEvent::ShortcutOverride: {
      // Keys the grid handles must reach the editor, not a shortcut of the window.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
          key->key() == Qt::Key_Enter) {
        event->accept();
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace ui
