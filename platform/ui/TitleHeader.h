#pragma once

#include <QHeaderView>

namespace ui {

/// The grid's title row. Titles can be resized by the borders between them and moved by
/// dragging; TitleClicked comes when the left button is released over a title, unless the
/// press began a resize. After a move it names the title under the pointer; a double click
/// counts as two clicks; other buttons give none.
class TitleHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit TitleHeader(QWidget* parent = nullptr);

 signals:
  /// The logical index (the column's place in the grid's Columns()).
  void TitleClicked(int logicalIndex);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  /// The section whose right border is at `x`, as the header's own resize grip finds it;
  /// -1 when `x` is on no border.
  int BorderAt(int x) const;
  void Press(QMouseEvent* event);

  bool leftPressed_ = false;
  bool resizing_ = false;
};

}  // namespace ui
