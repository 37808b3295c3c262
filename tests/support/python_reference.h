// Independent figures from Debian's Python for the tests: runs a script of
// tests/python on an input file and reads back its "key value" lines.
#pragma once

#include <map>
#include <string>

namespace quorvane::testing {

// Whether this build can run /usr/bin/python3 (not under Wine).
bool havePython();

// Writes input to folder/<command>.txt, runs "/usr/bin/python3
// tests/python/<script> <command> <file>" and returns its "key value" lines.
// When the script reports a missing module (exit status 3) or python cannot
// run, skipped holds the reason and the result is empty; any other failure
// is a test failure, with the script's output in skipped prefixed "failed: ".
std::map<std::string, double> runPythonReference(const std::string& folder,
                                                 const std::string& script,
                                                 const std::string& command,
                                                 const std::string& input, std::string& skipped);

}  // namespace quorvane::testing
