#pragma once

namespace bench {

/// The milliseconds from giving the detail pane (the window's text pane, at the size the
/// window gives it) a log text until it has painted it, the best of `repeat` runs: about 1 MB
/// on one line of words, on one line without a blank (hexadecimal digits, which give the line
/// breaker no break opportunity), and as short lines; the worst of the three is the pane's
/// figure. The same two one-line texts at about 4 MB are for the record.
struct PaneTimes {
  double oneLine = -1;
  double noBlanks = -1;
  double shortLines = -1;
  double oneLine4mb = -1;
  double noBlanks4mb = -1;
};
PaneTimes TimePane(int repeat);

}  // namespace bench
