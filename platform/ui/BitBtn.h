#pragma once

#include "ui/Control.h"

#include <QPushButton>
#include <functional>

namespace ui {

/// Kinds of bitmap button: each brings its glyph, its Default or Cancel role and its modal
/// result. The caption stays the one the description gives.
enum class TBitBtnKind { bkCustom, bkYes, bkNo };

/// Modal results a button gives its window.
enum TModalResult { mrNone = 0, mrYes = 6, mrNo = 7 };

/// A push button with an 18 × 18 glyph left of its caption (a greyed glyph while disabled).
/// A Default button is pressed by Enter, a Cancel button by Esc (the window decides when).
class TBitBtn : public QPushButton, public TControl {
  Q_OBJECT
 public:
  explicit TBitBtn(QWidget* parent = nullptr);

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind kind);
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  /// OnClick(Sender).
  std::function<void(QObject* Sender)> OnClick;
  /// A press of the button as by a click: gives the window the button's modal result, then
  /// runs OnClick; raises what the handler raises.
  void Click();

 private:
  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = mrNone;
};

}  // namespace ui
