#pragma once

#include "ui/MessageBoxes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <deque>

namespace support {

/// Message boxes that record what they were asked and answer as the test says.
class TestBoxes : public ui::MessageBoxes {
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
  /// Answers for the next questions (IDYES, IDNO); IDNO once they run out.
  std::deque<int> questionAnswers;
  /// The answer to the delete confirmation.
  bool confirmAnswer = true;
};

/// The application's boxes, which main() replaced by TestBoxes.
TestBoxes& Boxes();

/// main() of a Qt Test program that needs the application object.
int RunTests(int argc, char** argv, QObject& test);

}  // namespace support

#define J4_UI_TEST_MAIN(TestClass)              \
  int main(int argc, char** argv) {             \
    TestClass test;                             \
    return support::RunTests(argc, argv, test); \
  }
