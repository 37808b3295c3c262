// version: the program's version text, kept in one small file so that a new
// version number recompiles nothing else.
#pragma once

#include <string_view>

namespace quorvane {

// "1.0.0" and the like; "unknown" in a build that names no version.
std::string_view programVersion();

}  // namespace quorvane
