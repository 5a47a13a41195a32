#pragma once

#include "db/DateTime.h"

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

namespace db {

/// A field or parameter value: NULL, an integer, a float, a date-time or a text.
/// NULL is kept apart from an empty text everywhere.
class Variant {
 public:
  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(int v) : v_(int64_t{v}) {}
  Variant(int64_t v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(DateTime v) : v_(v) {}
  Variant(QString v) : v_(std::move(v)) {}
  Variant(const char* utf8) : v_(QString::fromUtf8(utf8)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsInt() const { return std::holds_alternative<int64_t>(v_); }
  bool IsFloat() const { return std::holds_alternative<double>(v_); }
  bool IsDateTime() const { return std::holds_alternative<DateTime>(v_); }
  bool IsString() const { return std::holds_alternative<QString>(v_); }

  int64_t Int() const { return std::get<int64_t>(v_); }
  double Float() const { return std::get<double>(v_); }
  DateTime Date() const { return std::get<DateTime>(v_); }
  const QString& String() const { return std::get<QString>(v_); }

  /// The value as text; NULL cannot be turned into text and raises EVariantTypeCastError
  /// "Could not convert variant of type (Null) into type (String)".
  QString ToString() const;
  /// The variant type's name as the conversion message names it: "Null", "Int64", "Double",
  /// "Date", "String".
  const char* TypeName() const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  std::variant<std::monostate, int64_t, double, DateTime, QString> v_;
};

using Params = std::vector<Variant>;

}  // namespace db
