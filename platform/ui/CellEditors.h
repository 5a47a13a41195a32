#pragma once

#include <QComboBox>
#include <QLineEdit>

namespace ui {

/// The text editor of a grid cell: no frame, no context menu (every change goes through the
/// keys the grid checks).
class CellEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CellEdit(QWidget* parent);
};

/// The drop-down editor of a lookup cell: a fixed list that only a choice from the list
/// changes (no typing, no wheel), seven rows at a time.
class LookupCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit LookupCombo(QWidget* parent);

 protected:
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace ui
