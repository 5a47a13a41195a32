#pragma once

#include "core/Exception.h"

namespace ui {

/// A window description that cannot be read: bad JSON, an unknown property, a reference or
/// handler that does not exist.
class EReadError : public core::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EReadError"; }
};

/// A window description that names a component class the platform does not know.
class EClassNotFound : public core::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EClassNotFound"; }
};

}  // namespace ui
