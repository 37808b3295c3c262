// text: pure text, the ground every other folder stands on.
//
// It owns how values become the bytes of the outputs and how bytes are read
// as text: the digits of numbers under a mask and in the plain number form,
// fixed decimals (one rounding rule), the one UTF-8 decoder, the one escaper of each output format
// (CSV fields, XML and HTML text), the byte-order mark, and the date and time
// texts. Every function takes its input as parameters and returns or appends
// the text; nothing here makes a system call, keeps state between calls, or
// includes anything but the standard library. Files, the console and the
// clock are left to io and platform; what a table or a page says is left to
// the folders that write them.
//
// Number formatting. Numbers reach a result file only through a mask (a
// short literal such as "* #" or "* 0.00; -0.00") or in the plain number
// form. Both work on the exact binary value as stored: a statistic is a
// float, widened to double without change; a count is an integer. Rounding
// to a mask's decimals is round-half-to-even of that exact value. Nothing
// here allocates per call on the *Into paths, so the statistics grid can
// format a million cells cheaply.
//
// A value that is not finite (an undefined statistic) is written as "n/a",
// right-aligned in the width the mask gives the value 0; when that
// width is below 3, just "n/a".
//
// Choices for values and masks outside the system's own (the test reference
// follows them):
// - -0.0 is not below 0: first section, no "-".
// - A value whose text would be longer than kNumberTextCapacity (only doubles
//   of about 1e85 and more, never a float or a count), or a mask section longer
//   than that, is written as a non-finite value is.
// - Characters outside the mask notation are literals; a "*" that ends its
//   section is a literal "*"; only the first "." is the decimal point; a
//   section without integer slots gets an implied optional slot directly
//   left of its point (or at its end); sections after the second are ignored
//   and an empty second section counts as none.
//
// Cost: formatMaskedInto does not allocate; a short mask is parsed into a
// section on the stack, statistics are rounded with integer arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

// ---- Dates ----------------------------------------------------------------

struct LocalTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
};

// "MM-DD-YYYY" and "HH:MM:SS" of the given time.
std::string dateText(const LocalTime& time);
std::string timeText(const LocalTime& time);

// ---- UTF-8 ----------------------------------------------------------------
//
// Names are kept as bytes everywhere; only the outputs that must be text for
// other programs (XML, HTML) and the data check ask whether bytes form UTF-8.

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The UTF-8 sequence that text begins with, as the one decoder reads it.
struct Utf8Sequence {
  char32_t character = 0;  // the code point, when well formed
  // The bytes it takes: the whole sequence (1 to 4) when well formed, else
  // its maximal ill-formed prefix (1 to 3: a stray continuation byte, a cut
  // sequence, the start of an overlong form, a surrogate or a value above
  // U+10FFFF); 0 only for empty text.
  std::size_t length = 0;
  bool wellFormed = false;
};
Utf8Sequence decodeUtf8(std::string_view text);

// True when every byte of text belongs to a well-formed sequence.
bool isValidUtf8(std::string_view text);

// Appends the UTF-8 sequence of character (at most U+10FFFF) to out.
void appendUtf8(std::string& out, char32_t character);

// The UTF-8 byte-order mark that editors put at the very start of a file:
// it is no text and is skipped where a file or the input starts.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// True when the first bytes of a stream, as far as they have come, are all
// the start of the mark but not yet the whole of it: one more read is needed
// to tell.
inline bool mayStillBeByteOrderMark(std::string_view start) {
  return start.size() < kUtf8ByteOrderMark.size() &&
         kUtf8ByteOrderMark.substr(0, start.size()) == start;
}
// The number of bytes of the mark at the start of a stream (0 or 3).
inline std::size_t byteOrderMarkLength(std::string_view start) {
  return start.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark
             ? kUtf8ByteOrderMark.size()
             : 0;
}

// ---- Escapers -------------------------------------------------------------

// A CSV field: as it stands, or between double quotes with its double
// quotes doubled when it holds a comma, a double quote, CR or LF (RFC 4180).
void appendCsvField(std::string& out, std::string_view field);
// A CSV field holding text (a name), safe to open in a spreadsheet: a text
// that begins with "=", "+", "-", "@", tab or CR would be taken there for a
// formula, so it is written between double quotes after an apostrophe
// ("'=1+2"), which the spreadsheet shows as text. A text that begins with an
// apostrophe gets one too, which the spreadsheet would otherwise swallow, so
// a reader gets every text back by removing one leading apostrophe. Any
// other text as appendCsvField.
void appendCsvTextCell(std::string& out, std::string_view text);
// The text of such a cell as a CSV reader gives it: the one apostrophe that
// appendCsvTextCell put before a text it protected is taken away; any other
// text is as it stands.
std::string_view csvCellText(std::string_view cell);

