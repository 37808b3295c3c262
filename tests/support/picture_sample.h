// Inputs for the map page's tests and benchmark: a hand-written classroom and
// generated schools of any size (a fixed integer generator, no library
// randomness, so every platform makes the same school).
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/picture.h"

namespace quorvane::testing {

// Fills the centrality classes and values, the groups' rows and the backbone
// tie counts from the nominations, groups and ties, as the groups' module
// defines them: a group's base is the mean nominations of its two most
// nominated members (its only member's, if one); a person's relative
// centrality is nominations / base, a group's value base / the largest base;
// nuclear from 0.70, secondary from 0.30, peripheral below.
void classifyByNominations(MapPageInput& input);

// 30 persons in five groups and four persons in no group; names include
// markup characters, a non-ASCII name and a byte that is not UTF-8.
MapPageInput classroomMapInput();

// A school of the given size: groups of 4 to 40, about one person in twelve
// in no group, backbone ties mostly inside groups, a few legacy-only ties.
MapPageInput generatedSchoolMapInput(std::size_t persons, std::uint64_t seed);

}  // namespace quorvane::testing
