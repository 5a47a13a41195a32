#pragma once

#include "ui/Control.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace ui {

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

/// A multi-line text pane: lines wrapped at its width, a scroll bar shown only while the text
/// does not fit. Its text is held as lines (Lines), and setting the whole text replaces them
/// in one update, cut into lines by SplitLines. While lines wrap, a very long line is held in
/// the document as several blocks (see RichEdit.cpp); a copied selection joins them again.
class TRichEdit : public QPlainTextEdit, public TControl {
  Q_OBJECT
 public:
  explicit TRichEdit(QWidget* parent = nullptr);

  const QStringList& Lines() const { return lines_; }
  void SetLines(const QStringList& lines);
  /// The raw text, cut into lines at its breaks.
  void SetText(const QString& text);
  /// The lines, each followed by a carriage return and a line feed.
  QString Text() const;
  void Clear() { SetLines({}); }

  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle style);
  bool WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
  void SetWordWrap(bool value);
  void SetColor(const QColor& color) override;

  /// A multi-line box takes Enter itself; Esc goes on to the window.
  bool WantsKey(const QKeyEvent& key) const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  QStringList lines_;
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
};

}  // namespace ui
