#pragma once

#include "db/Errors.h"

#include <gtest/gtest.h>

#include <QString>

namespace support {

/// The message of the failure of kind E that `body` raises; the test fails when it raises none.
template <class E = db::EDatabaseError, class Body>
QString ErrorOf(Body&& body) {
  try {
    body();
  } catch (const E& e) {
    return e.Message();
  }
  ADD_FAILURE() << "no failure was raised";
  return QString();
}

}  // namespace support
