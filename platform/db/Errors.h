#pragma once

#include "core/Exception.h"

namespace db {

/// A failure of the data access layer or of the server (its own text as the message).
class EDatabaseError : public core::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDatabaseError"; }
};

/// A value that cannot be turned into the type asked for (a NULL read as text).
class EVariantTypeCastError : public core::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EVariantTypeCastError"; }
};

/// Text that cannot be read as a value of a field ("'x' is not a valid integer value").
class EConvertError : public core::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EConvertError"; }
};

}  // namespace db
