#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "text/text.h"

namespace quorvane {

namespace {

// ---- Masks ----------------------------------------------------------------
//
// A section is parsed left to right into slots (one per output position of
// the mask), then walked right to left. Parsing a mask of the system costs
// a few nanoseconds, so each call parses its own: no state outlives a call.

enum class SlotKind : unsigned char {
  Literal,   // written where it stands (the decimal point too)
  Optional,  // "#": nothing when no digit is left
  Zero,      // "0": "0" when no digit is left
  Fill,      // "*c" (two of these) or "#" after "*": c when no digit is left
};

struct Slot {
  SlotKind kind;
  char c;        // the literal, or the fill character
  bool decimal;  // a digit slot right of the decimal point
};

// The longest section that can give a result within kNumberTextCapacity.
constexpr std::size_t kMaxSectionLength = kNumberTextCapacity;

// A parsed section of at most N - 1 characters. Trivial on purpose (no
// initializers), so that a section on the stack costs nothing to make.
template <std::size_t N>
struct SectionOf {
  Slot slots[N];  // N - 1 characters, +1 for the implied slot of a section without integer slots
  std::size_t count;
  int decimals;                 // number of decimal slots
  std::size_t leftmostInteger;  // index of the leftmost integer slot
};
using Section = SectionOf<kMaxSectionLength + 1>;

bool isDigitSlot(SlotKind kind) {
  return kind != SlotKind::Literal;
}

// Parses one section (no ";" in it). Returns false when it is too long.
//
// Beyond the mask notation (whose characters are all that the masks of this
// system use): any other character is a literal; a "*" that ends the
// section has no fill character and is a literal "*"; only the first "." is
// the decimal point, a later one is a literal. A section without any integer
// slot gets an implied optional slot directly left of its first decimal slot
// or point (or at its right end), so that integer digits are never lost.
template <std::size_t N>
bool parseSection(std::string_view text, SectionOf<N>& section) {
  if (text.size() > N - 1) return false;
  section.count = 0;
  section.decimals = 0;
  bool afterPoint = false;
  bool afterStar = false;
  char fill = ' ';
  std::size_t firstAfterInteger = static_cast<std::size_t>(-1);  // slot index
  bool anyInteger = false;
  auto add = [&](SlotKind kind, char c) {
    bool digit = isDigitSlot(kind);
    if (digit && afterPoint) ++section.decimals;
    if (digit && !afterPoint && !anyInteger) {
      anyInteger = true;
      section.leftmostInteger = section.count;
    }
    section.slots[section.count++] = Slot{kind, c, digit && afterPoint};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '*' && i + 1 < text.size()) {
      fill = text[++i];
      afterStar = true;
      add(SlotKind::Fill, fill);
      add(SlotKind::Fill, fill);
    } else if (c == '#') {
      add(afterStar ? SlotKind::Fill : SlotKind::Optional, fill);
    } else if (c == '0') {
      add(SlotKind::Zero, '0');
    } else if (c == '.' && !afterPoint) {
      if (firstAfterInteger == static_cast<std::size_t>(-1)) firstAfterInteger = section.count;
      section.slots[section.count++] = Slot{SlotKind::Literal, '.', false};
      afterPoint = true;
    } else {
      section.slots[section.count++] = Slot{SlotKind::Literal, c, false};
    }
  }
  if (!anyInteger) {
    std::size_t at =
        firstAfterInteger == static_cast<std::size_t>(-1) ? section.count : firstAfterInteger;
    for (std::size_t k = section.count; k > at; --k) section.slots[k] = section.slots[k - 1];
    section.slots[at] = Slot{SlotKind::Optional, ' ', false};
    ++section.count;
    section.leftmostInteger = at;
  }
  return true;
}

// ---- Rounding ---------------------------------------------------------------

// The digits of |value| rounded to `decimals` decimals: integerDigits units
// first (at least the single digit 0, no leading zeros), decimalDigits left to
// right (exactly `decimals` of them).
struct RoundedDigits {
  char integerDigits[400];  // |double| < 2^1024 has at most 309 integer digits
  std::size_t integerCount = 0;
  char decimalDigits[kMaxSectionLength];
  int decimals = 0;
};

constexpr std::uint64_t kPowersOfTen[] = {
    1ULL,           10ULL,           100ULL,          1000ULL,      10000ULL,
    100000ULL,      1000000ULL,      10000000ULL,     100000000ULL, 1000000000ULL,
    10000000000ULL, 100000000000ULL, 1000000000000ULL};
constexpr int kFastDecimals = 12;
constexpr double kTwoTo63 = 9223372036854775808.0;

// Splits scaled = |value| * 10^decimals (an integer) into the digits. Only
// divisions by the constant 10, which compile to multiplications.
void setFromScaledInteger(std::uint64_t scaled, int decimals, RoundedDigits& out) {
  out.decimals = decimals;
  for (int k = decimals - 1; k >= 0; --k) {
    out.decimalDigits[k] = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  out.integerCount = 0;
  do {
    out.integerDigits[out.integerCount++] = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  } while (scaled != 0);
}

// Exact round half to even of magnitude (finite, >= 0) to `decimals` places.
//
// An integer below 2^63 (a count) needs no rounding at all.
//
// Fast path for floats. A float has a 24-bit significand M, so a float value
// times 10^d = M * 5^d * 2^(e+d) needs at most 24 + 28 = 52 significand bits
// for d <= 12 (5^12 < 2^28): the double product y is exact. For y < 2^63 its
// integer part (a truncating conversion) and y minus that part are exact too,
// so comparing the fraction with 0.5 rounds half to even on the exact value,
// independent of the floating-point rounding mode.
//
// Every other value (a double that is not a float, more than 12 decimals, a
// product of 2^63 or more) goes through std::to_chars in fixed form with the
// given precision, which libstdc++ computes exactly from the binary value
// (Ryu printf) and rounds half to even on the exact value.
void roundMagnitude(double magnitude, int decimals, RoundedDigits& out) {
  if (magnitude < kTwoTo63) {
    // Truncation is floor here, and exact: below 2^53 the integer part is a
    // double, above it the value is an integer already.
    std::uint64_t whole = static_cast<std::uint64_t>(magnitude);
    if (static_cast<double>(whole) == magnitude) {
      // An integer (a count): nothing to round, every decimal digit 0.
      setFromScaledInteger(whole, 0, out);
      out.decimals = decimals;
      std::memset(out.decimalDigits, '0', static_cast<std::size_t>(decimals));
      return;
    }
    if (decimals <= kFastDecimals &&
        static_cast<double>(static_cast<float>(magnitude)) == magnitude) {
      double scaled = magnitude * static_cast<double>(kPowersOfTen[decimals]);  // exact
      if (scaled < kTwoTo63) {
        std::uint64_t result = static_cast<std::uint64_t>(scaled);
        double fraction = scaled - static_cast<double>(result);  // exact
        if (fraction > 0.5 || (fraction == 0.5 && (result & 1) != 0)) ++result;
        setFromScaledInteger(result, decimals, out);
        return;
      }
    }
  }
  char text[sizeof(out.integerDigits) + 1 + kMaxSectionLength + 8];
  std::to_chars_result result =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, decimals);
  std::size_t length = static_cast<std::size_t>(result.ptr - text);
  std::size_t integerLength =
      decimals > 0 ? length - 1 - static_cast<std::size_t>(decimals) : length;
  out.integerCount = 0;
  for (std::size_t k = integerLength; k > 0; --k)
    out.integerDigits[out.integerCount++] = text[k - 1];
  out.decimals = decimals;
  if (decimals > 0)
    std::memcpy(out.decimalDigits, text + integerLength + 1, static_cast<std::size_t>(decimals));
}

// ---- The walk ---------------------------------------------------------------

// Writes the section for the rounded digits into out, right to left: digits
// into slots units first, literals where they stand, then the sign. Returns the length, or 0 when
// the result would be longer than kNumberTextCapacity.
template <std::size_t N>
std::size_t walkSection(const SectionOf<N>& section, const RoundedDigits& digits, bool writeSign,
                        char* out) {
  // Room for the longest walk: every slot one byte, the leftmost integer slot
  // all integer digits, one sign.
  constexpr std::size_t kShortCopy = 16;
  char buffer[N + sizeof digits.integerDigits + 1 + kShortCopy];
  char* end = buffer + sizeof buffer - kShortCopy;
  char* p = end;
  int nextDecimal = digits.decimals - 1;
  std::size_t nextInteger = 0;
  bool signPending = writeSign;
  for (std::size_t k = section.count; k > 0; --k) {
    const Slot& slot = section.slots[k - 1];
    if (slot.kind == SlotKind::Literal) {
      *--p = slot.c;
    } else if (slot.decimal) {
      *--p = digits.decimalDigits[nextDecimal--];
    } else if (nextInteger < digits.integerCount) {
      if (k - 1 == section.leftmostInteger) {
        // The leftmost integer slot takes every digit still left.
        while (nextInteger < digits.integerCount) *--p = digits.integerDigits[nextInteger++];
        if (signPending) {
          *--p = '-';
          signPending = false;
        }
      } else {
        *--p = digits.integerDigits[nextInteger++];
      }
    } else if (signPending) {
      // Digits used up: the sign takes this slot, whatever its kind.
      *--p = '-';
      signPending = false;
    } else if (slot.kind == SlotKind::Zero) {
      *--p = '0';
    } else if (slot.kind == SlotKind::Fill) {
      *--p = slot.c;
    }
  }
  std::size_t length = static_cast<std::size_t>(end - p);
  if (length > kNumberTextCapacity) return 0;
  // A fixed-size copy for the usual short text (out holds kNumberTextCapacity
  // bytes, the buffer has kShortCopy bytes of slack after its end).
  if (length <= kShortCopy) {
    std::memcpy(out, p, kShortCopy);
  } else {
    std::memcpy(out, p, length);
  }
  return length;
}

// Splits mask into its first section and, if there is one, its second.
void splitMask(std::string_view mask, std::string_view& first, std::string_view& second,
               bool& hasSecond) {
  std::size_t semicolon = mask.find(';');
  if (semicolon == std::string_view::npos) {
    first = mask;
    hasSecond = false;
    return;
  }
  first = mask.substr(0, semicolon);
  second = mask.substr(semicolon + 1);
  second = second.substr(0, second.find(';'));  // sections after the second are ignored
  hasSecond = !second.empty();                  // an empty second section counts as none
}

// Masks of the system are short; their sections are parsed into a small
// section on the stack, longer ones into one of full capacity.
constexpr std::size_t kShortMaskLength = 31;
using ShortSection = SectionOf<kShortMaskLength + 1>;

template <typename SectionType>
std::size_t formatWithSection(char* out, double value, std::string_view text, bool sign) {
  SectionType section;
  if (!parseSection(text, section)) return 0;
  RoundedDigits digits;
  roundMagnitude(std::fabs(value), section.decimals, digits);
  return walkSection(section, digits, sign, out);
}

// Formats a finite value; 0 when the text would not fit.
std::size_t formatFinite(char* out, double value, std::string_view mask) {
  // -0.0 is not below 0: it takes the first section and gets no sign.
  bool negative = value < 0;
  std::string_view first, second;
  bool hasSecond = false;
  splitMask(mask, first, second, hasSecond);
  bool useSecond = negative && hasSecond;
  std::string_view text = useSecond ? second : first;
  bool sign = negative && !useSecond;
  if (text.size() <= kShortMaskLength)
    return formatWithSection<ShortSection>(out, value, text, sign);
  return formatWithSection<Section>(out, value, text, sign);
}

// "n/a" right-aligned in the width the mask gives 0 (no padding when that
// width is below 3).
std::size_t formatUndefined(char* out, std::string_view mask) {
  std::size_t width = formatFinite(out, 0.0, mask);
  if (width < 3) width = 3;
  if (width > kNumberTextCapacity) width = kNumberTextCapacity;
  std::memset(out, ' ', width - 3);
  std::memcpy(out + width - 3, "n/a", 3);
  return width;
}

// ---- Plain number form ---------------------------------------------------

// The significant decimal digits of the exact value of magnitude (finite,
// > 0), without leading or trailing zeros, and the decimal exponent of the
// first: magnitude = 0.d1d2d3... * 10^(exponent + 1).
struct ExactDigits {
  char digits[1100];  // a double has at most 767 significant digits
  std::size_t count = 0;
  int exponent = 0;
};

void exactDigits(double magnitude, ExactDigits& out) {
  // The exact expansion has as many decimal places as the value has binary
  // fraction places, so fixed form with that precision is exact.
  int binaryExponent = 0;
  double significand = std::frexp(magnitude, &binaryExponent);  // [0.5, 1)
  std::uint64_t bits = static_cast<std::uint64_t>(std::ldexp(significand, 64 - 11));
  int fractionPlaces = 53 - binaryExponent;
  while (fractionPlaces > 0 && (bits & 1) == 0) {
    bits >>= 1;
    --fractionPlaces;
  }
  if (fractionPlaces < 0) fractionPlaces = 0;
  char text[1600];
  std::to_chars_result result =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, fractionPlaces);
  const char* p = text;
  const char* end = result.ptr;
  const char* point =
      static_cast<const char*>(std::memchr(text, '.', static_cast<std::size_t>(end - text)));
  if (point == nullptr) point = end;
  // Skip leading zeros (and the point) to the first significant digit.
  while (p < end && (*p == '0' || *p == '.')) ++p;
  out.exponent = p < point ? static_cast<int>(point - p) - 1 : -static_cast<int>(p - point);
  out.count = 0;
  for (; p < end; ++p) {
    if (*p != '.') out.digits[out.count++] = *p;
  }
  while (out.count > 0 && out.digits[out.count - 1] == '0') --out.count;
}

