#pragma once

#include <QString>

namespace db {

class TComponent;

/// The pattern "%s: %s" with a component's name before a message of the data access layer;
/// the message alone when the component has no name.
QString NamedMessage(const TComponent* component, const QString& message);

/// Messages of the data access layer, in one place so that tests and callers agree on them.
namespace msg {
inline constexpr const char* kNoResultSet = "CommandText does not return a result set";
inline constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* kReadOnlyDataSet = "Cannot modify a read-only dataset";
inline constexpr const char* kEmptyDataSet = "Cannot perform this operation on an empty dataset";
inline constexpr const char* kClosedDataSet = "Cannot perform this operation on a closed dataset";
inline constexpr const char* kOpenDataSet = "Cannot perform this operation on an open dataset";
inline constexpr const char* kNoConnection = "Missing Connection or ConnectionString";
inline constexpr const char* kConnectionClosed = "Connection is not open";
inline constexpr const char* kRowNotFound =
    "Row cannot be located for updating. Some values may have been changed since it was last "
    "read.";
inline constexpr const char* kTooManyRows =
    "Key column information is insufficient or incorrect. Too many rows were affected by "
    "update.";
}  // namespace msg

}  // namespace db
