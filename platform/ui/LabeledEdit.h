#pragma once

#include "ui/Control.h"

#include <QLineEdit>
#include <QPointer>
#include <functional>

class QLabel;

namespace ui {

enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

/// A one-line edit with a label of its own beside it. The label sizes itself to its text,
/// stands LabelSpacing pixels from the edit, centred on it, and follows it when the edit is
/// moved or resized.
class TLabeledEdit : public QLineEdit, public TControl {
  Q_OBJECT
 public:
  explicit TLabeledEdit(QWidget* parent = nullptr);
  ~TLabeledEdit() override;

  /// The label (a sibling of the edit in the same parent).
  QLabel* EditLabel() const { return label_; }
  QString LabelCaption() const;
  void SetLabelCaption(const QString& caption);
  void SetLabelFont(const QFont& font);
  TLabelPosition LabelPosition() const { return position_; }
  void SetLabelPosition(TLabelPosition position);
  int LabelSpacing() const { return spacing_; }
  void SetLabelSpacing(int spacing);

  QString Text() const { return text(); }
  /// Sets the text; OnChange runs (and may raise) when it differs from the present one.
  void SetText(const QString& text);

  /// OnChange(Sender): once per change of the text, the user's or the program's.
  std::function<void(QObject* Sender)> OnChange;

 protected:
  void Placed() override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Changed();
  void FollowEdit();

  QPointer<QLabel> label_;
  TLabelPosition position_ = TLabelPosition::lpAbove;
  int spacing_ = 3;
  QString lastText_;
  bool settingText_ = false;
};

}  // namespace ui
