// backbone: which pairs of persons are named together more often than the
// margins of the data explain, the peer groups those pairs form, how far the
// same analysis finds groups in randomised data, and the centrality of each
// person within their group.
//
// Owns the classes of the incidence (who may be in which group), the two
// null models of a pair (the stochastic degree sequence model fitted to both
// margins, with its exact Poisson-binomial tail, and the fixed-row
// hypergeometric test), the Benjamini-Hochberg, Holm and discrete
// Benjamini-Hochberg corrections over the pairs of persons who share a
// class, the backbone ties they select, the Louvain peer groups of the
// backbone graph (refined, the best of several visiting orders), class by
// class, the curveball randomisation of the person-by-group incidence and
// the false-positive check built on it, and the group and person
// centrality. It takes plain inputs and returns plain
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
// groupStart are the groups that name anyone; groupCount (n) is their number:
// a record that names no one is no group of the analysis. Every group belongs
// to one class (a T record of the data starts one); a person may be in the
// groups of the classes whose groups name them, and in no other.
// Invariant: groupStart holds one entry per listed group plus a final one,
// starts at 0 and never decreases; members[groupStart[k] .. groupStart[k+1])
// are the distinct slots group k names, in ascending order; groupClass holds
// one class, 0..classCount - 1, per listed group.
struct Incidence {
  std::int32_t personCount = 0;
  std::int64_t groupCount = 0;
  std::vector<std::int32_t> members;
  std::vector<std::size_t> groupStart{0};
  std::int32_t classCount = 1;
  std::vector<std::int32_t> groupClass;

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
// inside a record listed each time), recordClass[r] its class (0-based, below
// classCount; empty: every record in class 0 of one). Repeats inside a record
// count once; records without members are left out.
Incidence incidenceFromRecords(std::int32_t personCount,
                               const std::vector<std::int32_t>& recordedMembers,
                               const std::vector<std::size_t>& recordStart,
                               const std::vector<std::int32_t>& recordClass = {},
                               std::int32_t classCount = 1);

// g'_i: the number of groups naming each person (slot 0 unused, 0).
std::vector<std::int64_t> groupsNaming(const Incidence& incidence);

// ---------------------------------------------------------------------------
// Classes: which persons may be in which groups.

// Invariant: classGroupStart has classCount + 1 entries and classGroups the
// listed groups class by class, ascending; personClassStart has personCount + 2
// entries by slot, personClasses each person's classes ascending and
// personClassGroups, parallel to it, how many groups of that class name the
// person (at least 1). Persons with the same classes share a stratum,
// numbered 1..stratumCount by smallest slot (stratum[0] = 0): the curveball
// trades keep the constraint by trading only within a stratum. rank puts the
// classes in an order that does not depend on the order of the records
// (by their groups, each seen as its members' places in the visiting
// order), but for classes holding the same groups, which are
// interchangeable. Wherever the order of classes could change a result (the
// sums of the fit, a person's home class), it is the order of rank.
struct ClassLayout {
  std::int32_t classCount = 0;
  std::vector<std::size_t> classGroupStart;
  std::vector<std::int32_t> classGroups;
  std::vector<std::int64_t> classPersons;  // persons each class allows
  std::vector<std::size_t> personClassStart;
  std::vector<std::int32_t> personClasses;
  std::vector<std::int64_t> personClassGroups;
  std::vector<std::int32_t> stratum;  // per slot 0..N
  std::int32_t stratumCount = 0;
  std::vector<std::int32_t> rank;  // per class: 0..classCount - 1
};
// order: every slot 1..N once, in visiting order (see findPeerGroups); empty
// = slot order.
ClassLayout classLayout(const Incidence& incidence, const std::vector<std::int32_t>& order = {});

// The multiple-testing family: the unordered pairs of persons who share at
// least one class, the only pairs the null models let be named together.
// N(N-1)/2 for one class.
std::int64_t pairsSharingAClass(const ClassLayout& layout);

// ---------------------------------------------------------------------------
// The stochastic degree sequence model: the chance that person i is in group
// k of class c is p_ik = x_ic y_k / (1 + x_ic y_k) when c is one of i's
// classes, 0 otherwise, with x and y fitted so that every person's expected
// number of groups of each of their classes is the number of that class's
// groups naming them (g'_ic, summing to g'_i) and every group's expected size
// is s'_k. A person named in two classes thus keeps where they are named: one
// x over both would spread their groups evenly over the two classes and make
// their ties in the class they belong to look far stronger than they are.
// Each class is fitted as if it were a file of its own.
//
// A row is a person in one of their classes (the entries of the layout's
// personClasses); rows of the same class and g'_ic share x, groups of the
// same class and size share y: the fit works on these types. Cells whose
// value the margins force are fixed first, repeatedly until none is left: a
// row or group whose remaining margin is 0 (p = 0 on its open cells) or the
// number of its open cells (p = 1), each fixed cell taken off the margins of
// the other side. The open cells are then fitted by alternating exact solves:
// for the rows given y, then for the groups given x, each a one-dimensional
// monotone equation solved by Newton's method from below; until every
// expected margin is within 1e-12 (relative, absolute below 1) of the
// observed one. Only +, -, *, / are used.
struct TwoMarginModel {
  std::vector<std::int32_t> rowType;    // per row (entry of the layout's personClasses)
  std::vector<std::size_t> rowStart;    // per slot 0..N+1: where the slot's rows start
  std::vector<std::int32_t> rowClass;   // per row: its class
  std::vector<std::int32_t> groupType;  // per listed group
  std::vector<std::int32_t> typeClass;  // per row type: its class
  // The cells of each row type: cellStart per type (+1), the group types of
  // its class ascending, p and 1 - p (each made without a subtraction).
  std::vector<std::size_t> cellStart;
  std::vector<std::int32_t> cellGroupType;
  std::vector<double> cellP;
  std::vector<double> cellQ;
  std::vector<std::int64_t> groupTypeCount;  // groups of each group type
  std::vector<std::int32_t> groupTypeClass;  // the class of each group type
  double largestMarginError = 0.0;           // max |expected - observed| over rows and groups
  std::int32_t sweeps = 0;                   // alternating solves made
  bool converged = true;                     // within 1e-12; false only if the sweeps ran out

