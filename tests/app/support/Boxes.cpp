/*
 * Records the program's message boxes and answers them from a queue, so tests run without anyone
 * to click. RunTests installs the recorder before any test starts, and Boxes() fetches it back
 * from the application object.
 */
#include "support/Boxes.h"

#include "ui/Application.h"

#include <QStringList>
#include <QTest>
#include <memory>

namespace apptest {

void RecordingBoxes::Error(const QString& caption, const QString& text) {
  errors.append({caption, text});
  // The size after appending is the box's number, so the first is 1.
  if (afterError) afterError(static_cast<int>(errors.size()));
}

bool RecordingBoxes::ConfirmDelete() {
  ++confirmations;
  return confirmAnswer;
}

int RecordingBoxes::Question(const QString& caption, const QString& text) {
  questions.append({caption, text});
  if (answers.empty()) return ui::IDNO;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

void RecordingBoxes::Reset() {
  errors.clear();
  questions.clear();
  confirmations = 0;
  beeps = 0;
  answers.clear();
  confirmAnswer = true;
  afterError = nullptr;
}

RecordingBoxes& Boxes() {
  // Throws std::bad_cast if other boxes are installed.
  return dynamic_cast<RecordingBoxes&>(ui::Application()->Boxes());
}

QStringList ErrorTexts() {
  QStringList texts;
  for (const RecordingBoxes::Box& box : Boxes().errors) texts << box.text;
  return texts;
}

int RunTests(int argc, char** argv, QObject& test) {
  ui::TApplication app(argc, argv);
  app.SetBoxes(std::make_unique<RecordingBoxes>());
  return QTest::qExec(&test, argc, argv);
}

}  // namespace apptest
