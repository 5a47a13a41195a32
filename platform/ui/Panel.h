#pragma once

#include "ui/Container.h"
#include "ui/Control.h"

#include <QFrame>

namespace ui {

/// A panel: a raised bevel one pixel wide round an area whose controls it arranges.
class TPanel : public QFrame, public TControl, public TContainer {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int width);

  QWidget* ContainerWidget() override { return this; }
  /// Inside the bevel.
  QRect AlignRect() override;
  bool Arranging() const override { return !Loading(); }
  void Loaded() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  int bevelWidth_ = 1;
};

}  // namespace ui
