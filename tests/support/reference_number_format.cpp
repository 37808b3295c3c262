#include "support/reference_number_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quorvane::testing {

namespace {

constexpr std::size_t kCapacity = 96;  // kNumberTextCapacity, restated

// A non-negative integer as decimal digits, least significant first. Plain
// arrays, so that the tests stay quick in a Debug build.
struct Digits {
  std::uint8_t digit[1200];  // m * 5^1074 has 767 digits, m * 2^971 has 309
  std::size_t count = 0;
};

void multiply(Digits& digits, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < digits.count; ++k) {
    std::uint64_t product = digits.digit[k] * factor + carry;
    digits.digit[k] = static_cast<std::uint8_t>(product % 10);
    carry = product / 10;
  }
  while (carry != 0) {
    digits.digit[digits.count++] = static_cast<std::uint8_t>(carry % 10);
    carry /= 10;
  }
}

void multiplyByPower(Digits& digits, std::uint64_t base, int exponent, std::uint64_t chunkBase,
                     int chunk) {
  while (exponent >= chunk) {
    multiply(digits, chunkBase);
    exponent -= chunk;
  }
  while (exponent-- > 0) multiply(digits, base);
}

std::string mostSignificantFirst(const Digits& digits) {
  std::string text(digits.count, '0');
  for (std::size_t k = 0; k < digits.count; ++k)
    text[digits.count - 1 - k] = static_cast<char>('0' + digits.digit[k]);
  return text;
}

// Adds one to the last digit of a digit string, with carry; may grow it.
std::string incremented(std::string text) {
  std::size_t k = text.size();
  while (k > 0) {
    if (text[k - 1] != '9') {
      ++text[k - 1];
      return text;
    }
    text[k - 1] = '0';
    --k;
  }
  return "1" + text;
}

// One position of a parsed section, left to right.
struct Position {
  enum Kind { Literal, Optional, Zero, Fill } kind;
  char ch;
  bool afterPoint;
};

struct ParsedSection {
  std::vector<Position> positions;
  int decimals = 0;
};

bool isSlot(const Position& p) {
  return p.kind != Position::Literal;
}

ParsedSection parse(std::string_view text) {
  ParsedSection section;
  section.positions.reserve(text.size() + 1);
  bool afterPoint = false;
  bool starSeen = false;
  char fillChar = ' ';
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '*' && i + 1 < text.size()) {
      starSeen = true;
      fillChar = text[i + 1];
      section.positions.push_back({Position::Fill, fillChar, afterPoint});
      section.positions.push_back({Position::Fill, fillChar, afterPoint});
      ++i;
    } else if (c == '#') {
      section.positions.push_back(
          {starSeen ? Position::Fill : Position::Optional, fillChar, afterPoint});
    } else if (c == '0') {
      section.positions.push_back({Position::Zero, '0', afterPoint});
    } else if (c == '.' && !afterPoint) {
      section.positions.push_back({Position::Literal, '.', false});
      afterPoint = true;
    } else {
      section.positions.push_back({Position::Literal, c, afterPoint});
    }
  }
  for (const Position& p : section.positions) {
    if (isSlot(p) && p.afterPoint) ++section.decimals;
  }
  bool anyIntegerSlot = std::any_of(section.positions.begin(), section.positions.end(),
                                    [](const Position& p) { return isSlot(p) && !p.afterPoint; });
  if (!anyIntegerSlot) {
    // The implied optional slot: left of the point, or of the first decimal
    // slot, or at the right end.
    auto at =
        std::find_if(section.positions.begin(), section.positions.end(), [](const Position& p) {
          return (p.kind == Position::Literal && p.ch == '.' && !p.afterPoint) ||
                 (isSlot(p) && p.afterPoint);
        });
    section.positions.insert(at, Position{Position::Optional, ' ', false});
  }
  return section;
}

