/*
 * Lays out a container's children by cutting strips for the aligned ones off a shrinking rectangle
 * and then moving the anchored ones. Each pass starts from the children's Bounds(), which Place()
 * leaves alone, so repeated resizing adds up no rounding errors. Nested containers are arranged
 * last, once their own size is settled.
 */
#include "ui/Container.h"

#include "ui/Control.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace ui {

namespace {

// isVisibleTo(parent) asks whether the child itself is hidden, not whether the window is on
// screen, so the layout also works before the window shows. A hidden child gives up its room.
std::vector<TControl*> AlignedChildren(QWidget* parent, TAlign align) {
  std::vector<TControl*> result;
  for (QObject* o : parent->children()) {
    TControl* c = TControl::Of(o);
    if (c == nullptr || !c->Widget()->isVisibleTo(parent) || c->Align() != align) continue;
    result.push_back(c);
  }
  // The order in which the platform stacks them: top ones from the top, bottom ones from the
  // bottom, and so on; ties keep the order of creation.
  auto key = [align](TControl* c) {
    // A bottom child ending at 300 gets -300 and so goes before one ending at 260.
    const QRect b = c->Bounds();
    switch (align) {
      case TAlign::alTop:
        return b.top();
      case TAlign::alBottom:
        return -(b.top() + b.height());
      case TAlign::alLeft:
        return b.left();
      case TAlign::alRight:
        return -(b.left() + b.width());
      default:
        return 0;
    }
  };
  std::stable_sort(result.begin(), result.end(),
                   [&](TControl* a, TControl* b) { return key(a) < key(b); });
  return result;
}

// One axis of an anchored control: its start and length for the parent's new length.
void Anchor(bool near, bool far, int delta, int& start, int& length, int designParent, int parent) {
  // If the parent grows from 400 to 500, both edges turn length 200 into 300, and the far edge
  // alone moves start 300 to 400. The near edge alone changes nothing.
  if (near && far) {
    length += delta;
  } else if (far) {
    start += delta;
  } else if (!near && designParent > 0) {
    // Neither edge: the centre keeps its proportion.
    const int centre = start + length / 2;
    // Start 150 and length 100 give centre 200; from 400 to 500 it becomes 250, so the start is
    // 200.
    start = centre * parent / designParent - length / 2;
  }
}

}  // namespace

void TContainer::Realign() {
  QWidget* self = ContainerWidget();
  // A call that comes back for this container while its children are being placed ends here.
  if (inRealign_ || !Arranging()) return;
  inRealign_ = true;
  QRect rect = AlignRect();
  auto place = [](TControl* c, QRect r) { c->Place(r); };
  for (TControl* c : AlignedChildren(self, TAlign::alTop)) {
    const int h = c->Constrained(c->Bounds().size()).height();
    place(c, QRect(rect.left(), rect.top(), rect.width(), h));
    rect.setTop(rect.top() + h);
  }
  for (TControl* c : AlignedChildren(self, TAlign::alBottom)) {
    const int h = c->Constrained(c->Bounds().size()).height();
    // QRect's bottom is the last row inside: with bottom 299 and h 40 the child starts at 260, and
    // the next bottom is 259.
    place(c, QRect(rect.left(), rect.bottom() + 1 - h, rect.width(), h));
    rect.setBottom(rect.bottom() - h);
  }
  for (TControl* c : AlignedChildren(self, TAlign::alLeft)) {
    const int w = c->Constrained(c->Bounds().size()).width();
    place(c, QRect(rect.left(), rect.top(), w, rect.height()));
    rect.setLeft(rect.left() + w);
  }
  for (TControl* c : AlignedChildren(self, TAlign::alRight)) {
    const int w = c->Constrained(c->Bounds().size()).width();
    place(c, QRect(rect.right() + 1 - w, rect.top(), w, rect.height()));
    rect.setRight(rect.right() - w);
  }
  for (TControl* c : AlignedChildren(self, TAlign::alClient)) place(c, rect);

  const QSize now = self->size();
  for (TControl* c : AlignedChildren(self, TAlign::alNone)) {
    const QSize design = c->AnchorParentSize();
    // No size was recorded without a parent, so there is nothing to measure the anchors from.
    if (!design.isValid()) continue;
    QRect b = c->Bounds();
    int x = b.x(), w = b.width(), y = b.y(), h = b.height();
    const TAnchors a = c->Anchors();
    Anchor(a & akLeft, a & akRight, now.width() - design.width(), x, w, design.width(),
           now.width());
    Anchor(a & akTop, a & akBottom, now.height() - design.height(), y, h, design.height(),
           now.height());
    c->Place(QRect(x, y, std::max(0, w), std::max(0, h)));
  }
  // Children that arrange their own children follow their new size.
  for (QObject* o : self->children())
    if (auto* inner = dynamic_cast<TContainer*>(o)) inner->Realign();
  inRealign_ = false;
}

QSize TContainer::MinimumClientSize() {
  QWidget* self = ContainerWidget();
  const QRect rect = AlignRect();
  // What the bevel or other border takes is added back at the end.
  const int insetW = self->width() - rect.width();
  const int insetH = self->height() - rect.height();
  int stackedH = 0, stackedW = 0, widest = 0, tallest = 0, clientW = 0, clientH = 0;
  for (TAlign align : {TAlign::alTop, TAlign::alBottom}) {
    for (TControl* c : AlignedChildren(self, align)) {
      stackedH += c->Constrained(c->Bounds().size()).height();
      widest = std::max(widest, c->Constraints().MinWidth);
    }
  }
  for (TAlign align : {TAlign::alLeft, TAlign::alRight}) {
    for (TControl* c : AlignedChildren(self, align)) {
      stackedW += c->Constrained(c->Bounds().size()).width();
      tallest = std::max(tallest, c->Constraints().MinHeight);
    }
  }
  for (TControl* c : AlignedChildren(self, TAlign::alClient)) {
    clientW = std::max(clientW, c->Constraints().MinWidth);
    clientH = std::max(clientH, c->Constraints().MinHeight);
  }
  // A top child 30 high with MinWidth 200, a left one 80 wide and a client child of at least 150 ×
  // 100 need 230 × 130 plus the insets.
  return {std::max(widest, clientW + stackedW) + insetW,
          std::max(tallest, clientH) + stackedH + insetH};
}

}  // namespace ui