std::size_t appendUnsigned(char* out, unsigned value) {
  char reversed[16];
  std::size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t k = 0; k < n; ++k) out[k] = reversed[n - 1 - k];
  return n;
}

}  // namespace

std::size_t formatMaskedInto(char* out, double value, std::string_view mask) {
  if (std::isfinite(value)) {
    std::size_t length = formatFinite(out, value, mask);
    if (length > 0) return length;
  }
  // Not finite, or (only for doubles far beyond any statistic or count, or a
  // mask longer than the capacity) a text that would not fit: "n/a".
  return formatUndefined(out, mask);
}

std::string formatMasked(double value, std::string_view mask) {
  char text[kNumberTextCapacity];
  return std::string(text, formatMaskedInto(text, value, mask));
}

void prepareCountTexts(CountTexts& texts, std::string_view mask, std::string_view suffix) {
  texts.mask = mask;
  texts.suffix = suffix.substr(0, kMaxCountSuffix);
  texts.tabled = 0;
  for (std::size_t value = 0; value < kTabledCounts; ++value) {
    char text[kNumberTextCapacity + kMaxCountSuffix];
    std::size_t length = formatMaskedInto(text, static_cast<double>(value), mask);
    std::memcpy(text + length, texts.suffix.data(), texts.suffix.size());
    length += texts.suffix.size();
    // A mask too wide for the table (none of the system's) ends it: the
    // counts from there on are formatted as they come.
    if (length > kTabledTextSize) break;
    texts.length[value] = static_cast<unsigned char>(length);
    std::memcpy(texts.text[value], text, length);
    texts.tabled = value + 1;
  }
}

