/*
 * Records the boxes the program asks for and answers them with what a test has set, so that no one
 * has to press a button. RunTests installs the recorder in the application before the tests run,
 * and Boxes reaches it through the application again.
 */
#include "support/TestBoxes.h"

#include "ui/Application.h"

#include <QGuiApplication>
#include <QTest>
#include <memory>

namespace support {

void TestBoxes::Error(const QString& caption, const QString& text) {
  errors.append({caption, text, QGuiApplication::overrideCursor() != nullptr});
  if (afterError) afterError(static_cast<int>(errors.size()));
}

bool TestBoxes::ConfirmDelete() {
  ++confirmations;
  return confirmAnswer;
}

int TestBoxes::Question(const QString& caption, const QString& text) {
  questions.append({caption, text});
  // Called before the answers are looked at, so the function may still add the answer to this very
  // question.
  if (whileAsking) whileAsking(static_cast<int>(questions.size()));
  if (questionAnswers.empty()) return ui::IDNO;
  const int answer = questionAnswers.front();
  questionAnswers.pop_front();
  return answer;
}

void TestBoxes::Reset() {
  errors.clear();
  questions.clear();
  confirmations = 0;
  beeps = 0;
  questionAnswers.clear();
  confirmAnswer = true;
  afterError = nullptr;
  whileAsking = nullptr;
}

TestBoxes& Boxes() {
  // The cast to a reference throws std::bad_cast if the application holds boxes of another class.
  return dynamic_cast<TestBoxes&>(ui::Application()->Boxes());
}

QStringList ErrorTexts() {
  QStringList texts;
  for (const TestBoxes::Box& box : Boxes().errors) texts << box.text;
  return texts;
}

int RunTests(int argc, char** argv, QObject& test) {
  ui::TApplication app(argc, argv);
  app.SetBoxes(std::make_unique<TestBoxes>());
  return QTest::qExec(&test, argc, argv);
}

}  // namespace support
