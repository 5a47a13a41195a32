#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

/// A widget whose child controls are arranged by their Align and Anchors: the window's client
/// area and the panel.
class TContainer {
 public:
  virtual ~TContainer() = default;
  virtual QWidget* ContainerWidget() = 0;
  /// The part of the client area that aligned children share (inside a panel's bevel).
  virtual QRect AlignRect() = 0;
  /// No arrangement while the description is read; Loaded() arranges once.
  virtual bool Arranging() const { return true; }

  /// Puts every child where its Align or Anchors say, and arranges child containers in turn.
  void Realign();
  /// The least client size at which the aligned children keep their constraints.
  QSize MinimumClientSize();

 private:
  bool inRealign_ = false;
};

}  // namespace ui
