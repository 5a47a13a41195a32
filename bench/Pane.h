#pragma once

namespace bench {

/// The milliseconds from giving the detail pane (the window's text pane, at the size the
/// window gives it) a text of about 1 MB until it has painted it, for a text on one line and
/// for one of short lines; the worse of the two is the pane's figure.
struct PaneTimes {
  double oneLine = -1;
  double shortLines = -1;
};
PaneTimes TimePane();

}  // namespace bench
