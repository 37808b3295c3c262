// backbone: which pairs of persons are named together more often than the
// margins of the data explain, the peer groups those pairs form, how far the
// same analysis finds groups in randomised data, and the centrality of each
// person within their group.
//
// Owns the exact hypergeometric test of a pair, the Benjamini-Hochberg and
// Holm corrections over every unordered pair, the backbone ties they select,
// the Louvain peer groups of the backbone graph, the curveball randomisation
// of the person-by-group incidence and the false-positive check built on it,
// and the group and person centrality. It takes plain inputs and returns plain
// structs: it reads no file, writes nothing and knows nothing of the run, the
// command line or the platform.
//
// Determinism: every figure that can reach an output is made with integer
// arithmetic and +, -, *, / and exact scaling by powers of two, never with a
// C library function whose last bit differs between platforms; random numbers
// come from the module's own generator; the false-positive check gives the
// same result for any number of threads.
//
// Memory: O(N + ties + size of the incidence) and 24 bytes per pair named
// together (its test) with 24 per distinct p-value; no N x N table is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvane {

// The person-by-group incidence B: b_ik = 1 when group k names person i at
// least once. Persons are slots 1..personCount. The groups listed in
// groupStart are the groups that name anyone; groupCount (n) also counts the
// groups that name no one, so it is at least the number listed.
// Invariant: groupStart holds one entry per listed group plus a final one,
// starts at 0 and never decreases; members[groupStart[k] .. groupStart[k+1])
// are the distinct slots group k names, in ascending order.
struct Incidence {
  std::int32_t personCount = 0;
  std::int64_t groupCount = 0;
  std::vector<std::int32_t> members;
  std::vector<std::size_t> groupStart{0};

  std::size_t listedGroups() const { return groupStart.size() - 1; }
};

// B by person: the groups naming each slot, ascending, person after person
// (the transpose of the incidence). The curveball trades rearrange these
// rows; their lengths, g'_i, never change.
struct PersonRows {
  std::vector<std::size_t> start;  // personCount + 2 entries, by slot
  std::vector<std::int32_t> groups;
};
PersonRows personRows(const Incidence& incidence);

// The incidence of a data file's group records: recordStart[r] is where
// record r's members start in recordedMembers (1-based slots, a name repeated
// inside a record listed each time). Repeats inside a record count once;
// records without members are left out of the list but stay in groupCount.
Incidence incidenceFromRecords(std::int32_t personCount, std::int64_t groupCount,
                               const std::vector<std::int32_t>& recordedMembers,
                               const std::vector<std::size_t>& recordStart);

// g'_i: the number of groups naming each person (slot 0 unused, 0).
std::vector<std::int64_t> groupsNaming(const Incidence& incidence);

// ---------------------------------------------------------------------------
// The exact test of a pair.

// P(X >= c) for X ~ Hypergeometric(population n, successes gi, draws gj): the
// chance that two persons named by gi and gj of n groups share c or more of
// them when the groups naming each are drawn at random. 1 for c at or below
// the smallest possible overlap, 0 above the largest. Requires
// 0 <= gi, gj <= n. Exact to a few units in 1e-13 relative for tails down to
// 1e-300 (below the normal range of double the result is subnormal or 0).
double hypergeometricUpperTail(std::int64_t n, std::int64_t gi, std::int64_t gj, std::int64_t c);

struct PairTest {
  std::int32_t first = 0;     // slot, first < second
  std::int32_t second = 0;    // slot
  std::int64_t together = 0;  // c'_ij >= 1: groups naming both
  double p = 1.0;             // exact upper tail
};

struct PairTests {
  std::int64_t totalPairs = 0;  // N(N-1)/2; the pairs not listed have c' = 0 and p = 1
  std::vector<PairTest> pairs;  // every pair with c' >= 1, by first, then second
};

// Counts c'_ij for every pair that shares a group and tests it. Memory beyond
// the result: O(N + size of B).
PairTests testPairs(const Incidence& incidence);

// ---------------------------------------------------------------------------
// Corrections for testing every unordered pair. Both take the p-values of the
// listed pairs and the total number of tests; the unlisted tests have p = 1
// and are handled by their count, never materialised. The results are in the
// order of p, each capped at 1; tied p-values get equal adjusted values.

// Benjamini-Hochberg q-values: q_(k) = min over j >= k of totalTests p_(j) / j.
std::vector<double> benjaminiHochberg(const std::vector<double>& p, std::int64_t totalTests);
// Holm adjusted p-values: max over j <= k of (totalTests - j + 1) p_(j).
std::vector<double> holm(const std::vector<double>& p, std::int64_t totalTests);

