/*
 * A line edit that carries a caption label beside it and reports changes of its text through
 * OnChange. The label is a sibling under the same parent, so moves, resizes and changes of parent,
 * visibility or enabled state are passed on to it by hand. FollowEdit does the placing, and
 * Changed is the one place that raises OnChange, whether the text came from the user or from
 * SetText.
 */
#include "ui/LabeledEdit.h"

#include "ui/Guard.h"

#include <QEvent>
#include <QLabel>

namespace ui {

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), TControl(this) {
  label_ = new QLabel(parent);
  label_->setTextFormat(Qt::PlainText);
  label_->setMargin(0);
  label_->setBuddy(this);
  setFocusPolicy(Qt::StrongFocus);
  // Every change of the text, the user's and one made through the accessibility interface
  // (dictation, automation) alike; the program's own go through SetText, so that a failing
  // OnChange reaches the code that set the text.
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (!settingText_) Guard([this] { Changed(); });
  });
}

TLabeledEdit::~TLabeledEdit() {
  // As a sibling, the label is not deleted by Qt along with the edit.
  delete label_.data();
}

QString TLabeledEdit::LabelCaption() const {
  return label_ ? label_->text() : QString();
}

void TLabeledEdit::SetLabelCaption(const QString& caption) {
  if (!label_) return;
  label_->setText(caption);
  setAccessibleName(caption);
  FollowEdit();
}

void TLabeledEdit::SetLabelFont(const QFont& font) {
  if (!label_) return;
  label_->setFont(font);
  FollowEdit();
}

void TLabeledEdit::SetLabelPosition(TLabelPosition position) {
  position_ = position;
  FollowEdit();
}

void TLabeledEdit::SetLabelSpacing(int spacing) {
  spacing_ = spacing;
  FollowEdit();
}

void TLabeledEdit::SetText(const QString& text) {
  if (text == this->text()) return;
  // The flag silences the textChanged slot, whose Guard would swallow a failure of OnChange. It is
  // cleared before Changed runs, so a throwing handler cannot leave it set.
  settingText_ = true;
  setText(text);
  settingText_ = false;
  Changed();
}

void TLabeledEdit::Changed() {
  const QString now = text();
  if (now == lastText_) return;
  // Stored before OnChange runs, so a handler may call SetText itself: turning "ab" into "AB"
  // raises one nested OnChange, and setting "AB" again ends it. While loading, the text is noted
  // but not reported.
  lastText_ = now;
  if (!Loading() && OnChange) OnChange(this);
}

void TLabeledEdit::FollowEdit() {
  if (!label_) return;
  // The size must be current before placing, since left and above subtract it. An edit at (100,
  // 20), 21 high, with a 40 by 13 label and spacing 3 puts the label at (57, 24) for lpLeft and
  // (100, 4) for lpAbove.
  label_->adjustSize();
  const QRect e = geometry();
  const QSize l = label_->size();
  QPoint at;
  switch (position_) {
    case TLabelPosition::lpLeft:
      at = QPoint(e.x() - l.width() - spacing_, e.y() + (e.height() - l.height()) / 2);
      break;
    case TLabelPosition::lpRight:
      at = QPoint(e.x() + e.width() + spacing_, e.y() + (e.height() - l.height()) / 2);
      break;
    case TLabelPosition::lpAbove:
      at = QPoint(e.x(), e.y() - l.height() - spacing_);
      break;
    case TLabelPosition::lpBelow:
      at = QPoint(e.x(), e.y() + e.height() + spacing_);
      break;
  }
  label_->move(at);
}

void TLabeledEdit::Placed() {
  FollowEdit();
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  FollowEdit();
}

void TLabeledEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  FollowEdit();
}

void TLabeledEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (!label_) return;
  if (event->type() == QEvent::ParentChange) {
    label_->setParent(parentWidget());
    // setParent hides a widget, so the label's visibility has to be set again from the edit's.
    label_->setVisible(isVisibleTo(parentWidget()));
    FollowEdit();
  } else if (event->type() == QEvent::EnabledChange) {
    label_->setEnabled(isEnabled());
  }
}

void TLabeledEdit::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  if (label_) label_->show();
  FollowEdit();
}

void TLabeledEdit::hideEvent(QHideEvent* event) {
  QLineEdit::hideEvent(event);
  // Only an edit hidden on its own hides its label; a hidden window hides both anyway.
  if (label_ && !isVisibleTo(parentWidget())) label_->hide();
}

}  // namespace ui
