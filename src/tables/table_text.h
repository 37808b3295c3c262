// table_text: the field rules of the tables that other programs read.
//
// Owns the shortest decimal text of a stored statistic in a CSV field and in
// GraphML; the quoting of a CSV field and the escaping of XML text are
// text's (appendCsvField, appendXmlText). It appends to a caller's string and
// knows nothing of files, persons or statistics.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace quorvane {

// The shortest decimal text that reads back to the same float, with "." as
// the decimal point whatever the locale; nothing for NaN (an undefined
// statistic is an empty field).
void appendCsvStatistic(std::string& out, float value);

// The shortest decimal text that reads back to the same double, "." as the
// decimal point: values below the range of float (p-values down to 1e-300)
// keep their digits. For finite values only.
void appendShortestDouble(std::string& out, double value);

// The same text for XML Schema's double: NaN as "NaN", infinities as "INF"
// and "-INF".
void appendXmlStatistic(std::string& out, float value);

}  // namespace quorvane
