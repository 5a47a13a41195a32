#pragma once

#include <QHeaderView>

namespace ui {

class TDBGrid;

/// The grid's indicator column at its left edge: a mark on the current record's row (an
/// arrow while browsing, an I-beam while it is edited, a star while it is inserted). A click
/// on a row makes that record current.
class IndicatorHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit IndicatorHeader(TDBGrid* grid);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TDBGrid* grid_;
};

}  // namespace ui
