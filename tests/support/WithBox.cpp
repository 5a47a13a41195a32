#include "support/WithBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace support {

// The timer is the application's child, so that it goes with it even when no box ever comes up;
// once it has found its box it goes at once (a timer owned by its own slot would never go).
void WithBox(const std::function<void(QMessageBox*)>& answer) {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box != nullptr && box->isVisible()) {
        poll->stop();
        poll->deleteLater();
        answer(box);
        return;
      }
    }
  });
  poll->start();
}

}  // namespace support
