/*
 * Turns the JSON values of a window description into the types that properties take, throwing an
 * EReadError at the first one that does not fit. The basic readers check the JSON type and convert
 * nothing: the string "5" is no number. The readers of lists, fonts, colours and anchors build on
 * them and extend or pass on the place named in the message.
 */
#include "ui/JsonValues.h"

#include "ui/Fonts.h"
#include "ui/ReadError.h"

#include <QApplication>
#include <QPalette>
#include <cmath>

namespace ui::json {

void Invalid(const QString& where, const QString& why) {
  // Both texts go into one arg call, so a "%2" inside a property name is not taken for a
  // placeholder.
  throw EReadError(QStringLiteral("Error reading %1: %2")
                       .arg(where, why.isEmpty() ? QStringLiteral("Invalid property value") : why));
}

void NoSuchProperty(const QString& where, const QString& key) {
  Invalid(where, QStringLiteral("Property %1 does not exist").arg(key));
}

int Int(const QJsonValue& v, const QString& where) {
  // NaN stands in for a value that is no number. A whole number written as 12.0 passes, 12.5 is
  // refused.
  const double d = v.toDouble(std::nan(""));
  if (!v.isDouble() || d != std::floor(d)) Invalid(where);
  return static_cast<int>(d);
}

bool Bool(const QJsonValue& v, const QString& where) {
  if (!v.isBool()) Invalid(where);
  return v.toBool();
}

QString String(const QJsonValue& v, const QString& where) {
  if (!v.isString()) Invalid(where);
  return v.toString();
}

QStringList Lines(const QJsonValue& v, const QString& where) {
  QStringList out;
  // A bad element is reported at the place of the whole array, without its index.
  for (const QJsonValue& line : Array(v, where)) out.append(String(line, where));
  return out;
}

QJsonObject Object(const QJsonValue& v, const QString& where) {
  if (!v.isObject()) Invalid(where);
  return v.toObject();
}

QJsonArray Array(const QJsonValue& v, const QString& where) {
  if (!v.isArray()) Invalid(where);
  return v.toArray();
}

QStringList Names(const QJsonValue& v, const QString& where) {
  return Lines(v, where);
}

QFont Font(const QJsonValue& v, double scale, int pixelsPerInch, const QString& where) {
  const QJsonObject o = Object(v, where);
  QString name;
  int height = 0;
  bool bold = false, italic = false, underline = false, strikeOut = false;
  // QJsonObject iterates in key order, so when both are given "Size" comes after "Height" and
  // wins.
  for (auto it = o.begin(); it != o.end(); ++it) {
    const QString key = it.key();
    const QString at = where + QLatin1Char('.') + key;
    if (key == QLatin1String("Name")) {
      name = String(*it, at);
    } else if (key == QLatin1String("Height")) {
      height = Int(*it, at);
    } else if (key == QLatin1String("Size")) {
      // Points become a negative pixel height, meaning character height: size 10 at 96 pixels per
      // inch is 13.33, stored as -13. With a scale of 1.5 that becomes -19.5 below, which lround
      // takes away from zero to -20.
      height = -static_cast<int>(std::lround(Int(*it, at) * pixelsPerInch / 72.0));
    } else if (key == QLatin1String("Style")) {
      for (const QString& s : Names(*it, at)) {
        if (s == QLatin1String("fsBold"))
          bold = true;
        else if (s == QLatin1String("fsItalic"))
          italic = true;
        else if (s == QLatin1String("fsUnderline"))
          underline = true;
        else if (s == QLatin1String("fsStrikeOut"))
          strikeOut = true;
        else
          Invalid(at, QStringLiteral("'%1' is not a font style").arg(s));
      }
    } else if (key == QLatin1String("Charset") || key == QLatin1String("Color")) {
      // Texts are Unicode throughout and the colour is the system's window text.
      String(*it, at);
    } else {
      Invalid(at, QStringLiteral("Property %1 does not exist").arg(key));
    }
  }
  const int scaled = static_cast<int>(std::lround(height * scale));
  return PlatformFont(name, scaled, bold, italic, underline, strikeOut);
}

QColor Color(const QJsonValue& v, const QString& where) {
  const QString s = String(v, where);
  // System colours are resolved now; the returned colour does not follow a later palette change.
  const QPalette p = QApplication::palette();
  if (s == QLatin1String("clBtnFace")) return p.color(QPalette::Window);
  if (s == QLatin1String("clWindow")) return p.color(QPalette::Base);
  if (s == QLatin1String("clWindowText")) return p.color(QPalette::WindowText);
  if (s == QLatin1String("clBtnText")) return p.color(QPalette::ButtonText);
  if (s == QLatin1String("clHighlight")) return p.color(QPalette::Highlight);
  if (s == QLatin1String("clWhite")) return Qt::white;
  if (s == QLatin1String("clBlack")) return Qt::black;
  const QColor c(s);
  // QColor also understands names such as "red"; asking for the '#' keeps those out.
  if (s.startsWith(QLatin1Char('#')) && c.isValid()) return c;
  Invalid(where, QStringLiteral("'%1' is not a colour").arg(s));
}

TAnchors Anchors(const QJsonValue& v, const QString& where) {
  // An empty list gives 0, no anchors at all, and a repeated name changes nothing.
  TAnchors a = 0;
  for (const QString& s : Names(v, where)) {
    if (s == QLatin1String("akLeft"))
      a |= akLeft;
    else if (s == QLatin1String("akTop"))
      a |= akTop;
    else if (s == QLatin1String("akRight"))
      a |= akRight;
    else if (s == QLatin1String("akBottom"))
      a |= akBottom;
    else
      Invalid(where, QStringLiteral("'%1' is not an anchor").arg(s));
  }
  return a;
}

}  // namespace ui::json
