// compare: what follows the peer groups: the peer context of each person's
// attributes, the agreement between two analyses of the same persons, and
// how stable the groups are when the informants are split in halves.
//
// Owns the meaning of an attribute table's rows (read by the CSV reader), the
// context means over backbone partners and over group mates, Cohen's kappa
// over pairs of persons (tie or not in each backbone) with its standard
// error, the adjusted Rand index and normalised mutual information of two
// partitions, the matching of one analysis's groups to another's, the moved
// persons, and the split-half reliability of the groups. It takes plain
// inputs (names, groups, ties, group records) and returns plain structs; it
// opens no file, writes nothing and knows nothing of the run, the command
// line or the platform. The tables and sentences that show its results are
// written elsewhere.
//
// Partitions: a person in no group (group 0) counts as a group of one in
// every partition measure, so an ungrouped person agrees with nobody.
//
// Determinism: every figure that can reach an output is made with integer
// counts and +, -, *, /, sqrt and exact scaling by powers of two (the
// logarithm of the mutual information is our own series); random numbers come
// from the analyses' own streams; the split halves give the same result for
// any number of threads.
//
// Memory and time: kappa is counted from the tie lists (sorted and merged),
// never by visiting the N(N-1)/2 pairs; partition measures take O(N log N);
// no N x N table is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backbone/backbone.h"
#include "text/csv_reader.h"

