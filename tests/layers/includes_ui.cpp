// Built only by the layer tests (tests/CMakeLists.txt): a window header included from a
// library of one layer or another. On the data layer it must not compile.
#include "ui/Form.h"
