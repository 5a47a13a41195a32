#pragma once

#include "ui/LoaderContext.h"

#include <QJsonObject>

class QObject;

namespace ui {

/// Sets the properties of a data component (TADOConnection, TADOQuery, TDataSource, the
/// fields); raises EReadError for a property the class does not have.
void ApplyDataProperties(LoaderContext& ctx, QObject* component, const QJsonObject& props);

}  // namespace ui
