#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QColor;
class QKeyEvent;
class QObject;
class QWidget;

namespace ui {

/// Where a control goes in its parent's client area.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

/// The parent's edges a control keeps its distance to when the parent is resized.
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
inline constexpr TAnchors kDefaultAnchors = akLeft | akTop;

/// Limits of a control's size; 0 means no limit.
struct TSizeConstraints {
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

/// What every visual control of a window description has beside its Qt widget: its place
/// (bounds, Align, Anchors, Constraints), its place in the tab order, its hint text and the
/// loading state. Mixed into each control class next to the Qt widget it derives from.
class TControl {
 public:
  explicit TControl(QWidget* self) : self_(self) {}
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  QWidget* Widget() const { return self_; }
  /// The control part of a widget, or nullptr.
  static TControl* Of(QObject* object);
  QString Name() const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);
  const TSizeConstraints& Constraints() const { return constraints_; }
  void SetConstraints(const TSizeConstraints& constraints);

  /// The bounds as last set, in the parent's client coordinates; the arrangement works from
  /// these, and the widget's geometry is where the arrangement put it.
  QRect Bounds() const { return bounds_; }
  virtual void SetBounds(int left, int top, int width, int height);
  /// The parent's size when the bounds were set: the anchors' reference.
  QSize AnchorParentSize() const { return anchorParentSize_; }
  /// A size kept within the constraints.
  QSize Constrained(QSize size) const;
  /// Moves the widget to `rect` without changing Bounds() (the arrangement does this).
  void Place(const QRect& rect);

  /// Place in the parent's tab order; -1 for a control that takes no focus.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  /// The hint text. The window shows no hints, so it is kept and never shown.
  QString Hint() const { return hint_; }
  void SetHint(const QString& hint) { hint_ = hint; }
  /// The control's colour (clBtnFace, clWindow ... resolved by the loader).
  virtual void SetColor(const QColor& color);

  /// True until Loaded() ran: events are not raised while the description is read.
  bool Loading() const { return loading_; }
  /// Comes once the whole description has been read and its references resolved.
  virtual void Loaded() { loading_ = false; }

  /// Whether the control takes Enter or Esc itself; otherwise the window offers the key to
  /// its default or cancel button first.
  virtual bool WantsKey(const QKeyEvent& key) const;

 protected:
  /// Asks the parent to arrange its children again.
  void RequestAlign();
  /// Runs after the widget was placed, for parts that follow it (a labelled edit's label).
  virtual void Placed() {}

 private:
  QWidget* self_;
  TAlign align_ = TAlign::alNone;
  TAnchors anchors_ = kDefaultAnchors;
  TSizeConstraints constraints_;
  QRect bounds_;
  QSize anchorParentSize_;
  int tabOrder_ = -1;
  QString hint_;
  bool loading_ = true;
};

}  // namespace ui