  // p_ik for a slot and a listed group (0 where the classes forbid it).
  double probability(std::int32_t slot, std::size_t group) const;
};
// Types are numbered in the order of their keys (rows: the rank of their
// class, then g'_ic; groups: the rank of their class, then size), so that
// the fit and the tails add their terms in an order that the order of the
// records does not change.
TwoMarginModel fitTwoMargins(const Incidence& incidence, const ClassLayout& layout);

// Trials of one kind: `count` independent trials, each a success with chance
// p and a failure with chance q = 1 - p (both given, so that neither is made
// by a subtraction).
struct TrialKind {
  double p = 0.0;
  double q = 1.0;
  std::int64_t count = 1;
};

// P(X >= c) for X the number of successes of the trials of every kind: every
// c from 0 to the largest wanted, tail[c]. The count is kept over
// 0..largest with the top state absorbing (at least largest). Each kind's
// count is its binomial, built directly: q^count (by repeated squaring for
// many trials, so a kind of a million groups costs some forty products),
// then each term from the one before by the ratio of the two, the top state
// as the sum of the terms from the top on; the kinds are then joined by
// capped products, which skip the terms that are 0 as doubles. Every step
// adds, multiplies or divides non-negative numbers, so the relative error
// stays a few units of rounding per step, and values below the normal range
// lose only 2^-1075 absolutely per step (gradual underflow): relative 1e-9
// holds for tails down to 1e-300.
std::vector<double> poissonBinomialTails(const std::vector<TrialKind>& kinds, std::int64_t largest);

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

// How the co-occurrence of a pair is tested. Sdsm: c'_ij against the
// Poisson-binomial distribution of the stochastic degree sequence model, its
// chances p_ik p_jk over the groups of the classes both may be in. FixedRow:
// the hypergeometric test with the population of the groups of the classes
// both may be in (n_ij) and g'_i, g'_j counted within those groups.
enum class PairModel { Sdsm, FixedRow };

// How closely the two-margin model met the margins, for the summary.
struct FitReport {
  bool fitted = false;  // an Sdsm test was made
  bool converged = true;
  double largestMarginError = 0.0;
  std::int32_t sweeps = 0;
};

struct PairTests {
  std::int64_t totalPairs = 0;  // the family: pairs sharing a class; the unlisted have p = 1
  std::vector<PairTest> pairs;  // every pair with c' >= 1, by first, then second
  FitReport fit;
};

// Counts c'_ij for every pair that shares a group and tests it under the
// model. Memory beyond the result: O(N + size of B) and, for Sdsm, one tail
// table per pair of person types met.
// order: the visiting order (see findPeerGroups), which makes the fit's sums,
// and so every last bit of the p-values, independent of the order of the
// records; empty = slot order. room: a list whose memory the result's pairs
// take (emptied first), so that the samples of the false-positive check,
// analysed one after another, reuse one list instead of faulting in a fresh
// one each.
// The attainable p-values of every test of the family (the pairs sharing a
// class, named together or not), grouped by null distribution: the
// distribution of k has tests[k] tests of the family and the attainable
// p-values below 1 in values[start[k] .. start[k + 1]), descending, down to
// the first at or below the smallest p-value of the listed pairs (smaller
// ones can never be the largest attainable value at or below a listed p).
// Where a listed pair has a p-value, the value is that p-value bit for bit.
struct AttainableValues {
  std::vector<std::int64_t> tests;
  std::vector<std::size_t> start{0};
  std::vector<double> values;
};

PairTests testPairs(const Incidence& incidence, PairModel model,
                    const std::vector<std::int32_t>& order = {}, std::vector<PairTest> room = {},
                    AttainableValues* attainable = nullptr);

// ---------------------------------------------------------------------------
// Corrections for testing every unordered pair. Both take the p-values of the
// listed pairs and the total number of tests; the unlisted tests have p = 1
// and are handled by their count, never materialised. The results are in the
// order of p, each capped at 1; tied p-values get equal adjusted values.

// Benjamini-Hochberg q-values: q_(k) = min over j >= k of totalTests p_(j) / j.
std::vector<double> benjaminiHochberg(const std::vector<double>& p, std::int64_t totalTests);
// Holm adjusted p-values: max over j <= k of (totalTests - j + 1) p_(j).
std::vector<double> holm(const std::vector<double>& p, std::int64_t totalTests);

// DiscreteBH: the discrete Benjamini-Hochberg procedure of Heyse (2011),
// which counts each test by the attainable p-values of its own null
// distribution (see discreteQValues).
enum class Correction { BenjaminiHochberg, Holm, None, DiscreteBH };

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
  std::vector<std::int32_t> sizes;    // sizes[k - 1]: members of group k
  double modularity = 0.0;            // Q of the partition on the backbone graph; 0 without ties
  std::vector<std::int32_t> classOf;  // classOf[k - 1]: the class of group k (0-based)
};

