#pragma once

#include <QString>
#include <QStringList>

namespace ui {

/// Cuts a text into lines as a multi-line control takes its whole text: a line ends at a
/// line feed, at a carriage return, or at a carriage return and a line feed together; so a
/// line feed followed by a carriage return makes two breaks. A break at the very end adds no
/// empty line, and an empty text has no lines.
QStringList SplitLines(const QString& text);

/// The text with each line break, by the same rule, as one blank, so that the words on either
/// side of it stay apart on one line; a break at the end leaves its blank too.
QString BreaksAsBlanks(QString text);

}  // namespace ui