// The right-to-left walk and the sign rule, on strings.
std::string walk(const ParsedSection& section, std::string_view integerDigits,
                 std::string_view fractionDigits, bool sign) {
  const auto& positions = section.positions;
  std::size_t leftmostInteger = positions.size();
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (isSlot(positions[i]) && !positions[i].afterPoint) {
      leftmostInteger = i;
      break;
    }
  }
  std::string reversed;  // the result, built from its right end
  reversed.reserve(positions.size() + integerDigits.size() + 1);
  std::size_t integerLeft = integerDigits.size();    // digits not yet taken
  std::size_t fractionLeft = fractionDigits.size();  // (from the right)
  bool signPlaced = !sign;
  for (std::size_t i = positions.size(); i-- > 0;) {
    const Position& p = positions[i];
    if (!isSlot(p)) {
      reversed += p.ch;
    } else if (p.afterPoint) {
      reversed += fractionDigits[--fractionLeft];
    } else if (integerLeft > 0) {
      if (i == leftmostInteger) {
        while (integerLeft > 0) reversed += integerDigits[--integerLeft];
        if (!signPlaced) {
          reversed += '-';
          signPlaced = true;
        }
      } else {
        reversed += integerDigits[--integerLeft];
      }
    } else if (!signPlaced) {
      reversed += '-';
      signPlaced = true;
    } else if (p.kind == Position::Zero) {
      reversed += '0';
    } else if (p.kind == Position::Fill) {
      reversed += p.ch;
    }
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

// The text for a finite value, or the empty text when the result is
// not representable (section or result longer than the capacity).
std::string finiteText(double value, std::string_view mask) {
  // The first section, and the second if there is one (further ones are
  // ignored; an empty second one counts as none).
  std::size_t semicolon = mask.find(';');
  std::string_view first = mask.substr(0, semicolon);
  std::string_view second;
  if (semicolon != std::string_view::npos) {
    second = mask.substr(semicolon + 1);
    second = second.substr(0, second.find(';'));
  }
  bool below = value < 0;
  bool twoSections = !second.empty();
  std::string_view used = below && twoSections ? second : first;
  if (used.size() > kCapacity) return std::string();
  ParsedSection section = parse(used);
  std::string fixed = roundedFixed(value, section.decimals);
  std::string_view all = fixed;
  std::size_t point = all.find('.');
  std::string_view integerDigits = all.substr(0, point);
  std::string_view fractionDigits =
      point == std::string_view::npos ? std::string_view() : all.substr(point + 1);
  std::string result = walk(section, integerDigits, fractionDigits, below && !twoSections);
  if (result.size() > kCapacity) return std::string();
  return result;
}

}  // namespace

ExactDecimal exactDecimal(double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  ExactDecimal exact;
  exact.negative = (bits >> 63) != 0;
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  if (mantissa == 0) return exact;
  while ((mantissa & 1) == 0 && exponent < 0) {  // fewer digits to carry
    mantissa >>= 1;
    ++exponent;
  }
  Digits digits;
  for (std::uint64_t m = mantissa; m != 0; m /= 10)
    digits.digit[digits.count++] = static_cast<std::uint8_t>(m % 10);
  if (exponent >= 0) {
    multiplyByPower(digits, 2, exponent, std::uint64_t{1} << 30, 30);
    exact.integerDigits = mostSignificantFirst(digits);
    return exact;
  }
  // m * 2^-k = m * 5^k / 10^k: the k lowest digits are the fraction.
  std::size_t k = static_cast<std::size_t>(-exponent);
  multiplyByPower(digits, 5, static_cast<int>(k), 1220703125, 13);
  for (std::size_t i = digits.count; i > k; --i)
    exact.integerDigits += static_cast<char>('0' + digits.digit[i - 1]);
  std::size_t lowest = 0;  // trailing zeros of the fraction are dropped
  while (lowest < k && lowest < digits.count && digits.digit[lowest] == 0) ++lowest;
  for (std::size_t i = k; i > lowest; --i) {
    exact.fractionDigits +=
        i - 1 < digits.count ? static_cast<char>('0' + digits.digit[i - 1]) : '0';
  }
  return exact;
}

