#include "ui/Form.h"

#include "ui/Application.h"
#include "ui/BitBtn.h"
#include "ui/Control.h"
#include "ui/FormLoader.h"
#include "ui/Guard.h"
#include "ui/ReadError.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>
#include <algorithm>

namespace ui {

namespace {

bool IsDialogKey(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape;
}

// A container's focusable controls by tab order, each container's own in its place.
void CollectTabOrder(QWidget* parent, QList<QWidget*>& out) {
  std::vector<TControl*> children;
  for (QObject* o : parent->children())
    if (TControl* c = TControl::Of(o); c != nullptr && c->TabOrder() >= 0) children.push_back(c);
  std::stable_sort(children.begin(), children.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TControl* c : children) {
    if (dynamic_cast<TContainer*>(c->Widget()) != nullptr)
      CollectTabOrder(c->Widget(), out);
    else
      out.push_back(c->Widget());
  }
}

}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

TForm::~TForm() {
  // Owned components go in reverse order of creation, the controls first, so that none
  // outlives what it refers to.
  for (bool visual : {true, false}) {
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
      QObject* c = it->data();
      if (c == nullptr || c->isWidgetType() != visual) continue;
      delete c;
    }
  }
}

void TForm::SetCaption(const QString& caption) {
  setWindowTitle(caption);
  setAccessibleName(caption);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  move(left, top);
  SetClientSize(width - kDesignFrameWidth, height - kDesignFrameHeight);
}

void TForm::SetClientSize(int width, int height) {
  resize(std::max(0, width), std::max(0, height));
  Realign();
}

void TForm::Load(const QString& description) {
  FormLoader(*this).Load(description);
}

void TForm::AddComponent(QObject* component) {
  components_.append(component);
}

QObject* TForm::FindComponent(const QString& name) const {
  for (const QPointer<QObject>& c : components_)
    if (c && c->objectName().compare(name, Qt::CaseInsensitive) == 0) return c.data();
  return nullptr;
}

void TForm::MissingComponent(const QString& name) const {
  throw EReadError(QStringLiteral("%1: component '%2' not found").arg(objectName(), name));
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::Show() {
  show();
  activateWindow();
  if (focusWidget() == nullptr)
    for (QWidget* w : TabOrderControls())
      if (w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus) {
        w->setFocus(Qt::ActiveWindowFocusReason);
        break;
      }
}

void TForm::Loaded() {
  loading_ = false;
  Realign();
  const QList<QWidget*> order = TabOrderControls();
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  for (QWidget* w : order) w->installEventFilter(this);
  UpdateMinimumSize();
  if (!order.isEmpty()) order.front()->setFocus(Qt::OtherFocusReason);
}

QList<QWidget*> TForm::TabOrderControls() const {
  QList<QWidget*> out;
  CollectTabOrder(const_cast<TForm*>(this), out);
  return out;
}

void TForm::UpdateMinimumSize() {
  setMinimumSize(MinimumClientSize());
}

TBitBtn* TForm::FindButton(bool wantDefault) const {
  for (TBitBtn* b : findChildren<TBitBtn*>())
    if (wantDefault ? b->Default() : b->Cancel()) return b;
  return nullptr;
}

bool TForm::DialogKey(const QKeyEvent& key, QWidget* focused) {
  if (!IsDialogKey(key)) return false;
  if (key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
  TBitBtn* button = nullptr;
  if (key.key() == Qt::Key_Escape) {
    button = FindButton(false);
  } else {
    button = qobject_cast<TBitBtn*>(focused);
    if (button == nullptr) button = FindButton(true);
  }
  // A disabled button lets the key go on to the focused control.
  if (button == nullptr || !button->isEnabled() || !button->isVisibleTo(this)) return false;
  button->Click();
  return true;
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == windowHandle()) {
    // The platform's close request (the close button, Alt+F4) is taken here, before the
    // window's own close handling: that marks the window as closing for as long as the close
    // query runs, and while the question waits a second request would find it closing, count
    // as done and destroy the native window. Taken here, each request asks anew.
    event->ignore();
    RequestClose();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsDialogKey(*key)) {
      TControl* control = TControl::Of(watched);
      if (control != nullptr && control->WantsKey(*key)) return false;
      bool pressed = false;
      // A failing handler has had the key all the same.
      if (!Guard([&] { pressed = DialogKey(*key, qobject_cast<QWidget*>(watched)); })) return true;
      return pressed;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
  bool pressed = false;
  if (!Guard([&] { pressed = DialogKey(*event, focusWidget()); }) || pressed) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
  event->ignore();
  RequestClose();
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QWindow* window = windowHandle()) window->installEventFilter(this);
}

void TForm::RequestClose() {
  // The window is never hidden here: an allowed close of the main window ends the loop, and
  // the window stays on the screen until then.
  Guard([&] {
    if (!CloseQuery()) return;
    TApplication* app = Application();
    if (app != nullptr && app->MainForm() == this)
      app->Terminate();
    else
      hide();
  });
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Realign();
}

}  // namespace ui
