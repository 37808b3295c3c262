// The comparison of two analyses worked by hand, which the comparison's
// tests and its files' tests share:
//   A: ANN BOB CAT in group 1, DAN EVE FAY in 2, GUS and XAV in 3, HAL in
//      none; ties ANN-BOB, BOB-CAT, DAN-EVE, GUS-XAV;
//   B: YUL FAY EVE in 1, ANN BOB in 2, DAN CAT HAL in 3, GUS in none; ties
//      ANN-BOB, CAT-DAN, EVE-FAY, YUL-FAY.
// XAV and YUL are not common to both.
#pragma once

#include "compare/compare.h"

namespace quorvane::testing {

inline AnalysedPersons handWorkedA() {
  AnalysedPersons a;
  a.names = {"", "ANN", "BOB", "CAT", "DAN", "EVE", "FAY", "GUS", "HAL", "XAV"};
  a.groupOf = {0, 1, 1, 1, 2, 2, 2, 3, 0, 3};
  a.ties = {{1, 2, 3}, {2, 3, 3}, {4, 5, 3}, {7, 9, 3}};
  return a;
}

inline AnalysedPersons handWorkedB() {
  AnalysedPersons b;
  b.names = {"", "YUL", "FAY", "EVE", "ANN", "BOB", "DAN", "CAT", "GUS", "HAL"};
  b.groupOf = {0, 1, 1, 1, 2, 2, 3, 3, 0, 3};
  b.ties = {{4, 5, 2}, {7, 6, 2}, {3, 2, 2}, {1, 2, 2}};
  return b;
}

}  // namespace quorvane::testing
