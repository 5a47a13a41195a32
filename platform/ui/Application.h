#pragma once

#include "ui/Form.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QSessionManager;

namespace ui {

/// The application object: one per process. It gives the program its title, shows every
/// failure that reaches it in the error box, owns the forms made through it, runs the event
/// loop, and answers the session manager's question whether the session may end with the main
/// form's close query.
class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  /// The one instance, or nullptr when none exists.
  static TApplication* Instance();

  /// The program file's name without its directory, up to its first full stop, every
  /// character after the first in lower case ("/opt/J4PROT.EXE" gives "J4prot").
  QString Title() const { return title_; }
  static QString TitleFromFileName(const QString& path);
  /// The message as the error box shows it: a full stop added when its last character comes
  /// after '.' in character order.
  static QString WithFullStop(const QString& message);

  /// The error box for a failure: one box, captioned with the title; the silent abort
  /// (core::EAbort) shows nothing. Never throws.
  void HandleException(const std::exception& e) noexcept;

  /// The boxes the platform puts up; tests put their own in.
  MessageBoxes& Boxes() { return *boxes_; }
  void SetBoxes(std::unique_ptr<MessageBoxes> boxes);

  /// Creates a form of class T from its window description (a resource such as
  /// ":/forms/TFORM1.json", or a file) and keeps it. The first form made becomes the main
  /// form. A failure while the description is read leaves no form and is raised; failures of
  /// the loaded notifications and of OnCreate are shown and loading goes on.
  template <class T>
  T* CreateForm(const QString& description) {
    auto form = std::make_unique<T>();
    form->Load(description);
    T* created = form.get();
    Adopt(std::move(form));
    return created;
  }
  TForm* MainForm() const { return mainForm_; }

  /// Shows the main form and runs the event loop until the application is terminated: the
  /// main form's allowed close, or the end of the session. Returns 0.
  int Run();
  /// Ends the event loop (at once when it runs, else before it starts).
  void Terminate();
  bool Terminated() const { return terminated_; }

  /// The program block: runs `startUp` (which creates the forms), then the event loop, then
  /// destroys the forms. A failure that escapes `startUp` is reported in the box captioned
  /// "Application Error" and gives 1; every other end gives 0.
  int Start(const std::function<void()>& startUp);
  /// The "Application Error" box for a failure that escaped the start-up.
  void ShowApplicationError(const std::exception& e) noexcept;

  /// The end-session query: the main form's close query (no form: yes). A failure in it is
  /// shown and counts as a refusal.
  bool QueryEndSession() noexcept;

 protected:
  /// The platform's quit (the session's end) ends the loop at once, as the terminate flag
  /// does: the windows are not asked again whether they may close.
  bool event(QEvent* e) override;

 private:
  void Adopt(std::unique_ptr<TForm> form);
  void DestroyForms();
  void CommitData(QSessionManager& manager);
  void SaveState(QSessionManager& manager);

  QString title_;
  std::unique_ptr<MessageBoxes> boxes_;
  std::vector<std::unique_ptr<TForm>> forms_;
  QPointer<TForm> mainForm_;
  bool terminated_ = false;
  bool running_ = false;
};

/// The application object (like the platform's global Application).
inline TApplication* Application() {
  return TApplication::Instance();
}

}  // namespace ui
