// The binary runner on the Windows build: starting quorvane.exe is
// windows_end_to_end_test.cpp's, and the clock of a child cannot be frozen
// there. Built only for Windows.
#ifdef _WIN32

#include "support/binary_runner.h"

namespace quorvane::testing {

bool canFreezeClock() {
  return false;
}

}  // namespace quorvane::testing

#endif  // _WIN32