// The slots 1..N in the byte order of their names (names per slot, slot 0
// unused; the names are distinct): the visiting order that makes the groups
// independent of the order of the records.
std::vector<std::int32_t> nameOrder(const std::vector<std::string>& names);

// order: every slot 1..N once, in visiting order; empty = slot order.
// One pass of Louvain in that order alone: the groups of earlier versions,
// kept for the runs that ask for them (CommunitySearch::SingleOrder).
PeerGroups findPeerGroups(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                          const std::vector<std::int32_t>& order = {});

// How the communities of a graph are searched. SingleOrder: findPeerGroups,
// and a person whose ties weigh the same in two classes goes to the class of
// lowest rank. BestOfOrders: findBestPeerGroups, and such a person goes where
// their partners are (see findPeerGroupsByClass).
enum class CommunitySearch { SingleOrder, BestOfOrders };

// The resolution gamma = numerator / denominator of modularity, Q = sum over
// the communities of in_C / 2m - gamma (tot_C / 2m)^2 (Reichardt and
// Bornholdt 2006). Above 1 it favours smaller communities: modularity at 1
// merges two small groups as soon as the weight between them is large
// against the whole graph's (Fortunato and Barthelemy 2007).
struct Resolution {
  std::int64_t numerator = 1;
  std::int64_t denominator = 1;
};

