#pragma once

#include <functional>

class QMessageBox;

namespace support {

/// Runs `answer` on the first visible top-level message box that comes up from now on, once
/// the event loop runs (as it does while a box is open).
void WithBox(const std::function<void(QMessageBox*)>& answer);

}  // namespace support