namespace quorvane {

// The natural logarithm of a positive finite x, made of an exact split into
// mantissa and power of two and a series in + - * /: the same bits on every
// platform, within two units in the last place of the true value.
double naturalLog(double x);

// ---------------------------------------------------------------------------
// Agreement of two backbones over every unordered pair of N persons.

// Cohen's kappa (Cohen 1960) of the 2 x 2 table of pairs: a = a tie in both,
// b = a tie in A only, c = a tie in B only, d = a tie in neither. The cells
// are shown because d dominates (Feinstein and Cicchetti 1990): a high kappa
// of rare ties and a high observed agreement of many empty pairs say
// different things.
struct PairAgreement {
  std::int64_t both = 0;     // a
  std::int64_t onlyA = 0;    // b
  std::int64_t onlyB = 0;    // c
  std::int64_t neither = 0;  // d
  std::int64_t pairs = 0;    // a + b + c + d
  double observed = 0.0;     // (a + d) / pairs
  double expected = 0.0;     // by chance, from the margins
  // NaN when undefined: no pairs, or an expected agreement of 1 (both
  // backbones without ties, or both complete).
  double kappa = 0.0;
  // The asymptotic standard error under the alternative, in the form PSPP's
  // CROSSTABS reports: sqrt of [sum_i p_ii (1 - pe - (p_i. + p_.i)(1 - po))^2
  // + (1 - po)^2 sum_{i != j} p_ij (p_i. + p_.j)^2 - (po pe - 2 pe + po)^2]
  // / (W (1 - pe)^4). (Fleiss, Cohen and Everitt 1969 write p_.i + p_j. in
  // the second sum; the two differ when A and B have different numbers of
  // ties.) NaN where kappa is.
  double standardError = 0.0;
};

// Kappa and its figures from the four cells (each >= 0).
PairAgreement kappaOfCells(std::int64_t both, std::int64_t onlyA, std::int64_t onlyB,
                           std::int64_t neither);

// The cells of two backbones on persons 1..persons: ties are unordered pairs
// (first != second, either order, each pair at most once per list); the
// weight is not read. O((ties) log(ties)).
PairAgreement pairAgreement(std::int32_t persons, const std::vector<BackboneTie>& tiesA,
                            const std::vector<BackboneTie>& tiesB);

// ---------------------------------------------------------------------------
// Agreement of two partitions of the same persons: groupA and groupB hold a
// group number per slot 1..N (slot 0 unused; 0 = in no group, a group of
// one).
struct PartitionAgreement {
  // Hubert and Arabie (1985), from the pair counts; 1 when both partitions
  // put every pair alike (scikit-learn's special case).
  double adjustedRand = 1.0;
  // Mutual information over the arithmetic mean of the two entropies
  // (scikit-learn's default normalisation); 1 when both partitions are one
  // group each, 0 when the mutual information is 0.
  double normalisedMutualInformation = 1.0;
};
PartitionAgreement partitionAgreement(const std::vector<std::int32_t>& groupA,
                                      const std::vector<std::int32_t>& groupB);

// ---------------------------------------------------------------------------
// Two analyses of (partly) the same persons, matched by name.

// One analysis as the comparison reads it. Slot 0 of names and groupOf is
// unused; ties are between slots.
struct AnalysedPersons {
  std::vector<std::string> names;
  std::vector<std::int32_t> groupOf;  // 0 = in no group
  std::vector<BackboneTie> ties;
};

// A group of A and the group of B that holds the largest share of it: the
// highest Jaccard index |A n B| / |A u B| over the common persons; ties go to
// more members shared, then to the lower group number of B.
struct GroupMatch {
  std::int32_t groupA = 0;
  std::int32_t membersA = 0;  // its common persons
  std::int32_t groupB = 0;    // 0: none of them is in a group of B
  std::int32_t membersB = 0;  // the common persons of groupB
  std::int32_t shared = 0;
  double jaccard = 0.0;  // shared / (membersA + membersB - shared)
  double kept = 0.0;     // shared / membersA: the share of the group that stayed together
};

struct Comparison {
  std::int32_t personsA = 0;
  std::int32_t personsB = 0;
  // The persons named in both, in A's slot order: the k-th (k from 1) is
  // slotA[k] in A and slotB[k] in B; index 0 is unused in these four.
  std::vector<std::int32_t> slotA{0};
  std::vector<std::int32_t> slotB{0};
  std::vector<std::int32_t> groupA{0};
  std::vector<std::int32_t> groupB{0};
  // The group of B matched to the k-th person's group of A (0: the person is
  // in no group of A, or the group has no match), and whether the person's
  // group of B differs from it.
  std::vector<std::int32_t> matchedGroup{0};
  std::vector<unsigned char> moved{0};
  std::int32_t common = 0;
  std::int32_t movedCount = 0;
  std::int64_t tiesA = 0;  // ties between common persons
  std::int64_t tiesB = 0;
  PairAgreement pairs;
  PartitionAgreement groups;
  std::vector<GroupMatch> matches;  // every group of A with a common member, by number
};

// Compares the analyses on the persons named in both (names compared byte for
// byte). With fewer than two common persons the pair figures are those of no
// pairs.
Comparison compareAnalyses(const AnalysedPersons& a, const AnalysedPersons& b);

// ---------------------------------------------------------------------------
// Peer context (Kindermann 1993, 2007): each person's attributes beside the
// mean over their backbone partners and over the other members of their
// group.

// A table of numeric attributes by name. values holds rows x columns, row
// after row; a missing value is NaN (a read table never holds NaN
// otherwise).
struct AttributeTable {
  std::vector<std::string> columns;  // attribute names, in the file's order
  std::vector<std::string> names;    // one per row
  std::vector<std::size_t> lines;    // the line each row starts on, from 1
  std::vector<double> values;
  bool decimalComma = false;     // the file was saved with ";" and "," as the decimal mark
  std::size_t missingCodes = 0;  // values read as missing for being a --missing code