// The resolution of the groups from the whole evidence. Every pair named
// together is an edge there, noise included, so that at 1 peer groups of two
// to four merge with their neighbours; 7/4 resolves them without splitting
// the larger ones (docs/peer-groups.md gives the measurements).
inline constexpr Resolution kEvidenceResolution{7, 4};

// The visiting orders findBestPeerGroups tries: the given order first, then
// orders made from it by hashes of each person's place in it with fixed
// seeds (so they too follow the names, not the records).
constexpr std::int32_t kVisitingOrders = 8;

// Louvain with a refinement step (Traag, Waltman and van Eck 2019, "From
// Louvain to Leiden: guaranteeing well-connected communities") after each
// moving phase, run in kVisitingOrders visiting orders; the partition of the
// highest modularity wins (compared exactly; on a tie the earlier order).
// Every community is connected: one that is not is split into its
// components, which never lowers modularity. Deterministic, exact integer
// gains (weights up to 2^40 and their sums kept in 128 bits); groups
// numbered as by findPeerGroups.
PeerGroups findBestPeerGroups(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                              const std::vector<std::int32_t>& order = {},
                              Resolution resolution = {});

// The peer groups class by class, so that no group spans two classes: each
// person belongs to the class, among theirs, where their backbone ties weigh
// most (on a tie the class of lowest rank); Louvain runs on each class's
// ties between its own persons, visiting them in order (the order the
// layout was made with). Groups are numbered 1.. by
// smallest slot over the whole file, and Q is that of the partition on the
// whole backbone graph. With one class the same as findPeerGroups.
// With CommunitySearch::BestOfOrders, a person whose ties weigh the same in
// two or more classes goes, among those, to the class where their partners
// already placed carry the most weight, settled in rounds; only where no
// partner decides it, the class of lowest rank (the first such person in the
// visiting order first, then rounds again), and Louvain is
// findBestPeerGroups.
PeerGroups findPeerGroupsByClass(const ClassLayout& layout, std::int32_t personCount,
                                 const std::vector<BackboneTie>& ties,
                                 const std::vector<std::int32_t>& order = {},
                                 CommunitySearch search = CommunitySearch::BestOfOrders,
                                 Resolution resolution = {});

// Modularity of any partition of the backbone graph's nodes (groupOf per slot;
// only the persons with a tie count): (2m sum in_C - gamma sum tot_C^2) /
// (2m)^2, made in integers and divided once.
double modularity(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                  const std::vector<std::int32_t>& groupOf, Resolution resolution = {});

std::int32_t groupsWithAtLeast(const PeerGroups& groups, std::int32_t members);

// ---------------------------------------------------------------------------
// The whole analysis of one incidence.

// What the analysis is run with; the run chooses every value (the defaults
// are the run's settings').
// How the peer groups are found. Backbone: Louvain on the backbone ties,
// weighted by c'_ij. Evidence: Louvain on every pair named together, weighted
// by the evidence of its exact test (evidenceTies), each class's groups then
// tested against the randomisations (testGroups).
enum class GroupMethod { Backbone, Evidence };

struct BackboneOptions {
  double level = 0.0;  // 0.05, 0.025 or 0.01; negative: no pair is a tie
  Correction correction = Correction::None;
  PairModel model = PairModel::FixedRow;
  GroupMethod groups = GroupMethod::Backbone;
  CommunitySearch communities = CommunitySearch::BestOfOrders;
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
  std::vector<double> dbh;  // parallel to p when made with attainable values, else empty
};

