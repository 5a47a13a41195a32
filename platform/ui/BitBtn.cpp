/*
 * Gives Qt's push button a kind, a modal result and an OnClick handler, with Qt's clicked signal
 * and direct calls both going through Click().
 */
#include "ui/BitBtn.h"

#include "ui/Form.h"
#include "ui/Glyphs.h"
#include "ui/Guard.h"

namespace ui {

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent), TControl(this) {
  setAutoDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  setIconSize(QSize(kGlyphSize, kGlyphSize));
  // Click() lets a handler's exception out, so the signal path wraps it in Guard before it can
  // reach Qt's event code.
  connect(this, &QPushButton::clicked, this, [this] { Guard([this] { Click(); }); });
}

void TBitBtn::SetCaption(const QString& caption) {
  setText(caption);
  setAccessibleName(caption);
}

void TBitBtn::SetKind(TBitBtnKind kind) {
  // bkCustom clears the icon but leaves the role flags and modal result as they were.
  kind_ = kind;
  switch (kind) {
    case TBitBtnKind::bkYes:
      default_ = true;
      modalResult_ = mrYes;
      setIcon(GlyphIcon(Glyph::CheckMark));
      break;
    case TBitBtnKind::bkNo:
      cancel_ = true;
      modalResult_ = mrNo;
      setIcon(GlyphIcon(Glyph::NoEntry));
      break;
    case TBitBtnKind::bkCustom:
      setIcon(QIcon());
      break;
  }
}

void TBitBtn::Click() {
  // Only a window shown modally reacts to its modal result; ours never is.
  if (auto* form = qobject_cast<TForm*>(window()); form != nullptr && modalResult_ != mrNone)
    form->SetModalResult(modalResult_);
  if (OnClick) OnClick(this);
}

}  // namespace ui
