#pragma once

#include <QFont>
#include <QString>

namespace ui {

/// A font as a window description gives it: a face name and a height in pixels (negative:
/// the character height; positive: the cell height, leading included). A face that does not
/// exist ("MS Sans Serif" off Windows) falls back to the system's sans face.
QFont PlatformFont(const QString& name, int height, bool bold = false, bool italic = false,
                   bool underline = false, bool strikeOut = false);

}  // namespace ui
