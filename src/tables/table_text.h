// table_text: the field rules of the tables that other programs read.
//
// Owns how one value becomes the text of a CSV field (RFC 4180 quoting) or
// of GraphML character data (XML escaping, repaired UTF-8), and the shortest
// decimal text of a stored statistic. It appends to a caller's string and
// knows nothing of files, persons or statistics.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The field as it stands, or between double quotes with its double quotes
// doubled when it holds a comma, a double quote, CR or LF.
void appendCsvField(std::string& out, std::string_view field);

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

// Character data or an attribute value: "&", "<", ">" and '"' as entities;
// every byte that is not part of a well-formed UTF-8 sequence of a character
// XML 1.0 allows becomes U+FFFD, so the document stays well-formed whatever
// bytes a name holds.
void appendXmlText(std::string& out, std::string_view text);

}  // namespace quorvane
