// reference_curveball: a plain curveball, written apart from the program's,
// that the tests hold the false-positive check's samples against and the
// benchmark times as the floor of making those samples.
//
// A plain curveball from the published generators (splitmix64 seeding
// xoshiro256**), uniform draws by rejection and a division, Fisher-Yates on
// the pooled groups and a sort of each dealt row. The check's samples must be
// exactly these for every seed: the summary's figures are made from them.
#pragma once

#include <cstdint>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane::testing {

// The members of the sample, group after group, ascending within each:
// `trades` trades of the plain algorithm from stream (seed, sample), the
// trades kept within the strata (empty: one stratum).
std::vector<std::int32_t> referenceCurveball(const Incidence& observed, std::uint64_t seed,
                                             std::uint64_t sample, std::int64_t trades,
                                             const std::vector<std::int32_t>& stratum);

}  // namespace quorvane::testing
