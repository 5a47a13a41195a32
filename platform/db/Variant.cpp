/*
 * Turns a value into text and names its type by the index of the alternative held, so the case
 * numbers must follow the order of types in `v_`; NULL, at index 0, takes the default branch.
 */
#include "db/Variant.h"

#include "db/Errors.h"

namespace db {

QString Variant::ToString() const {
  switch (v_.index()) {
    case 1:
      return QString::number(Int());
    // For example, 0.1 + 0.2 gives "0.3".
    case 2:
      // Fifteen significant digits, as the platform's float-to-text conversion gives.
      return QString::number(Float(), 'g', 15);
    case 3:
      return Date().ToIsoText();
    case 4:
      return String();
    default:
      throw EVariantTypeCastError(
          QStringLiteral("Could not convert variant of type (%1) into type (String)")
              .arg(QLatin1String(TypeName())));
  }
}

const char* Variant::TypeName() const {
  switch (v_.index()) {
    case 1:
      return "Int64";
    case 2:
      return "Double";
    case 3:
      return "Date";
    case 4:
      return "String";
    default:
      return "Null";
  }
}

}  // namespace db
