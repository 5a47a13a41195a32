#include "ui/QtMessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// A question that only its two buttons answer: QMessageBox would take Esc and the close
// button for No.
class QuestionBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) {
      e->accept();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (clickedButton() == nullptr) {
      e->ignore();
      return;
    }
    QMessageBox::closeEvent(e);
  }
};

}  // namespace

void QtMessageBoxes::Error(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

bool QtMessageBoxes::ConfirmDelete() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                  QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel);
  // The grid's own words, the same in every language, where Qt's would be translated.
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  box.setWindowModality(Qt::ApplicationModal);
  return box.exec() == QMessageBox::Ok;
}

int QtMessageBoxes::Question(const QString& caption, const QString& text) {
  QuestionBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  box.setWindowModality(Qt::NonModal);
  // exec() would make the box modal; a loop of our own keeps every window usable.
  QEventLoop loop;
  QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
  box.show();
  loop.exec();
  QAbstractButton* answer = box.clickedButton();
  if (answer == box.button(QMessageBox::Yes)) return IDYES;
  if (answer == box.button(QMessageBox::No)) return IDNO;
  return 0;
}

void QtMessageBoxes::Beep() {
  QApplication::beep();
}

}  // namespace ui
