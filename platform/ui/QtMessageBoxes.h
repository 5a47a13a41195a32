#pragma once

#include "ui/MessageBoxes.h"

namespace ui {

/// The boxes on screen, made with QMessageBox.
class QtMessageBoxes : public MessageBoxes {
 public:
  void Error(const QString& caption, const QString& text) override;
  bool ConfirmDelete() override;
  int Question(const QString& caption, const QString& text) override;
  void Beep() override;
};

}  // namespace ui
