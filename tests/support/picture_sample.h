// Inputs for the map page's tests and benchmark: a hand-written classroom and
// generated schools of any size (a fixed integer generator, no library
// randomness, so every platform makes the same school).
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/picture.h"

namespace quorvane::testing {

// 30 persons in five groups and four persons in no group; names include
// markup characters, a non-ASCII name and a byte that is not UTF-8.
MapInput classroomMapInput();

// A school of the given size: groups of 4 to 40, about one person in twelve
// in no group, backbone ties mostly inside groups, a few legacy-only ties.
MapInput generatedSchoolMapInput(std::size_t persons, std::uint64_t seed);

}  // namespace quorvane::testing
