#pragma once

#include "ui/Control.h"

#include <QFrame>

namespace ui {

/// A bevel: a lowered box (shape bsBox, style bsLowered), for lines between areas.
class TBevel : public QFrame, public TControl {
  Q_OBJECT
 public:
  explicit TBevel(QWidget* parent = nullptr);
};

}  // namespace ui
