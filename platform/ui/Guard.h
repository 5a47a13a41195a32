#pragma once

#include <exception>
#include <utility>

namespace ui {

/// Hands a failure to the application object, which shows its error box. Never throws.
void HandleException(const std::exception& e) noexcept;
/// The same for a failure that is no std::exception.
void HandleUnknownException() noexcept;
/// Shows the failure once the event in hand is done: for failures inside painting, where a
/// box cannot come up. Failures reported while one is waiting are dropped (a failing cell
/// fails for every cell).
void HandleExceptionLater(std::exception_ptr failure) noexcept;

/// Runs `f` at a point where Qt calls into our code (a slot, an event override, a delegate, a
/// model callback): a failure stops `f` and goes to the application object instead of
/// unwinding through Qt. Returns true when `f` ran to its end.
template <class F>
bool Guard(F&& f) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleUnknownException();
  }
  return false;
}

/// Guard for calls made while Qt paints (a model's data()): the failure is shown afterwards.
template <class F>
bool GuardPainting(F&& f) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    HandleExceptionLater(std::current_exception());
  }
  return false;
}

}  // namespace ui
