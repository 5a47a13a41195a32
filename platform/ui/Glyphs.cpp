#include "ui/Glyphs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {

namespace {

void DrawCheckMark(QPainter& p, const QColor& colour) {
  QPainterPath path;
  path.moveTo(3.5, 9.5);
  path.lineTo(7.5, 13.5);
  path.lineTo(15, 4.5);
  p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
}

void DrawNoEntry(QPainter& p, const QColor& colour) {
  p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
  // The bar from the upper left to the lower right, inside the circle.
  p.drawLine(QPointF(4.9, 4.9), QPointF(13.1, 13.1));
}

}  // namespace

QImage GlyphImage(Glyph glyph, bool enabled, qreal devicePixelRatio) {
  const int side = qRound(kGlyphSize * devicePixelRatio);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  auto draw = [&](const QColor& colour) {
    if (glyph == Glyph::CheckMark)
      DrawCheckMark(p, colour);
    else
      DrawNoEntry(p, colour);
  };
  if (enabled) {
    draw(glyph == Glyph::CheckMark ? QColor(0, 128, 0) : QColor(200, 0, 0));
  } else {
    // The greyed image: a light copy one pixel down and right under a grey one, as engraved.
    p.translate(1, 1);
    draw(QColor(255, 255, 255));
    p.translate(-1, -1);
    draw(QColor(128, 128, 128));
  }
  return image;
}

QIcon GlyphIcon(Glyph glyph) {
  const qreal dpr = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(GlyphImage(glyph, true, dpr)), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(GlyphImage(glyph, false, dpr)), QIcon::Disabled);
  return icon;
}

}  // namespace ui
