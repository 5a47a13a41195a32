#include "ui/Application.h"

#include "core/Exception.h"
#include "ui/BusyCursor.h"
#include "ui/Guard.h"
#include "ui/QtMessageBoxes.h"

#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTranslator>
#include <cstdio>

namespace ui {

namespace {

TApplication* theApplication = nullptr;

QString MessageOf(const std::exception& e) {
  if (const auto* ours = dynamic_cast<const core::Exception*>(&e)) return ours->Message();
  return QString::fromLocal8Bit(e.what());
}

const char* ClassNameOf(const std::exception& e) {
  if (const auto* ours = dynamic_cast<const core::Exception*>(&e)) return ours->ClassName();
  return "Exception";
}

}  // namespace

void HandleException(const std::exception& e) noexcept {
  if (theApplication != nullptr) {
    theApplication->HandleException(e);
    return;
  }
  // No application object yet: nowhere to show it but the standard error.
  std::fprintf(stderr, "%s\n", MessageOf(e).toLocal8Bit().constData());
}

void HandleExceptionLater(std::exception_ptr failure) noexcept {
  static bool waiting = false;
  if (waiting || theApplication == nullptr) return;
  waiting = true;
  QMetaObject::invokeMethod(
      theApplication,
      [failure] {
        waiting = false;
        Guard([&] { std::rethrow_exception(failure); });
      },
      Qt::QueuedConnection);
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), boxes_(std::make_unique<QtMessageBoxes>()) {
  theApplication = this;
  title_ = TitleFromFileName(QCoreApplication::applicationFilePath());
  // Qt's own words (the standard buttons, the edits' menus) in the system's language, as in
  // every Qt program; the texts the program and the grid give stay as they are.
  auto* qtWords = new QTranslator(this);
  if (qtWords->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(qtWords);
  else
    delete qtWords;
  // The program ends when its main form closes or the session ends, not when the last
  // window disappears (an error box before the main form exists is such a window).
  setQuitOnLastWindowClosed(false);
  connect(this, &QGuiApplication::commitDataRequest, this, &TApplication::CommitData,
          Qt::DirectConnection);
  connect(this, &QGuiApplication::saveStateRequest, this, &TApplication::SaveState,
          Qt::DirectConnection);
}

TApplication::~TApplication() {
  DestroyForms();
  if (theApplication == this) theApplication = nullptr;
}

TApplication* TApplication::Instance() {
  return theApplication;
}

QString TApplication::TitleFromFileName(const QString& path) {
  QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

QString TApplication::WithFullStop(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void TApplication::HandleException(const std::exception& e) noexcept {
  if (dynamic_cast<const core::EAbort*>(&e) != nullptr) return;
  try {
    // The box waits for the user: it is no part of the work that may have made the program
    // busy, and that work goes on after it.
    const NormalCursor normal;
    boxes_->Error(title_, WithFullStop(MessageOf(e)));
  } catch (...) {
    // The box itself failed; there is no better place left to report it.
    std::fprintf(stderr, "%s\n", MessageOf(e).toLocal8Bit().constData());
  }
}

void TApplication::SetBoxes(std::unique_ptr<MessageBoxes> boxes) {
  if (boxes) boxes_ = std::move(boxes);
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  if (!mainForm_) mainForm_ = form.get();
  forms_.push_back(std::move(form));
}

void TApplication::DestroyForms() {
  // The last made goes first, the main form last.
  while (!forms_.empty()) forms_.pop_back();
}

int TApplication::Run() {
  if (mainForm_) mainForm_->Show();
  if (!terminated_) {
    running_ = true;
    exec();
    running_ = false;
  }
  return 0;
}

bool TApplication::event(QEvent* e) {
  if (e->type() == QEvent::Quit) {
    Terminate();
    return true;
  }
  return QApplication::event(e);
}

void TApplication::Terminate() {
  terminated_ = true;
  if (running_) exit(0);
}

int TApplication::Start(const std::function<void()>& startUp) {
  terminated_ = false;
  if (!CatchAll(startUp, [this](const std::exception& e) { ShowApplicationError(e); })) {
    DestroyForms();
    return 1;
  }
  const int code = Run();
  DestroyForms();
  return code;
}

void TApplication::ShowApplicationError(const std::exception& e) noexcept {
  try {
    const QString text = QStringLiteral("Exception %1 in module %2.\n%3")
                             .arg(QLatin1String(ClassNameOf(e)),
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                  WithFullStop(MessageOf(e)));
    boxes_->Error(QStringLiteral("Application Error"), text);
  } catch (...) {
    std::fprintf(stderr, "%s\n", MessageOf(e).toLocal8Bit().constData());
  }
}

bool TApplication::QueryEndSession() noexcept {
  bool mayEnd = false;
  if (!Guard([&] { mayEnd = !mainForm_ || mainForm_->CloseQuery(); })) mayEnd = false;
  return mayEnd;
}

void TApplication::CommitData(QSessionManager& manager) {
  // The session manager asks once per end-session query; a refusal cancels the shutdown.
  // When the session then ends, the platform sends the quit that ends the loop. Without
  // leave to interact no question can be put, and the session may end.
  if (!manager.allowsInteraction()) return;
  const bool mayEnd = QueryEndSession();
  manager.release();
  if (!mayEnd) manager.cancel();
}

void TApplication::SaveState(QSessionManager& manager) {
  // The program keeps no state between runs.
  manager.setRestartHint(QSessionManager::RestartNever);
}

}  // namespace ui
