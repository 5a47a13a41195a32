#pragma once

#include <QJsonObject>
#include <QString>
#include <cmath>
#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace ui {

class TForm;

/// What the parts of the window-description loader share while one description is read.
struct LoaderContext {
  explicit LoaderContext(TForm& f) : form(f) {}

  TForm& form;
  /// Screen density over the description's PixelsPerInch: positions, sizes and fonts are
  /// multiplied by it (the window's outer size and constraints are not).
  double scale = 1.0;
  int pixelsPerInch = 96;

  int Scaled(int v) const { return static_cast<int>(std::lround(v * scale)); }

  /// A property that names another component: resolved once every component exists.
  struct Reference {
    QString where;
    QString target;
    std::function<void(QObject*)> assign;
  };
  std::vector<Reference> references;
  void Refer(const QString& where, const QString& target, std::function<void(QObject*)> assign) {
    references.push_back({where, target, std::move(assign)});
  }
};

/// Sets the properties of a control (TPanel, TBevel, TLabel, TLabeledEdit, TBitBtn,
/// TRichEdit, TDBGrid); raises EReadError for a property the class does not have.
void ApplyControlProperties(LoaderContext& ctx, QWidget* control, const QJsonObject& props);
/// Sets the window's own properties.
void ApplyFormProperties(LoaderContext& ctx, TForm& form, const QJsonObject& props);
/// Sets the properties of a data component (TADOConnection, TADOQuery, TDataSource, the
/// fields).
void ApplyDataProperties(LoaderContext& ctx, QObject* component, const QJsonObject& props);

}  // namespace ui