// Text that is shown on the console (a name, a file name, a field of a
// list): every control character but tab and line feed, DEL, the C1
// controls, the bidirectional controls and each byte that is not part of
// well-formed UTF-8 as "\x1B" or "\u202E", so that no echoed byte can move
// the cursor, retitle the terminal or turn the text after it around. Tab
// and line feed too when the text is one field of a line (keepLineEnds
// false).
std::string escapeControls(std::string_view text, bool keepLineEnds = true);

// A quoted string of SPSS syntax: 'text' with each ' doubled, its control
// bytes (a line end in a folder's name) as hexadecimal strings joined on by
// "+" ('a' + X'0A' + 'b'), since a line end inside quotes would end the
// command.
std::string spssQuotedText(std::string_view text);

// The two markups whose text other programs read.
//   Xml (GraphML): "&", "<", ">" and '"' as entities; each byte that is not
//     part of a well-formed sequence, and each character XML 1.0 does not
//     allow (C0 controls but tab, LF and CR; U+FFFE; U+FFFF), becomes U+FFFD.
//   Html (the map page): "&", "<", ">", '"' and "'" as character references;
//     each maximal ill-formed subsequence, and each C0 or C1 control and DEL,
//     becomes U+FFFD.
// In both, the bidirectional controls (U+202A..U+202E, U+2066..U+2069) and
// the non-characters U+FFFE and U+FFFF become U+FFFD too, so that no name
// can change how the text after it reads.
// Either way the text stays well formed whatever bytes a name holds.
enum class Markup { Xml, Html };
void appendMarkupText(std::string& out, std::string_view bytes, Markup markup);

inline void appendXmlText(std::string& out, std::string_view bytes) {
  appendMarkupText(out, bytes, Markup::Xml);
}
std::string escapeHtml(std::string_view bytes);
// The bytes as the page shows them, before any reference: the Html
// replacements alone.
std::string repairUtf8(std::string_view bytes);

// ---- Words ----------------------------------------------------------------

// The count and the word for it: "1 group", "3 groups", "0 groups".
template <typename Count>
std::string plural(Count count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// ---- Numbers --------------------------------------------------------------

// Large enough for any masked or plain number text of this system.
inline constexpr std::size_t kNumberTextCapacity = 96;

// Formats value with mask into out (capacity kNumberTextCapacity); returns
// the length. No line end, nothing added around the mask's own result.
std::size_t formatMaskedInto(char* out, double value, std::string_view mask);
std::string formatMasked(double value, std::string_view mask);

// Many small counts under one mask (the cells of a co-occurrence matrix):
// the texts of the counts 0 .. kTabledCounts - 1, each followed by a short
// suffix (a separator), are made once by formatMaskedInto and then copied.
// Other counts are formatted as they come. The texts are exactly those of
// formatMaskedInto followed by the suffix.
inline constexpr std::size_t kTabledCounts = 256;
inline constexpr std::size_t kTabledTextSize = 16;
inline constexpr std::size_t kMaxCountSuffix = 8;

struct CountTexts {
  std::string_view mask;
  std::string_view suffix;  // at most kMaxCountSuffix bytes
  std::size_t tabled = 0;   // the counts 0 .. tabled - 1 have their text here
  unsigned char length[kTabledCounts];
  char text[kTabledCounts][kTabledTextSize];
};

void prepareCountTexts(CountTexts& texts, std::string_view mask, std::string_view suffix);

// The longest text of one count: its digits and the suffix.
inline constexpr std::size_t kLongestCountText = kNumberTextCapacity + kMaxCountSuffix;

// Formats counts[from ..] into out, each text followed by the suffix, until
// the end of the counts or until out + kTabledTextSize passes limit (at least
// kLongestCountText bytes must lie beyond limit); returns where it stopped
// and leaves out past the last text.
std::size_t formatCountsInto(const CountTexts& texts, const std::int32_t* counts, std::size_t from,
                             std::size_t size, char*& out, const char* limit);

// Value with exactly `decimals` (0 to kMaxFixedDecimals) digits after the
// point, "." as the decimal point, rounded half to even on the exact value,
// as the masks round; "-" before a negative value and -0.0. Not finite:
// "nan", "inf" with its sign.
inline constexpr int kMaxFixedDecimals = 17;
std::string fixedDecimalsText(double value, int decimals);

// The plain number form: a blank (value >= 0) or "-", the digits rounded to
// seven significant digits, one trailing blank (12 gives " 12 "). Rounding
// looks at the eighth significant digit of the exact value alone: 6 to 9 up,
// 0 to 4 down, 5 to the even seventh digit, whatever follows the 5 (so
// 0.5 + 2^-24 = 0.50000005960... gives " .5 "). Not finite: " n/a ".
std::size_t plainNumberTextInto(char* out, double value);
std::string plainNumberText(double value);

}  // namespace quorvane