std::string roundedFixed(double value, int decimals) {
  ExactDecimal exact = exactDecimal(value);
  const std::size_t places = static_cast<std::size_t>(decimals);
  const std::string& fraction = exact.fractionDigits;
  // The digits kept: the integer digits (at least "0") and `places` decimals.
  std::string kept = exact.integerDigits.empty() ? std::string("0") : exact.integerDigits;
  kept.reserve(kept.size() + places + 2);
  for (std::size_t k = 0; k < places; ++k) kept += k < fraction.size() ? fraction[k] : '0';
  // The rest decides: below half, exactly half, or above.
  bool up = false;
  if (fraction.size() > places) {
    char first = fraction[places];
    bool moreAfterFirst = fraction.size() > places + 1;  // no trailing zeros: nonzero digits follow
    if (first > '5' || (first == '5' && moreAfterFirst)) {
      up = true;
    } else if (first == '5') {
      up = (kept.back() - '0') % 2 == 1;
    }
  }
  if (up) kept = incremented(kept);
  std::size_t integerLength = kept.size() - places;
  std::size_t firstNonZero = kept.find_first_not_of('0');
  std::size_t start = firstNonZero < integerLength ? firstNonZero : integerLength - 1;
  std::string text = kept.substr(start, integerLength - start);
  if (places > 0) {
    text += '.';
    text.append(kept, integerLength, places);
  }
  return text;
}

std::string referenceFormatMasked(double value, std::string_view mask) {
  if (std::isfinite(value)) {
    std::string text = finiteText(value, mask);
    if (!text.empty()) return text;
  }
  std::size_t width = finiteText(0.0, mask).size();
  if (width < 3) width = 3;
  return std::string(width - 3, ' ') + "n/a";
}

std::string referencePlainNumberText(double value) {
  if (!std::isfinite(value)) return " n/a ";
  ExactDecimal exact = exactDecimal(value);
  std::string sign = value < 0 ? "-" : " ";
  std::string all = exact.integerDigits + exact.fractionDigits;
  std::size_t firstNonZero = all.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return sign + "0 ";
  // Significant digits and the power of ten of the first one.
  std::string significant = all.substr(firstNonZero);
  int power = static_cast<int>(exact.integerDigits.size()) - 1 - static_cast<int>(firstNonZero);
  significant.resize(std::max<std::size_t>(significant.size(), 8), '0');
  // By the eighth significant digit alone.
  std::string seven = significant.substr(0, 7);
  char eighth = significant[7];
  if (eighth > '5' || (eighth == '5' && (seven[6] - '0') % 2 == 1)) {
    seven = incremented(seven);
    if (seven.size() == 8) {
      seven.pop_back();
      ++power;
    }
  }
  while (seven.size() > 1 && seven.back() == '0') seven.pop_back();
  int lastPower = power - static_cast<int>(seven.size()) + 1;
  std::string body;
  if (power >= 7 || lastPower < -7) {
    body = seven.substr(0, 1);
    if (seven.size() > 1) body += "." + seven.substr(1);
    body += power < 0 ? "E-" : "E+";
    body += std::to_string(power < 0 ? -power : power);
  } else {
    for (int p = power; p >= 0; --p) {
      int index = power - p;
      body += index < static_cast<int>(seven.size()) ? seven[static_cast<std::size_t>(index)] : '0';
    }
    if (lastPower < 0) {
      body += ".";
      for (int p = -1; p >= lastPower; --p) {
        int index = power - p;
        body += index >= 0 ? seven[static_cast<std::size_t>(index)] : '0';
      }
    }
  }
  return sign + body + " ";
}

}  // namespace quorvane::testing
