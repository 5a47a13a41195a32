#pragma once

#include "ui/LoaderContext.h"

#include <QJsonObject>

class QWidget;

namespace ui {

class TForm;

/// Sets the properties of a control (TPanel, TBevel, TLabel, TLabeledEdit, TBitBtn,
/// TRichEdit, TDBGrid); raises EReadError for a property the class does not have.
void ApplyControlProperties(LoaderContext& ctx, QWidget* control, const QJsonObject& props);
/// Sets the window's own properties.
void ApplyFormProperties(LoaderContext& ctx, TForm& form, const QJsonObject& props);

}  // namespace ui
