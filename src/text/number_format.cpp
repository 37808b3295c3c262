#include "text/number_format.h"

namespace quorvane {

std::size_t formatMaskedInto(char*, double, std::string_view) { return 0; }
std::string formatMasked(double, std::string_view) { return std::string(); }
void writeMasked(OutputFile&, double, std::string_view) {}
std::size_t plainNumberTextInto(char*, double) { return 0; }
std::string plainNumberText(double) { return std::string(); }
void writePlainNumber(OutputFile&, double) {}

}  // namespace quorvane
