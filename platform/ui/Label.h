#pragma once

#include "ui/Control.h"

#include <QLabel>

namespace ui {

/// A label that sizes itself to its text (AutoSize), keeping its top left corner.
class TLabel : public QLabel, public TControl {
  Q_OBJECT
 public:
  explicit TLabel(QWidget* parent = nullptr);

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void FitText();
  bool autoSize_ = true;
};

}  // namespace ui
