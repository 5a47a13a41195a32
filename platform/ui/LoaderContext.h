#pragma once

#include <QString>
#include <cmath>
#include <functional>
#include <vector>

class QObject;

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

}  // namespace ui
