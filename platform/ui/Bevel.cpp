/*
 * Sets up a frame that takes neither focus nor mouse events, drawn sunken.
 */
#include "ui/Bevel.h"

namespace ui {

TBevel::TBevel(QWidget* parent) : QFrame(parent), TControl(this) {
  setFrameStyle(QFrame::Box | QFrame::Sunken);
  setLineWidth(1);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace ui