// The values benjaminiHochberg and holm give the listed pairs, bit for bit,
// made from the distinct p-values and their counts; with attainable, also
// the discrete q-values (discreteQValues).
AdjustedValues adjustValues(const PairTests& tests, const AttainableValues* attainable = nullptr);

// Heyse's discrete q-values of ascending distinct p-values (counts: how many
// listed tests have each; the unlisted tests of the family have p = 1):
// with F(t) the sum over the family's tests of the largest attainable
// p-value at or below t (0 if none), q_(k) = min over j >= k of
// min(1, F(p_(j)) / j), j the last rank of a tied run. With continuous
// tests F(t) = m t and these are the Benjamini-Hochberg q-values; a test
// whose smallest attainable p-value lies above t adds nothing to F(t), so a
// family of many tests that cannot reach small p-values costs less. F is
// swept once over the attainable values in ascending order.
std::vector<double> discreteQValues(const std::vector<double>& p,
                                    const std::vector<std::int64_t>& counts,
                                    const AttainableValues& attainable);

struct Adjusted {
  double q = 1.0;
  double holm = 1.0;
  double dbh = 1.0;
};
// The adjusted values of a listed pair's p-value (1 and 1 for one not kept).
Adjusted adjustedValue(const AdjustedValues& values, double p);

struct BackboneAnalysis {
  PairTests tests;
  AdjustedValues adjusted;
  std::vector<BackboneTie> ties;
  // With GroupMethod::Evidence: the weighted graph of every pair named
  // together, whose communities are the groups (their Q is on this graph),
  // and each class's Q of its groups on it, the statistic of the group test.
  std::vector<BackboneTie> evidence;
  std::vector<double> classModularity;
  PeerGroups groups;
};

// ---------------------------------------------------------------------------
// Groups from the whole evidence.

// -ln p for 0 <= p <= 1, made with +, -, *, / alone after an exact split of p
// into its binary exponent and mantissa, so that every platform gives the
// same bits. p = 0 (an underflowed tail) gives -ln of the smallest subnormal.
double negativeLog(double p);

// Every tested pair as an edge weighted by -ln p in fixed point: -ln p is
// scaled by 2^16 and rounded, then every weight halved (rounding to nearest)
// as often as needed to keep twice their sum within 2^31, so that the exact
// integer gains and Q of Louvain cannot overflow; edges of weight 0 are left
// out. In the order of tests.pairs.
std::vector<BackboneTie> evidenceTies(const PairTests& tests);

// The incidence of the first `records` records (as incidenceFromRecords
// takes them) without the reports that repeat, as a set of persons, an
// earlier report of the same informant in the same class (informantOf per
// record, 0 = before any informant: never left out). One informant saying
// the same thing twice is not two informants agreeing: the evidence counts
// it once. repeated, when given, is told how many reports were left out.
Incidence incidenceOfFirstReports(std::int32_t personCount,
                                  const std::vector<std::int32_t>& recordedMembers,
                                  const std::vector<std::size_t>& recordStart,
                                  const std::vector<std::int32_t>& recordClass,
                                  std::int32_t classCount,
                                  const std::vector<std::int32_t>& informantOf, std::size_t records,
                                  std::int64_t* repeated = nullptr);

// The evidence graph of analysis.tests, its groups class by class
// (findPeerGroupsByClass in the visiting order) and their Q per class.
void addEvidenceGroups(BackboneAnalysis& analysis, const Incidence& incidence,
                       const std::vector<std::int32_t>& order);

// Per class (classOf of the groups), Q at the resolution of that class's
// groups on the edges between its grouped persons: the statistic each
// class's groups are tested by. 0 for a class without such edges.
std::vector<double> classModularities(std::int32_t classCount, std::int32_t personCount,
                                      const std::vector<BackboneTie>& edges,
                                      const PeerGroups& groups, Resolution resolution);

// The groups without those of the classes whose keep is false: their persons
// are in no group; the rest renumbered 1.. by smallest slot. Q is left as it
// was (that of the partition found).
PeerGroups keepGroupsOfClasses(const PeerGroups& groups, const std::vector<bool>& keep);