namespace {

// Copies the tabled texts of counts[from ..] to out until a count that is not
// tabled, the end of the counts or the limit; returns where it stopped.
// Nothing is called here, so that the cursor stays in a register.
std::size_t copyTabledTexts(const CountTexts& texts, const std::int32_t* counts, std::size_t from,
                            std::size_t size, char*& out, const char* limit) {
  // Every tabled text fits in kTabledTextSize bytes, so this many fit below
  // the limit whatever the counts.
  const std::size_t room = static_cast<std::size_t>(limit - out) / kTabledTextSize;
  const std::size_t end = from + std::min(size - from, room);
  char* cursor = out;
  std::size_t i = from;
  // Four at a time while all four are tabled (their bits or-ed together are
  // below the table's end only if each is).
  for (; i + 4 <= end; i += 4) {
    const std::uint32_t v0 = static_cast<std::uint32_t>(counts[i]);
    const std::uint32_t v1 = static_cast<std::uint32_t>(counts[i + 1]);
    const std::uint32_t v2 = static_cast<std::uint32_t>(counts[i + 2]);
    const std::uint32_t v3 = static_cast<std::uint32_t>(counts[i + 3]);
    if ((v0 | v1 | v2 | v3) >= texts.tabled) break;
    std::memcpy(cursor, texts.text[v0], kTabledTextSize);
    cursor += texts.length[v0];
    std::memcpy(cursor, texts.text[v1], kTabledTextSize);
    cursor += texts.length[v1];
    std::memcpy(cursor, texts.text[v2], kTabledTextSize);
    cursor += texts.length[v2];
    std::memcpy(cursor, texts.text[v3], kTabledTextSize);
    cursor += texts.length[v3];
  }
  for (; i < end; ++i) {
    const std::size_t value = static_cast<std::uint32_t>(counts[i]);
    if (value >= texts.tabled) break;
    // A fixed-size copy; only the text's own length counts.
    std::memcpy(cursor, texts.text[value], kTabledTextSize);
    cursor += texts.length[value];
  }
  out = cursor;
  return i;
}

}  // namespace

