// A data file's bytes read by the program's own intake in memory, for the
// tests of what follows intake: the intake, and the incidence the backbone
// analysis reads from it.
#pragma once

#include <string>

#include "backbone/backbone.h"
#include "intake/intake.h"

namespace quorvane::testing {

// Reads data as a run reads its data file, on an in-memory platform, the
// nomination listing going to a report nobody reads; a file that cannot be
// opened or read whole fails the calling test. With trace, every record is
// noted there as well.
Intake intakeOfData(const std::string& data, RecordTrace* trace = nullptr);

// The person-by-group incidence of the groups an intake kept, with their
// classes (the run's own incidenceOf).
Incidence incidenceOfIntake(const Intake& intake);

}  // namespace quorvane::testing
