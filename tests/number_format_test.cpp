// Number formatting: the mask table and its edge cases, the
// undefined cells, halfway floats, the plain number form, and a
// cross-check against the independent reference formatter.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "io/io.h"
#include "support/fake_platform.h"
#include "support/reference_number_format.h"
#include "text/text.h"

namespace quorvane {
namespace {

using testing::referenceFormatMasked;
using testing::referencePlainNumberText;

struct MaskCase {
  double value;  // statistics as floats widened to double, counts as integers
  std::string_view mask;
  std::string_view expected;
};

void expectMaskCases(const MaskCase* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const MaskCase& c = cases[i];
    EXPECT_EQ(formatMasked(c.value, c.mask), c.expected)
        << "value " << c.value << " mask \"" << c.mask << "\"";
    EXPECT_EQ(referenceFormatMasked(c.value, c.mask), c.expected)
        << "reference, value " << c.value << " mask \"" << c.mask << "\"";
  }
}

// Every example of the mask table, then its edge cases.
TEST(NumberFormatMask, TableAndEdgeCases) {
  static const MaskCase kCases[] = {
      {0, "* #", "  0"},
      {7, "* #", "  7"},
      {12, "* #", " 12"},
      {123, "* #", "123"},
      {1234, "* #", "1234"},
      {0, "* # ", "  0 "},
      {12, "* # ", " 12 "},
      {1234, "* # ", "1234 "},
      {0, "#", "0"},
      {12, "#", "12"},
      {1234, "#", "1234"},
      {1, "  #", "  1"},
      {123, "  #", "  123"},
      {0, "#*      ", " 0     "},
      {12, "#*      ", "12     "},
      {123, "#*      ", "123     "},
      {0, "*      ", " 0     "},
      {123, "*      ", "123     "},
      {0, "#   ", "0   "},
      {12, "#   ", "12   "},
      {0, "#     ", "0     "},
      {12, "#     ", "12     "},
      {0, "#      ", "0      "},
      {12, "#      ", "12      "},
      {0.0f, "   0.00", "   0.00"},
      {0.5f, "   0.00", "   0.50"},
      {0.125f, "   0.00", "   0.12"},
      {12.3456f, "   0.00", "   12.35"},
      {99.999f, "   0.00", "   100.00"},
      {-2.345f, "   0.00", "   -2.35"},
      {-0.001f, "   0.00", "   -0.00"},
      {0.0f, "* 0.00; -0.00", "  0.00"},
      {1.96f, "* 0.00; -0.00", "  1.96"},
      {12.3456f, "* 0.00; -0.00", " 12.35"},
      {99.999f, "* 0.00; -0.00", "100.00"},
      {1234.5f, "* 0.00; -0.00", "1234.50"},
      {-1.96f, "* 0.00; -0.00", " -1.96"},
      {-12.3456f, "* 0.00; -0.00", " -12.35"},
      {-0.001f, "* 0.00; -0.00", " -0.00"},
      {0.0f, "*  0.00", "   0.00"},
      {0.625f, "*  0.00", "   0.62"},
      {1.96f, "*  0.00", "   1.96"},
      {12.3456f, "*  0.00", " 1 2.35"},
      {123.456f, "*  0.00", "12 3.46"},
      {-2.345f, "*  0.00", " - 2.35"},
      {-12.3456f, "*  0.00", "-1 2.35"},
      {0.0f, "0.000", "0.000"},
      {0.0049f, "0.000", "0.005"},
      {0.0625f, "0.000", "0.062"},
      {1.96f, "0.000", "1.960"},
      {12.3456f, "0.000", "12.346"},
      {-0.005f, "0.000", "-0.005"},
      // Edge cases worth testing.
      {0.125f, "   0.00", "   0.12"},
      {0.375f, "   0.00", "   0.38"},
      {0.0625f, "0.000", "0.062"},
      {1234, "* #", "1234"},
      {99.999f, "* 0.00; -0.00", "100.00"},
      {1234.5f, "* 0.00; -0.00", "1234.50"},
      {12.3456f, "*  0.00", " 1 2.35"},
      {-0.001f, "   0.00", "   -0.00"},
      {-0.001f, "* 0.00; -0.00", " -0.00"},
      {-2.345f, "*  0.00", " - 2.35"},
      {0.0f, "* 0.00; -0.00", "  0.00"},
  };
  expectMaskCases(kCases, std::size(kCases));
}

// An undefined statistic keeps its cell's width.
TEST(NumberFormatMask, UndefinedValueIsNaRightAlignedInTheWidthOfZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  static const MaskCase kCases[] = {
      {nan, "   0.00", "    n/a"},
      {nan, "* 0.00; -0.00", "   n/a"},
      {nan, "*  0.00", "    n/a"},
      {nan, "0.000", "  n/a"},
      {inf, "   0.00", "    n/a"},
      {-inf, "* 0.00; -0.00", "   n/a"},
      {-inf, "*  0.00", "    n/a"},
      {inf, "0.000", "  n/a"},
      // Integer masks never get such values; the same rule holds.
      {nan, "* #", "n/a"},
      {nan, "* # ", " n/a"},
      {nan, "#", "n/a"},
      {nan, "#   ", " n/a"},
      {nan, "#*      ", "    n/a"},
  };
  expectMaskCases(kCases, std::size(kCases));
}

// Ties of the exact binary value go to the even digit; a float just below a
// decimal halfway point rounds down.
TEST(NumberFormatMask, HalfwayFloatsRoundToEven) {
  static const MaskCase kCases[] = {
      {0.125f, "   0.00", "   0.12"},
      {0.375f, "   0.00", "   0.38"},
      {0.625f, "   0.00", "   0.62"},
      {0.875f, "   0.00", "   0.88"},
      {-0.125f, "* 0.00; -0.00", " -0.12"},
      {-0.375f, "* 0.00; -0.00", " -0.38"},
      {0.0625f, "0.000", "0.062"},
      {0.1875f, "0.000", "0.188"},
      {0.3125f, "0.000", "0.312"},
      {-0.0625f, "0.000", "-0.062"},
      {0.005f, "   0.00", "   0.00"},  // 0.004999999888...
      {0.005f, "* 0.00; -0.00", "  0.00"},
      {0.015f, "   0.00", "   0.01"},  // 0.014999999664...
      {2.675f, "   0.00", "   2.67"},  // 2.674999952...
      {1.005f, "*  0.00", "   1.00"},  // 1.004999995...
      {0.0005f, "0.000", "0.001"},     // 0.000500000023...: above the half
      {0.0015f, "0.000", "0.002"},     // 0.001500000013...: above
      {0.0025f, "0.000", "0.002"},     // 0.002499999944...: below
      {0.0035f, "0.000", "0.004"},     // 0.003500000108...: above
      {0.0045f, "0.000", "0.004"},     // 0.004499999806...: below
      {2.5, "#", "2"},
      {3.5, "#", "4"},
  };
  expectMaskCases(kCases, std::size(kCases));
  // The float just above 0.005 is past the halfway point.
  double above = std::nextafter(0.005f, 1.0f);
  EXPECT_EQ(formatMasked(above, "   0.00"), "   0.01");
}

// Choices for cases the masks leave open: -0.0 is not below 0; a value whose
// text would pass the capacity is written as undefined.
TEST(NumberFormatMask, NegativeZeroAndOversizedValues) {
  EXPECT_EQ(formatMasked(-0.0, "   0.00"), "   0.00");
  EXPECT_EQ(formatMasked(-0.0, "* 0.00; -0.00"), "  0.00");
  EXPECT_EQ(formatMasked(1e300, "   0.00"), "    n/a");
  EXPECT_EQ(referenceFormatMasked(1e300, "   0.00"), "    n/a");
  // The largest float still fits: 39 integer digits.
  std::string largest = formatMasked(std::numeric_limits<float>::max(), "0.000");
  EXPECT_EQ(largest, "340282346638528859811704183484516925440.000");
}

// Masks outside the system's thirteen (a later fuzzer feeds such): the
// production formatter and the reference agree, including masks too long for
// the parse cache (over 31 characters) and for the capacity (over 96).
TEST(NumberFormatMask, UnusualMasksAgreeWithTheReference) {
  const std::string longMask = "*x" + std::string(40, '#') + ".00";
  const std::string tooLong = std::string(100, '#');
  const std::string_view kMasks[] = {".00",   "0.",      "*",      "#*",    "**#0.0", "*x#,##0",
                                     "0.00;", "a;b;c",   "0.0.0",  "-0.00", "*-  0",  "",
                                     "00000", " # # # ", longMask, tooLong};
  const double kValues[] = {0.0f,
                            0.5f,
                            -0.5f,
                            7,
                            12.3456f,
                            -12.3456f,
                            1234567,
                            -98765.4321f,
                            0.0625f,
                            -0.0,
                            std::numeric_limits<double>::quiet_NaN()};
  for (std::string_view mask : kMasks) {
    for (double value : kValues) {
      EXPECT_EQ(formatMasked(value, mask), referenceFormatMasked(value, mask))
          << "value " << value << " mask \"" << mask << "\"";
    }
  }
  EXPECT_EQ(formatMasked(0.5f, ".00"), "0.50");
  EXPECT_EQ(formatMasked(-7, "*-  0"), "--  7");  // fill "-", then the sign
}

struct PlainCase {
  double value;
  std::string_view expected;
};

// The fixed decimals of the summary sentences round as the standard
// library's exact conversion does (half to even on the exact value).
TEST(FixedDecimals, AgreeWithTheExactConversionOfTheStandardLibrary) {
  const double values[] = {0.0,
                           -0.0,
                           0.125,
                           -0.125,
                           2.5,
                           3.5,
                           0.05f,
                           1.0 / 3,
                           -2.0 / 3,
                           123456.785,
                           1e-9,
                           -1e-9,
                           1e20,
                           0.30000001f,
                           9.995,
                           99.5f,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (double value : values) {
    for (int decimals : {0, 1, 2, 4, 7}) {
      char text[512];
      const std::to_chars_result result =
          std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
      EXPECT_EQ(fixedDecimalsText(value, decimals), std::string(text, result.ptr))
          << value << " to " << decimals;
    }
  }
  EXPECT_EQ(fixedDecimalsText(0.125, 2), "0.12");
  EXPECT_EQ(fixedDecimalsText(-0.0, 1), "-0.0");
}

TEST(NumberFormatPlain, ExamplesAndRoundingByTheEighthDigit) {
  static const PlainCase kCases[] = {
      {0, " 0 "},
      {57, " 57 "},
      {12, " 12 "},
      {-5, "-5 "},
      {100, " 100 "},
      {1234567, " 1234567 "},
      {9999999, " 9999999 "},
      {12345678, " 1.234568E+7 "},
      {10000000, " 1E+7 "},
      {99999995, " 1E+8 "},  // 9999999|5: 9 is odd, up
      {12345675, " 1.234568E+7 "},
      {12345665, " 1.234566E+7 "},   // 5 goes to the even 6
      {123456651, " 1.234566E+8 "},  // the eighth digit alone: 5, even 6 stays
      {1e20, " 1E+20 "},
      {0.00000015, " 1.5E-7 "},
      {0.00000012, " 1.2E-7 "},   // 1.1999999|9...E-7
      {0.0000001, " .0000001 "},  // 9.999999|9...E-8 rounds up to seven places
      {0.5, " .5 "},
      {0.1, " .1 "},
      {-0.25, "-.25 "},
      {3.25, " 3.25 "},
      {0.0123, " .0123 "},
      {0.012345678, " 1.234568E-2 "},  // would need eight places
      {1234.5678, " 1234.568 "},
      {-1234567.5, "-1234568 "},
      {0.5 + std::ldexp(1.0, -24), " .5 "},            // .5000000|596...: 5 alone, even 0
      {0.5 + 3 * std::ldexp(1.0, -24), " .5000002 "},  // .5000001|788...
      {-0.0, " 0 "},
      {std::numeric_limits<double>::quiet_NaN(), " n/a "},
      {-std::numeric_limits<double>::infinity(), " n/a "},
  };
  for (const PlainCase& c : kCases) {
    EXPECT_EQ(plainNumberText(c.value), c.expected) << "value " << c.value;
    EXPECT_EQ(referencePlainNumberText(c.value), c.expected) << "reference, value " << c.value;
  }
}

TEST(NumberFormatWrite, WritesThroughTheTextLayer) {
  testing::FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  OutputFile file;
  ASSERT_TRUE(openOutput(file, console, "out.txt"));
  writeMasked(file, 12, "* #");
  writePlainNumber(file, 57);
  writeMasked(file, 0.125f, "   0.00");
  writeMasked(file, std::numeric_limits<double>::quiet_NaN(), "0.000");
  EXPECT_EQ(file.column, 3u + 4u + 7u + 5u);
  closeFile(file);
  EXPECT_EQ(platform.files["out.txt"], " 12 57    0.12  n/a");
}

// Rows of counts: the tabled small counts, the first counts beyond the table,
// negative and extreme counts, a mask too wide for the table, and rows long
// enough to fill the writer's chunk several times.
TEST(NumberFormatWrite, CountRowsMatchTheReference) {
  const std::int32_t edges[] = {0,
                                1,
                                9,
                                10,
                                99,
                                100,
                                254,
                                255,
                                256,
                                257,
                                1000,
                                65535,
                                999999,
                                -1,
                                -255,
                                -256,
                                std::numeric_limits<std::int32_t>::max(),
                                std::numeric_limits<std::int32_t>::min()};
  std::vector<std::int32_t> counts(edges, edges + std::size(edges));
  for (std::int32_t i = 0; i < 6000; ++i) counts.push_back(i % 7 == 0 ? 300 + i : i % 260);
  const std::string_view masks[] = {"* # ",    "#",   "#*      ",
                                    "*      ", "  #", "0 nominations of this person"};
  for (std::string_view mask : masks) {
    for (std::string_view suffix : {std::string_view(""), std::string_view(",")}) {
      SCOPED_TRACE(std::string("mask \"") + std::string(mask) + "\" suffix \"" +
                   std::string(suffix) + "\"");
      std::string expected;
      for (std::int32_t value : counts) {
        expected += referenceFormatMasked(value, mask) + std::string(suffix);
      }
      testing::FakePlatform platform;
      Screen screen{&platform};
      OutputSet console{screen};
      OutputFile file;
      ASSERT_TRUE(openOutput(file, console, "out.txt"));
      CountTexts texts;
      prepareCountTexts(texts, mask, suffix);
      writeCounts(file, texts, counts.data(), 1);  // a single count alone
      writeCounts(file, texts, counts.data() + 1, counts.size() - 1);
      EXPECT_EQ(file.column, expected.size());
      closeFile(file);
      EXPECT_EQ(platform.files["out.txt"], expected);
    }
  }
}

TEST(NumberFormatMask, IntoMatchesTheStringForm) {
  char text[kNumberTextCapacity];
  std::size_t length = formatMaskedInto(text, -12.3456f, "*  0.00");
  EXPECT_EQ(std::string_view(text, length), "-1 2.35");
  length = plainNumberTextInto(text, 12345678);
  EXPECT_EQ(std::string_view(text, length), " 1.234568E+7 ");
}

// ---- Cross-check against the reference --------------------------------------

std::uint64_t nextRandom(std::uint64_t& state) {  // splitmix64
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

double unitRandom(std::uint64_t& state) {
  return static_cast<double>(nextRandom(state) >> 11) * 0x1p-53;
}

// A statistic-like value: every kind of float, ties, near-ties, now and then
// a double that is not a float; or a count.
double randomValue(std::uint64_t& state, int kind) {
  std::uint64_t r = nextRandom(state);
  switch (kind) {
    case 0: {  // any finite float (the tiny and huge ones cost the reference most)
      std::uint32_t bits = static_cast<std::uint32_t>(r);
      if ((bits & 0x7f800000u) == 0x7f800000u) bits &= 0xbfffffffu;
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    case 1:
    case 2:
    case 3:
      return static_cast<float>(unitRandom(state) * 2000.0 - 1000.0);
    case 4:
    case 5:
      return static_cast<float>(unitRandom(state) * 4.0 - 2.0);
    case 6:
    case 7:
    case 8:  // exact ties of two and three decimals: odd eighths and sixteenths
      return static_cast<float>(static_cast<double>(static_cast<std::int64_t>(r % 64001) - 32000) /
                                16.0);
    case 9:
    case 10:
    case 11: {  // the floats at and next to a decimal halfway point
      double halfway =
          (static_cast<double>(r % 200000) - 100000.0 + 0.5) / ((r >> 40) % 2 ? 1000.0 : 100.0);
      float f = static_cast<float>(halfway);
      int step = static_cast<int>((r >> 20) % 3) - 1;
      if (step != 0) f = std::nextafter(f, step > 0 ? 1e30f : -1e30f);
      return f;
    }
    case 12:
      return unitRandom(state) * 2000.0 - 1000.0;  // a double, not a float
    case 13:
    case 14:
      return static_cast<double>(r % 40000);
    default:
      return static_cast<double>(r % 4294967296ULL);
  }
}

constexpr int kIntegerKindsFrom = 13;

TEST(NumberFormatCrossCheck, RandomValuesMatchTheReference) {
  static const std::string_view kFractionMasks[] = {"   0.00", "* 0.00; -0.00", "*  0.00", "0.000"};
  static const std::string_view kIntegerMasks[] = {
      "* #", "* # ", "#", "  #", "#*      ", "*      ", "#   ", "#     ", "#      "};
  std::uint64_t state = 20090307;
  int failures = 0;
  auto check = [&failures](const std::string& actual, const std::string& expected, double value,
                           std::string_view what) {
    if (actual == expected || failures >= 20) return;
    ++failures;
    ADD_FAILURE() << "value " << std::hexfloat << value << std::defaultfloat << " (" << value
                  << ") " << what << ": got \"" << actual << "\", reference \"" << expected << "\"";
  };
  for (int i = 0; i < 200000; ++i) {
    int kind = i % 16;
    double value = randomValue(state, kind);
    bool count = kind >= kIntegerKindsFrom;
    std::string_view mask =
        count ? kIntegerMasks[static_cast<std::size_t>(i / 16) % std::size(kIntegerMasks)]
              : kFractionMasks[static_cast<std::size_t>(i / 16) % std::size(kFractionMasks)];
    check(formatMasked(value, mask), referenceFormatMasked(value, mask), value, mask);
    if (!count && i % 32 == 0) {  // a fraction through an integer mask
      std::string_view integerMask =
          kIntegerMasks[static_cast<std::size_t>(i / 32) % std::size(kIntegerMasks)];
      check(formatMasked(value, integerMask), referenceFormatMasked(value, integerMask), value,
            integerMask);
    }
    if (count || i % 16 == 1) {
      check(plainNumberText(value), referencePlainNumberText(value), value, "plain");
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace quorvane
