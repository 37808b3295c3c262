// Texts for tests: lines with the result files' CR LF line ends, splitting
// a result file into its lines or pages, and the three-character roster
// names the page-layout tests use.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace quorvane::testing {

// Each line followed by CR LF.
std::string crlf(std::initializer_list<std::string> lines);
// Each line followed by LF.
std::string lf(std::initializer_list<std::string> lines);

// Every part of text between separators, the last one included even when
// empty (so a text ending in the separator gives a last, empty part).
std::vector<std::string> splitAt(const std::string& text, const std::string& separator);
// The CR LF lines of text; a last line without a line end counts, an empty
// text after the last line end does not.
std::vector<std::string> splitLines(const std::string& text);

// "P01", "P02", ... "P99", "P100", ...: count names of at least three
// characters, so that small cells stand under their names.
std::vector<std::string> numberedNames(int count);

}  // namespace quorvane::testing
