#pragma once

#include "ui/MessageBoxes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

namespace apptest {

/// Message boxes that record what they were asked and answer as the test says.
class RecordingBoxes : public ui::MessageBoxes {
 public:
  struct Box {
    QString caption;
    QString text;
  };

  void Error(const QString& caption, const QString& text) override;
  bool ConfirmDelete() override;
  int Question(const QString& caption, const QString& text) override;
  void Beep() override { ++beeps; }

  void Reset();

  QList<Box> errors;
  QList<Box> questions;
  int confirmations = 0;
  int beeps = 0;
  /// Answers for the next questions (IDYES, IDNO, 0); IDNO once they run out.
  std::deque<int> answers;
  bool confirmAnswer = true;
  /// Runs when an error box has been dismissed, with its number from 1: a test may change
  /// the world between two attempts of the program.
  std::function<void(int)> afterError;
};

/// The application's boxes, which main() put in.
RecordingBoxes& Boxes();

/// The error texts shown so far, in order.
QStringList ErrorTexts();

/// main() of a test program: one application object with recording boxes.
int RunTests(int argc, char** argv, QObject& test);

}  // namespace apptest

#define J4_APP_TEST_MAIN(TestClass)             \
  int main(int argc, char** argv) {             \
    TestClass test;                             \
    return apptest::RunTests(argc, argv, test); \
  }