// order: the visiting order of the peer groups (see findPeerGroups).
// room: as for testPairs.
BackboneAnalysis analyseBackbone(const Incidence& incidence, const BackboneOptions& options,
                                 const std::vector<std::int32_t>& order = {},
                                 std::vector<PairTest> room = {});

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

// Whether some trade can change the incidence, the curveball's trades kept
// within the classes' strata (curveballTrades > 0): when none can, every
// sample of the check is the observed incidence.
bool samplesCanDiffer(const Incidence& observed);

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
  // With GroupMethod::Evidence: each observed class's Q in the sample, by the
  // observed class's index.
  std::vector<double> classModularity;
};

// Mean and 95th percentile over the samples. The percentile is the nearest
// rank one: the smallest sample value that at least 95 % of the samples do not
// exceed (the ceil(0.95 R)-th smallest).
struct FigureSummary {
  double mean = 0.0;
  double percentile95 = 0.0;
};

// The test of one class's groups: its observed Q against the Q the same
// procedure gives the class in the samples. p = (1 + at least as high) /
// (1 + samples) over all samples, or, once stopped early (Besag and Clifford
// 1991), at least as high / samples seen; q is its Benjamini-Hochberg value
// over the classes, and the groups stand when q is at or below the level.
struct ClassVerdict {
  double observed = 0.0;
  std::int64_t samples = 0;  // samples the class was compared with
  std::int64_t atLeastAsHigh = 0;
  double p = 1.0;
  double q = 1.0;
  bool structure = false;
};

struct FalsePositiveCheck {
  std::vector<SampleFigures> samples;  // by sample index
  FigureSummary ties;
  FigureSummary groupsOfThree;
  FigureSummary modularity;
  std::vector<ClassVerdict> classes;  // with GroupMethod::Evidence, per class
};

// The level of the group test: the run's level, but at most .01. The
// randomisations keep both margins but not how one informant's reports hang
// together (an informant who sorts the class into disjoint groups), and on
// structureless files of such shapes the test at .05 finds groups in up to
// 12 % of them; at .01 in at most 5 % (docs/peer-groups.md).
constexpr double kGroupTestLevel = 0.01;
inline double groupTestLevel(double level) {
  return level < kGroupTestLevel ? level : kGroupTestLevel;
}

// The samples the group test draws at most: enough that a class beating them
// all passes Benjamini-Hochberg over every class at the level, p = 1 / (1 +
// samples) <= level / classes, and at least asked.
std::int64_t groupTestSamples(std::int64_t asked, std::int32_t classes, double level);

// Sequential stopping: a class is done once this many samples reach its
// observed Q; the samples are drawn in rounds of kGroupTestRound, and the
// test stops after the first round in which every class is done.
constexpr std::int64_t kGroupTestExceedances = 10;
constexpr std::int64_t kGroupTestRound = 20;

// The classes' verdicts from their p-values: BH over the classes at level.
void decideClasses(std::vector<ClassVerdict>& classes, double level);

FigureSummary summarise(const std::vector<double>& values);

// Runs the analysis on options.samples curveball samples, on up to
// options.threads threads (the calling one included), the trades kept within
// stratum as curveballSample says. With order (the visiting order of the
// peer groups, see findPeerGroups) the samples, and so the figures, are the
// same for the same records in any order. Cannot fail: if no further thread
// can be started, the calling thread does the work alone.
// With GroupMethod::Evidence the check is the group test: observedClasses
// holds each class's observed Q (analysis.classModularity), the samples are
// drawn in rounds until every class is decided or groupTestSamples are
// drawn, and classes holds the verdicts.
FalsePositiveCheck checkFalsePositives(const Incidence& observed, const BackboneOptions& analysis,
                                       const NullModelOptions& options,
                                       const std::vector<std::int32_t>& stratum = {},
                                       const std::vector<std::int32_t>& order = {},
                                       const std::vector<double>& observedClasses = {});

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
