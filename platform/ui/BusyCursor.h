#pragma once

#include <QCursor>
#include <QList>

namespace ui {

/// The wait cursor over every window of the program while it lives. For work that holds the
/// window's thread (connecting, opening a data set, a re-query), so that a window that cannot
/// answer meanwhile looks busy, not hung. Nests; the error box lifts it while it shows
/// (NormalCursor).
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

/// Lifts every cursor that stands over the program's windows while it lives, and puts them
/// back after: a box that waits for the user shows the normal cursor, also when it comes in
/// the middle of busy work that goes on once the box is dismissed.
class NormalCursor {
 public:
  NormalCursor();
  ~NormalCursor();
  NormalCursor(const NormalCursor&) = delete;
  NormalCursor& operator=(const NormalCursor&) = delete;

 private:
  /// The lifted cursors, the topmost first.
  QList<QCursor> lifted_;
};

}  // namespace ui
