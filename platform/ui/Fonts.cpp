/*
 * Builds a QFont from a face name, a signed height and style flags, using the system's general
 * font when the face is empty or not installed.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace ui {

QFont PlatformFont(const QString& name, int height, bool bold, bool italic, bool underline,
                   bool strikeOut) {
  QFont font;
  if (!name.isEmpty() && QFontDatabase::hasFamily(name)) {
    font.setFamilies(QStringList{name});
  } else {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
  }
  // Height -11 gives 11 pixels; 16 gives 12.8, rounded to 13; 0 keeps the default size.
  if (height < 0)
    font.setPixelSize(-height);
  else if (height > 0)
    // The cell height holds the internal leading, about a fifth of it.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * 0.8))));
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeOut);
  return font;
}

}  // namespace ui
