#include "commands/version.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "unknown"
#endif

namespace quorvane {

std::string_view programVersion() {
  return QUORVANE_VERSION;
}

}  // namespace quorvane
