#pragma once

// Names of the operations and object types of the audit log, in code order (entry N-1 belongs
// to code N). The grid takes its names from the session's lookup tables; these tables hold the
// same texts and nothing in the program reads them.

#include <array>

namespace j4ptConst {

extern const std::array<const char16_t*, 23> aOper_name;
extern const std::array<const char16_t*, 13> aType_name;

}  // namespace j4ptConst