std::size_t formatCountsInto(const CountTexts& texts, const std::int32_t* counts, std::size_t from,
                             std::size_t size, char*& out, const char* limit) {
  std::size_t i = from;
  for (;;) {
    i = copyTabledTexts(texts, counts, i, size, out, limit);
    if (i == size || out + kTabledTextSize > limit) return i;
    if (static_cast<std::uint32_t>(counts[i]) >= texts.tabled) {
      // A count the table does not hold: formatted here.
      out += formatMaskedInto(out, static_cast<double>(counts[i]), texts.mask);
      std::memcpy(out, texts.suffix.data(), texts.suffix.size());
      out += texts.suffix.size();
      ++i;
    }
  }
}

// Rounding to seven significant digits, "by its eighth significant digit
// alone": the decision looks at the eighth significant digit of the exact
// decimal value and at nothing after it. 6 to 9 round up, 0 to 4 round down,
// and a 5 rounds to the even seventh digit whatever follows it. So the float
// 0.5 + 2^-24 = 0.500000059604... (eighth digit 5, seventh 0) gives .5, not
// the .5000001 of rounding to nearest, and 123456651 gives 1.234566E+8.
//
// Not finite: " n/a " (sign blank, text, trailing blank), our choice; plain
// numbers are written only for counts in practice.
std::size_t plainNumberTextInto(char* out, double value) {
  if (!std::isfinite(value)) {
    std::memcpy(out, " n/a ", 5);
    return 5;
  }
  std::size_t n = 0;
  out[n++] = value < 0 ? '-' : ' ';
  double magnitude = std::fabs(value);
  if (magnitude == 0) {
    out[n++] = '0';
    out[n++] = ' ';
    return n;
  }
  // Seven significant digits d[0..6] and the exponent of d[0].
  char d[8];
  int exponent = 0;
  if (magnitude < 10000000.0 && magnitude == std::floor(magnitude)) {
    // An integer of at most seven digits: written in full.
    unsigned integer = static_cast<unsigned>(magnitude);
    char text[8];
    std::size_t length = appendUnsigned(text, integer);
    std::memcpy(out + n, text, length);
    n += length;
    out[n++] = ' ';
    return n;
  }
  {
    ExactDigits exact;
    exactDigits(magnitude, exact);
    exponent = exact.exponent;
    for (std::size_t k = 0; k < 7; ++k) d[k] = k < exact.count ? exact.digits[k] : '0';
    int eighth = exact.count > 7 ? exact.digits[7] - '0' : 0;
    bool up = eighth > 5 || (eighth == 5 && ((d[6] - '0') & 1) != 0);
    if (up) {
      int k = 6;
      while (k >= 0 && d[k] == '9') d[k--] = '0';
      if (k >= 0) {
        ++d[k];
      } else {
        d[0] = '1';  // 9999999|x rounded up: 1000000, one place higher
        ++exponent;
      }
    }
  }
  std::size_t significant = 7;
  while (significant > 1 && d[significant - 1] == '0') --significant;
  // Places after the point the fixed form would need.
  int placesAfterPoint = static_cast<int>(significant) - 1 - exponent;
  if (exponent >= 7 || placesAfterPoint > 7) {
    out[n++] = d[0];
    if (significant > 1) {
      out[n++] = '.';
      for (std::size_t k = 1; k < significant; ++k) out[n++] = d[k];
    }
    out[n++] = 'E';
    out[n++] = exponent < 0 ? '-' : '+';
    n += appendUnsigned(out + n, static_cast<unsigned>(exponent < 0 ? -exponent : exponent));
  } else {
    // Integer digits (none below 1), then the point and what fraction remains.
    for (int position = exponent; position >= 0; --position) {
      std::size_t k = static_cast<std::size_t>(exponent - position);
      out[n++] = k < significant ? d[k] : '0';
    }
    if (placesAfterPoint > 0) {
      out[n++] = '.';
      for (int position = -1; position >= -placesAfterPoint; --position) {
        int k = exponent - position;
        out[n++] = k >= 0 ? d[k] : '0';
      }
    }
  }
  out[n++] = ' ';
  return n;
}

std::string fixedDecimalsText(double value, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
  if (!std::isfinite(value)) {
    char text[16];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
  }
  RoundedDigits digits;
  roundMagnitude(std::fabs(value), decimals, digits);
  std::string text;
  text.reserve(digits.integerCount + static_cast<std::size_t>(decimals) + 2);
  if (std::signbit(value)) text.push_back('-');
  for (std::size_t k = digits.integerCount; k > 0; --k) text.push_back(digits.integerDigits[k - 1]);
  if (decimals > 0) {
    text.push_back('.');
    text.append(digits.decimalDigits, static_cast<std::size_t>(decimals));
  }
  return text;
}

std::string plainNumberText(double value) {
  char text[kNumberTextCapacity];
  return std::string(text, plainNumberTextInto(text, value));
}

}  // namespace quorvane
