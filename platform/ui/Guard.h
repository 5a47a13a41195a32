#pragma once

#include "core/Exception.h"

#include <exception>
#include <utility>

namespace ui {

/// Hands a failure to the application object, which shows its error box. Never throws.
void HandleException(const std::exception& e) noexcept;
/// Shows the failure once the event in hand is done: for failures inside painting, where a
/// box cannot come up. Failures reported while one is waiting are dropped (a failing cell
/// fails for every cell).
void HandleExceptionLater(std::exception_ptr failure) noexcept;

/// Runs `f`; a failure stops it and goes to `report` (one that is no std::exception as
/// "Unknown failure"). Returns true when `f` ran to its end. `report` must not throw.
template <class F, class Report>
bool CatchAll(F&& f, Report&& report) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const std::exception& e) {
    report(e);
  } catch (...) {
    report(core::Exception(QStringLiteral("Unknown failure")));
  }
  return false;
}

/// Runs `f` at a point where Qt calls into our code (a slot, an event override, a delegate, a
/// model callback): a failure stops `f` and goes to the application object instead of
/// unwinding through Qt. Returns true when `f` ran to its end.
template <class F>
bool Guard(F&& f) noexcept {
  return CatchAll(std::forward<F>(f), [](const std::exception& e) { HandleException(e); });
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
