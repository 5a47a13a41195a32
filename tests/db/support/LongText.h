#pragma once

#include <QString>

namespace support {

/// A long text of two-byte, four-byte and one-byte characters in turn, so that a value read in
/// pieces is cut inside a character somewhere.
inline QString LongMixedText() {
  QString s;
  for (int i = 0; i < 7000; ++i) s += QStringLiteral("Ж😀x");
  return s;
}

}  // namespace support
