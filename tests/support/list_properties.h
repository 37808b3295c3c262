// list_properties: what must hold for any bytes given as a roster, an
// aliases file or an attribute file, checked by the fuzz target and by the
// table of hostile files alike.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::testing {

// Reads bytes as the three lists are read (the CSV reader, then the roster,
// the aliases and the attribute rules) and checks the outcome: a refusal
// names the file and its line; a table read has rows of the header's width
// of UTF-8 text, and every cell written by the protecting writer reads back
// as it was; attribute values are finite and small enough to sum; the
// console form of every field holds no control character. Returns the first
// property that fails, or the empty text.
std::string listPropertyFault(std::string_view bytes);

}  // namespace quorvane::testing
