// pair_counts: the figures of one false-positive sample, made without the
// parts of the full analysis that no figure of a sample needs.
#pragma once

#include "backbone/backbone.h"

namespace quorvane {

// The ties, groups of three or more and Q that analyseBackbone(sample,
// options) gives, bit for bit, at a fraction of its cost: each distinct
// (g'_i, g'_j, c'_ij) is tested once, and only the correction the options
// name is made, from the few smallest p-values that can pass it. Of the
// sample's pairs only those with p at or below the level are kept.
SampleFigures sampleFigures(const Incidence& sample, const BackboneOptions& options);

}  // namespace quorvane