enum class Correction { BenjaminiHochberg, Holm, None };

struct BackboneTie {
  std::int32_t first = 0;
  std::int32_t second = 0;
  std::int64_t weight = 0;  // c'_ij
};

// The pairs whose decisive value (the q-value, the Holm value or p itself, as
// the correction says) is at or below level, in the order of tests.pairs.
std::vector<BackboneTie> selectBackbone(const PairTests& tests, const std::vector<double>& decisive,
                                        double level);

// ---------------------------------------------------------------------------
// Peer groups: Louvain modularity optimisation (resolution 1) of the backbone
// graph, edge weight c'_ij. Deterministic and independent of the order of
// the records: nodes are visited in a given order of the persons (the byte
// order of their names, from nameOrder), an aggregate node in the order of
// its first member in that order; a node moves only to a community that
// raises modularity strictly, the best such community wins and ties go to the
// community first in that order; gains are compared in exact integer
// arithmetic, so the order of the edges never matters. Levels are aggregated
// until one moves no node. Only the numbers of the groups follow the slots.

struct PeerGroups {
  std::vector<std::int32_t> groupOf;  // per slot 0..N: 1.. by smallest slot; 0 = no backbone tie
  std::int32_t groupCount = 0;
  std::vector<std::int32_t> sizes;  // sizes[k - 1]: members of group k
  double modularity = 0.0;          // Q of the partition on the backbone graph; 0 without ties
};

// The slots 1..N in the byte order of their names (names per slot, slot 0
// unused; the names are distinct): the visiting order that makes the groups
// independent of the order of the records.
std::vector<std::int32_t> nameOrder(const std::vector<std::string>& names);

// order: every slot 1..N once, in visiting order; empty = slot order.
PeerGroups findPeerGroups(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                          const std::vector<std::int32_t>& order = {});

// Modularity of any partition of the backbone graph's nodes (groupOf per slot;
// only the persons with a tie count): (2m sum in_C - sum tot_C^2) / (2m)^2,
// made in integers and divided once.
double modularity(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                  const std::vector<std::int32_t>& groupOf);

std::int32_t groupsWithAtLeast(const PeerGroups& groups, std::int32_t members);

// ---------------------------------------------------------------------------
// The whole analysis of one incidence.

// What the analysis is run with; the run chooses both (the defaults are the
// run's settings').
struct BackboneOptions {
  double level = 0.0;  // 0.05, 0.025 or 0.01; negative: no pair is a tie
  Correction correction = Correction::None;
};

// Both corrections give a pair a value that depends on its p alone (tied
// p-values get equal values, and a larger p never a smaller one), so the
// adjusted values are kept once per distinct p-value, not once per pair: a
// file's pairs share few margins, and so few p-values. Only the p-values
// below the first whose q-value and Holm value are both 1 are kept.
struct AdjustedValues {
  std::vector<double> p;  // ascending, distinct
  std::vector<double> q;  // parallel to p
  std::vector<double> holm;
};

// The values benjaminiHochberg and holm give the listed pairs, bit for bit,
// made from the distinct p-values and their counts.
AdjustedValues adjustValues(const PairTests& tests);

struct Adjusted {
  double q = 1.0;
  double holm = 1.0;
};
// The adjusted values of a listed pair's p-value (1 and 1 for one not kept).
Adjusted adjustedValue(const AdjustedValues& values, double p);

struct BackboneAnalysis {
  PairTests tests;
  AdjustedValues adjusted;
  std::vector<BackboneTie> ties;
  PeerGroups groups;
};

// order: the visiting order of the peer groups (see findPeerGroups).
BackboneAnalysis analyseBackbone(const Incidence& incidence, const BackboneOptions& options,
                                 const std::vector<std::int32_t>& order = {});

// ---------------------------------------------------------------------------
// The false-positive check: the same analysis on randomisations of B that keep
// every person's g'_i and every group's size.

// One curveball randomisation (Strona et al. 2014) of the observed incidence:
// `trades` trades between two persons chosen at random, each shuffling the
// groups one names and the other does not between them. stratum, when not
// empty, holds a stratum per slot 0..N (slot 0 unused): a trade then pairs
// two persons of the same stratum only (persons allowed the same groups), and
// a person alone in a stratum keeps their row. The generator is seeded from
// (seed, sample) alone, so a sample is the same whichever thread makes it and
// on every platform.
Incidence curveballSample(const Incidence& observed, std::uint64_t seed, std::uint64_t sample,
                          std::int64_t trades, const std::vector<std::int32_t>& stratum = {});

