#pragma once

#include <QIcon>
#include <QImage>

namespace ui {

inline constexpr int kGlyphSize = 18;

/// The bitmap buttons' glyphs, drawn here rather than shipped as images.
enum class Glyph { CheckMark, NoEntry };

/// The glyph at 18 × 18 logical pixels; `enabled` false gives the greyed image.
QImage GlyphImage(Glyph glyph, bool enabled, qreal devicePixelRatio = 1.0);
/// Both images as one icon (normal and disabled modes).
QIcon GlyphIcon(Glyph glyph);

}  // namespace ui
