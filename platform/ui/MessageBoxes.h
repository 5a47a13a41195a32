#pragma once

#include <QString>

namespace ui {

/// Answers of MessageBoxes::Question, with the values the system's message box gives them.
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

/// Every box the platform puts up, behind one interface so that tests can answer them.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  /// The error box: the caption, an error icon, the text and an OK button. Application-modal:
  /// no other window of the program takes input until it is dismissed.
  virtual void Error(const QString& caption, const QString& text) = 0;
  /// The grid's "Delete record?" in a box captioned "Confirm" with OK (the default) and
  /// Cancel; true for OK.
  virtual bool ConfirmDelete() = 0;
  /// A question with Yes and No and the question icon, Yes the default, Esc answering
  /// nothing. It has no owner window and disables none, so the program's windows go on
  /// working while it is open. IDYES, IDNO, or 0 when it could not be shown.
  virtual int Question(const QString& caption, const QString& text) = 0;
  /// The sound of a key that a control refuses.
  virtual void Beep() = 0;
};

}  // namespace ui
