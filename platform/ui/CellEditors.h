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
/// changes (no typing, no wheel), seven rows at a time. The open list is as wide as its widest
/// name, never narrower than the cell, and shows every name whole; a click, Enter, or Alt with
/// the Up or Down arrow accepts the highlighted entry.
class LookupCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit LookupCombo(QWidget* parent);

  void showPopup() override;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ui
