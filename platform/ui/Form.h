#pragma once

#include "ui/Container.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;

namespace ui {

class TBitBtn;
class TControl;

/// A window made from a window description. A program's window class derives from it,
/// declares its handlers as Q_INVOKABLE methods (the description binds events to them by
/// name) and reaches its components by name (FindComponent, Component<T>, or a Q_PROPERTY
/// of the component's name, which loading sets).
class TForm : public QWidget, public TContainer {
  Q_OBJECT
 public:
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

  /// The frame of a sizeable window with a caption on the system the descriptions were made
  /// on: the outer size less these is the client area.
  static constexpr int kDesignFrameWidth = 8;
  static constexpr int kDesignFrameHeight = 34;

  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& caption);
  /// Screen position and outer size, frame included, as the description gives them; the
  /// client area is the outer size less the frame of the system the description was made on.
  void SetBounds(int left, int top, int width, int height);
  void SetClientSize(int width, int height);
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  /// Reads a window description (a resource path such as ":/forms/TFORM1.json", or a file)
  /// into this form: creates its components, binds its events, gives the loaded notifications
  /// and runs OnCreate. Raises when the description cannot be read; later failures are shown.
  void Load(const QString& description);

  /// The components in description order (the window itself not included).
  const QList<QPointer<QObject>>& Components() const { return components_; }
  /// The component of that name (compared without regard to letter case), or nullptr.
  QObject* FindComponent(const QString& name) const;
  /// The component of that name and class; raises EReadError when there is none.
  template <class T>
  T* Component(const QString& name) const {
    T* c = qobject_cast<T*>(FindComponent(name));
    if (c == nullptr) MissingComponent(name);
    return c;
  }

  /// OnCreate: once, after the loaded notifications.
  std::function<void(QObject* Sender)> OnCreate;
  /// OnCloseQuery: CanClose holds true on entry; false refuses the close.
  std::function<void(QObject* Sender, bool& CanClose)> OnCloseQuery;

  /// Runs OnCloseQuery and gives its answer; raises what the handler raises.
  bool CloseQuery();
  /// Shows the window at its place, the focus on the first control of the tab order.
  void Show();

  /// The window's part of the loaded notifications (it comes first): arranges the controls,
  /// sets the tab order and the minimum size.
  virtual void Loaded();
  bool Loading() const { return loading_; }
  /// Registers a component made by the loader, in description order.
  void AddComponent(QObject* component);
  /// Runs OnCreate; raises what the handler raises.
  void DoCreate();

  /// Offers Enter or Esc to the buttons: Enter to the focused button, else the default one;
  /// Esc to the cancel button. A button is pressed only when it is enabled and no Shift, Ctrl
  /// or Alt is held. True when a button was pressed.
  bool DialogKey(const QKeyEvent& key, QWidget* focused);
  /// The controls of the tab order, in that order.
  QList<QWidget*> TabOrderControls() const;
  /// The window's least client size, from the constraints of its aligned controls.
  QSize MinimumClientSize() { return TContainer::MinimumClientSize(); }

  QWidget* ContainerWidget() override { return this; }
  QRect AlignRect() override { return rect(); }
  bool Arranging() const override { return !loading_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[noreturn]] void MissingComponent(const QString& name) const;
  TBitBtn* FindButton(bool wantDefault) const;
  void UpdateMinimumSize();
  /// A request to close the window: the close query, then the end of the program for the
  /// main window, hiding for another.
  void RequestClose();

  QList<QPointer<QObject>> components_;
  int modalResult_ = 0;
  bool loading_ = true;
};

}  // namespace ui
