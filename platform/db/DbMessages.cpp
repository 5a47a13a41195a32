/*
 * Puts a component's name before a message; a null or unnamed component leaves it unchanged.
 */
#include "db/DbMessages.h"

#include "db/Component.h"

namespace db {

QString NamedMessage(const TComponent* component, const QString& message) {
  if (component == nullptr || component->Name().isEmpty()) return message;
  return component->Name() + QStringLiteral(": ") + message;
}

}  // namespace db
