#pragma once

#include <QIcon>

/// The program's own icon (a sheet of the audit log with a clock), in every size it is drawn
/// in; the program block sets it on the application, so that its windows show it.
QIcon ProgramIcon();
