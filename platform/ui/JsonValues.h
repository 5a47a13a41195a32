#pragma once

#include "ui/Control.h"

#include <QColor>
#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace ui::json {

/// The values of a window description, each read with the place it stands at ("Form1.Width")
/// for the message of the EReadError raised when it is not what the property takes.
[[noreturn]] void Invalid(const QString& where, const QString& why = QString());
/// Raises the EReadError for a property `key` that the component at `where` does not have.
[[noreturn]] void NoSuchProperty(const QString& where, const QString& key);

int Int(const QJsonValue& v, const QString& where);
bool Bool(const QJsonValue& v, const QString& where);
QString String(const QJsonValue& v, const QString& where);
/// An array of strings (a statement's lines, a pick list).
QStringList Lines(const QJsonValue& v, const QString& where);
QJsonObject Object(const QJsonValue& v, const QString& where);
QJsonArray Array(const QJsonValue& v, const QString& where);
/// A set of names, such as ["akLeft", "akTop"].
QStringList Names(const QJsonValue& v, const QString& where);

/// One of the names of an enumeration ("alTop", "bkYes").
template <class E>
E Enum(const QJsonValue& v, std::initializer_list<std::pair<const char*, E>> names,
       const QString& where) {
  const QString s = String(v, where);
  for (const auto& [name, value] : names)
    if (s == QLatin1String(name)) return value;
  Invalid(where, QStringLiteral("'%1' is not a value of this property").arg(s));
}

/// A font: {"Name", "Height" (pixels; negative: character height) or "Size" (points),
/// "Style": ["fsBold", ...], "Charset", "Color"}; heights are multiplied by `scale`.
QFont Font(const QJsonValue& v, double scale, int pixelsPerInch, const QString& where);
/// A colour by its system name (clBtnFace, clWindow, clWindowText ...) or "#rrggbb".
QColor Color(const QJsonValue& v, const QString& where);
TAnchors Anchors(const QJsonValue& v, const QString& where);

}  // namespace ui::json