// The trades per sample the check uses: enough that even the person with the
// fewest partners to trade with is expected to take part in floor(log2 R) + 5
// trades that change their row, R being the persons who can trade (the rule
// and its evidence are in null_model.cpp). 0 when no one can trade.
std::int64_t curveballTrades(const Incidence& observed,
                             const std::vector<std::int32_t>& stratum = {});

// What the check is run with; the run chooses every value (its defaults
// are the run's settings').
struct NullModelOptions {
  NullModelOptions() = default;
  // The three numbers; the progress, when wanted, is set apart.
  NullModelOptions(std::int64_t samples_, std::uint64_t seed_, std::int32_t threads_)
      : samples(samples_), seed(seed_), threads(threads_) {}

  std::int64_t samples = 0;  // R
  std::uint64_t seed = 0;
  std::int32_t threads = 1;  // at least 1; the result does not depend on it
  // Told the samples done of the total after each sample, one call at a
  // time, from whichever thread made it; may be empty.
  std::function<void(std::int64_t done, std::int64_t total)> progress;
};

struct SampleFigures {
  std::int64_t ties = 0;
  std::int32_t groupsOfThree = 0;  // groups with at least 3 members
  double modularity = 0.0;
};

// Mean and 95th percentile over the samples. The percentile is the nearest
// rank one: the smallest sample value that at least 95 % of the samples do not
// exceed (the ceil(0.95 R)-th smallest).
struct FigureSummary {
  double mean = 0.0;
  double percentile95 = 0.0;
};

struct FalsePositiveCheck {
  std::vector<SampleFigures> samples;  // by sample index
  FigureSummary ties;
  FigureSummary groupsOfThree;
  FigureSummary modularity;
};

FigureSummary summarise(const std::vector<double>& values);

// Runs the analysis on options.samples curveball samples, on up to
// options.threads threads (the calling one included), the trades kept within
// stratum as curveballSample says. With order (the visiting order of the
// peer groups, see findPeerGroups) the samples, and so the figures, are the
// same for the same records in any order. Cannot fail: if no further thread
// can be started, the calling thread does the work alone.
FalsePositiveCheck checkFalsePositives(const Incidence& observed, const BackboneOptions& analysis,
                                       const NullModelOptions& options,
                                       const std::vector<std::int32_t>& stratum = {},
                                       const std::vector<std::int32_t>& order = {});

// ---------------------------------------------------------------------------
// Centrality within the peer groups, from the legacy nomination counts g_i
// (group positions naming i). A group's base G_k is the mean count of its two
// most-nominated members (its only member's count, if one); a person's
// relative centrality is g_i / G_k, a group's centrality G_k / max_l G_l over
// the groups of its class; both are nuclear from 0.70, secondary from 0.30,
// peripheral below, the cut-offs decided in exact integer arithmetic. The
// combined (network) centrality, our rule after Farmer and Rodkin (1996):
// nuclear for a nuclear member of a nuclear group, secondary for a secondary
// member of a nuclear group and a nuclear member of a secondary group,
// peripheral for every other member of a group, isolated for a person in no
// group.

enum class CentralityClass { None, Peripheral, Secondary, Nuclear };
enum class NetworkCentrality { Isolated, Peripheral, Secondary, Nuclear };

struct GroupCentrality {
  std::int32_t size = 0;
  double base = 0.0;   // G_k
  double value = 0.0;  // gamma_k
  CentralityClass level = CentralityClass::None;
};

struct Centrality {
  std::vector<GroupCentrality> groups;     // groups[k - 1] for group k
  std::vector<double> relative;            // per slot; 0 for persons in no group
  std::vector<CentralityClass> persons;    // per slot; None for persons in no group
  std::vector<NetworkCentrality> network;  // per slot; Isolated for persons in no group
};

// nominations holds g_i per slot 0..N (slot 0 unused). classOfGroup holds a
// class per group (classOfGroup[k - 1] for group k; empty = one class): a
// group's centrality is relative to the top base of its class. A group whose
// base is 0 (possible only with counts from other data) gives its members
// and itself the value 0 and class None, and its members the network class
// peripheral.
Centrality computeCentrality(const PeerGroups& groups, const std::vector<std::int64_t>& nominations,
                             const std::vector<std::int32_t>& classOfGroup = {});

const char* centralityName(CentralityClass level);           // "nuclear", ...; "" for None
const char* networkCentralityName(NetworkCentrality level);  // "nuclear", ..., "isolated"

}  // namespace quorvane
