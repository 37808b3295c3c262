// Fuzz target: arbitrary bytes as a roster, an aliases file and an
// attribute file (the CSV reader and the three readers of its rows), with
// the properties every outcome must have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/list_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Beyond 1 MiB the reader only does more of the same.
  if (size > (std::size_t{1} << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!quorvane::testing::listPropertyFault(bytes).empty()) std::abort();
  return 0;
}
