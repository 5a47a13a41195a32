#include "ProgramIcon.h"

#include <QString>

QIcon ProgramIcon() {
  // The resource lives in a static library: make sure the linker keeps it.
  Q_INIT_RESOURCE(program);
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/program/J4Prot-%1.png").arg(size), QSize(size, size));
  return icon;
}
