#pragma once

#include "ui/MessageBoxes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace support {

/// Message boxes that record what they were asked and answer as the test says.
class TestBoxes : public ui::MessageBoxes {
 public:
  struct Box {
    QString caption;
    QString text;
    /// Whether a cursor stood over the program's windows (the wait cursor of busy work) while
    /// the box showed.
    bool cursorOverridden = false;
  };

  void Error(const QString& caption, const QString& text) override;
  bool ConfirmDelete() override;
  int Question(const QString& caption, const QString& text) override;
  void Beep() override { ++beeps; }

  /// Forgets what was shown and restores the default answers; drops afterError.
  void Reset();

  QList<Box> errors;
  QList<Box> questions;
  int confirmations = 0;
  int beeps = 0;
  /// Answers for the next questions (IDYES, IDNO, 0); IDNO once they run out.
  std::deque<int> questionAnswers;
  /// The answer to the delete confirmation.
  bool confirmAnswer = true;
  /// Runs while a question is open, before it is answered, with its number from 1: a test may
  /// act on the program meanwhile, as a user can while the question waits.
  std::function<void(int)> whileAsking;
  /// Runs when an error box has been dismissed, with its number from 1: a test may change
  /// the world between two attempts of the program.
  std::function<void(int)> afterError;
};

/// The application's boxes, which main() replaced by TestBoxes.
TestBoxes& Boxes();

/// The error texts shown so far, in order.
QStringList ErrorTexts();

/// main() of a Qt Test program: one application object with recording boxes.
int RunTests(int argc, char** argv, QObject& test);

}  // namespace support

#define J4_TEST_MAIN(TestClass)                 \
  int main(int argc, char** argv) {             \
    TestClass test;                             \
    return support::RunTests(argc, argv, test); \
  }