  double value(std::size_t row, std::size_t column) const {
    return values[row * columns.size() + column];
  }
};

// Takes the rows of an attribute file as the CSV reader read them (so every
// row has the header's number of fields). The header is "name" and then the
// attributes; each row a name and one number per attribute, or an empty
// field or "NA" for a missing value, as is a number among missingCodes (the
// codes a study uses for "no answer", -99 say). Numbers are decimal ("." as
// the point, or "," in a file saved with semicolons; an exponent allowed,
// blanks around them ignored), finite and at most 1e300 in size, so that
// their sums stay finite. Returns false with error set to
// "<fileName>:<line>: <what is wrong>" for the first fault: a first column
// other than "name", a column name holding a control character, an empty
// name, a name given twice, a field that is not a number or is too large.
bool attributesFromCsv(const CsvTable& csv, std::string_view fileName, AttributeTable& table,
                       std::string& error, const std::vector<double>& missingCodes = {});

// Scores per slot and attribute, at slot * attributes + attribute (slot 0
// unused): the person's own value (NaN when missing or not in the table), the
// mean over backbone partners with a value, the person left out, and the mean
// over the other members of the person's group with a value; a mean of no
// values is NaN with its count 0. A person in no group has no group mates.
struct ContextScores {
  std::size_t attributes = 0;
  std::vector<double> own;
  std::vector<double> partners;
  std::vector<std::int32_t> partnersCount;
  std::vector<double> group;
  std::vector<std::int32_t> groupCount;
};

// roster holds the names per slot (slot 0 unused); groupOf and ties as in
// AnalysedPersons. A name of the table that is not in the roster is not used.
ContextScores contextScores(const std::vector<std::string>& roster,
                            const std::vector<std::int32_t>& groupOf,
                            const std::vector<BackboneTie>& ties, const AttributeTable& table);

// ---------------------------------------------------------------------------
// Split-half reliability of the groups: the informants split at random into
// two halves, each half's reports analysed as the whole is (exact tests,
// correction, backbone, groups), and the halves compared.

// The group records of a data file and who reported each. The first
// countedRecords records count as groups (n); the records after them have no
// kind word (only the end of the data makes one, and it comes last).
struct InformantRecords {
  std::int32_t personCount = 0;
  std::vector<std::int32_t> members;      // slots, a repeat listed each time
  std::vector<std::size_t> recordStart;   // one per record: where its members start
  std::vector<std::int32_t> informantOf;  // per record: 0 before the first I line, then 1, 2...
  std::int64_t countedRecords = 0;
  // Per record: its class (empty: one class), and how many classes there
  // are, so that each half is analysed with the classes of the whole.
  std::vector<std::int32_t> recordClass;
  std::int32_t classCount = 1;
  // The name of each I record (informantNames[k - 1] for informant k): the
  // informants of one name are one informant, split in the byte order of
  // the names, so that the records' order does not change a split. Empty:
  // informants by number.
  std::vector<std::string> informantNames;
};

struct SplitHalfOptions {
  std::int32_t splits = 0;  // R
  std::uint64_t seed = 0;
  std::int32_t threads = 1;  // at least 1; the result does not depend on it
  // With groups from the evidence: the group test's samples in each half
  // (as asked of the whole; 0: the halves' groups stand untested).
  std::int64_t testSamples = 0;
};

// Mean and the nearest-rank 5th and 95th percentiles (the ceil(0.05 R)-th
// and ceil(0.95 R)-th smallest) of the defined values.
struct SpreadSummary {
  std::int32_t values = 0;  // the defined values summarised
  double mean = 0.0;
  double percentile5 = 0.0;
  double percentile95 = 0.0;
};
SpreadSummary summariseSpread(const std::vector<double>& values);  // NaN values left out

struct SplitHalf {
  std::int32_t splits = 0;               // the splits made: R, or 0 with fewer than 2 informants
  std::int32_t informants = 0;           // those who reported a group (the records before
                                         // the first I line count as one)
  std::vector<double> adjustedRand;      // per split; NaN where neither half has a group
  std::int32_t splitsWithoutGroups = 0;  // splits where neither half has a group
  std::vector<double> kappa;  // per split; NaN where undefined or neither half has a group
  SpreadSummary adjustedRandSummary;
  SpreadSummary kappaSummary;
  // stability[k - 1] for group k of the whole: the mean over the group's
  // member pairs of the share of the 2 R half-analyses that put the pair in
  // one group; NaN for a group of one or without splits.
  std::vector<double> stability;
};

// Split s shuffles the informants with stream 2^63 + s of the seed (so it
// never shares a stream with a curveball sample) and gives the first
// floor(I / 2) of them to one half, the others to the other; order is the
// peer groups' visiting order, as for the whole (see analyseBackbone). Runs
// on up to options.threads threads (the calling one included); if no further
// thread can be started, the calling thread does the work alone.
SplitHalf splitHalves(const InformantRecords& records, const BackboneOptions& analysis,
                      const PeerGroups& whole, const SplitHalfOptions& options,
                      const std::vector<std::int32_t>& order = {});

}  // namespace quorvane
