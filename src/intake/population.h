// population: what intake learns about the persons of a data file, in the
// form every later phase reads it.
//
// Owns the count types, the roster's capacity, the per-person tables (name,
// nominations, co-occurrences) with the run's totals, and the co-occurrence
// table of every ordered pair. Persons are numbered 1..nomineeCount in the
// order they were first named; slot 0 of every per-person table exists and is
// never used, so a person's number is their index. Intake fills these; every
// other phase only reads them. Nothing here does input or output.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

// Counts and sums never wrap: 64-bit everywhere a count is kept per person or
// per run. Co-occurrence cells are 32-bit and saturate at their maximum.
using Count = std::int64_t;
using Cell = std::int32_t;
// A person's number in the roster, 1-based.
using Person = std::int32_t;

inline constexpr Person kMaxPersons = 20000;

// The index of person p in a table whose slot 0 is unused. p >= 0.
inline std::size_t slotOf(Person p) {
  return static_cast<std::size_t>(p);
}

struct Population {
  std::vector<std::string> roster{std::string()};
  std::vector<Count> nominationCount{0};    // group positions naming the person
  std::vector<Count> coOccurrenceTotal{0};  // other members of the person's groups
  Person nomineeCount = 0;
  Count informantCount = 0;
  Count groupRecordCount = 0;  // every group record, the end-of-data one included
  Count groupCount = 0;        // group records whose kind word is not empty: n

  const std::string& name(Person p) const { return roster[slotOf(p)]; }
  Count nominations(Person p) const { return nominationCount[slotOf(p)]; }
  Count coOccurrences(Person p) const { return coOccurrenceTotal[slotOf(p)]; }
  // The number of persons, as an index bound (one past the last slot - 1).
  std::size_t persons() const { return slotOf(nomineeCount); }
};

// The joint-nomination table of persons 1..size: how often each ordered pair
// shares a group (the diagonal counts a name given twice in one group).
struct CoOccurrenceTable {
  Person size = 0;
  std::vector<Cell> cells;  // row-major, (p - 1) * size + (q - 1)

  // The cells of person p's row, columns 1..size.
  const Cell* row(Person p) const { return cells.data() + rowStart(p); }
  Cell at(Person p, Person q) const { return cells[rowStart(p) + slotOf(q - 1)]; }
  Cell& at(Person p, Person q) { return cells[rowStart(p) + slotOf(q - 1)]; }

  // Copies columns first..last (1 <= first <= last <= size) of every row
  // into out, row p's cells starting at out + (p - 1) * stride. A row's few
  // cells lie a whole table row from the last row's: copied in a tight loop
  // the reads overlap and stream, where among other work each would stall.
  void copyColumns(Person first, Person last, Cell* out, std::size_t stride) const {
    const std::size_t width = slotOf(last - first + 1);
    for (Person p = 1; p <= size; ++p) {
      const Cell* from = row(p) + slotOf(first - 1);
      std::copy(from, from + width, out + slotOf(p - 1) * stride);
    }
  }

 private:
  std::size_t rowStart(Person p) const { return slotOf(p - 1) * slotOf(size); }
};

}  // namespace quorvane
