// picture: the classroom at a glance, one self-contained HTML page: a title
// naming the run's settings, a one-line result, the picture of persons,
// groups and the ties between them as inline SVG (one per class of a school
// file), the false-positive check drawn as histograms beside the run's
// summary sentences, and tables of the groups and persons that a small
// inline script sorts and filters.
//
// It owns the map's layout and the page's bytes. It receives the groups, the
// classes, the centrality classes, the ties and the check's sample values as
// plain data (it computes none of them), and it knows nothing of the run, the
// command line or the platform: the caller opens the file and hands it over,
// or takes the page as a string.
//
// Invariants of every layout (tested): no two circles of one picture overlap
// (their outlines included); no label box touches a circle; every circle and
// label box lies inside its picture's view box; no two group regions of one
// picture overlap; every tie line keeps its half width plus a unit clear of
// every circle but its two ends (it bends once around them where a straight
// line would not); a label crosses no line of its own group wherever one of
// its places allows (a hub whose ties leave it in every direction may keep
// one); the same input gives the same bytes on every platform,
// because every coordinate is decided by +, -, *, / and std::sqrt alone and
// printed from an integer number of tenths.
//
// Names are text, never markup: every byte sequence that is not valid UTF-8,
// every control character, every bidirectional embedding, override or
// isolate control and the non-characters U+FFFE and U+FFFF become U+FFFD;
// & < > " ' are escaped, and each name in the page's HTML sits in its own
// isolating element. The page loads no script, font or image from anywhere;
// the checkbox that shows the legacy-only ties works by CSS alone, and with
// scripts off the tables stay complete in their first order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace quorvane {

// ---- Input ----------------------------------------------------------------
//
// Everything the page shows comes from MapPageInput; nothing is computed from
// the data here but the layout. Persons are referred to by their index in
// MapPageInput::persons (0-based, the data file's person k is index k - 1 when
// the caller keeps the roster's order). Group numbers are the caller's (1..);
// the page lists groups in ascending number and gives the i-th smallest
// number the i-th colour.

enum class MapCentrality : std::uint8_t { kNone, kNuclear, kSecondary, kPeripheral };

// A class of a school file, named by its header record's word. Classes are
// listed in header order; a person refers to one by its index.
struct MapClass {
  std::string header;        // bytes as in the data file
  std::string verdict = {};  // plain text under the class's heading; empty: none
};

// One attribute of one person as the persons table shows it (an attribute
// file's peer context): the person's own value, the mean over their backbone
// partners and the mean over the other members of their group, each with 2
// decimals; a value that is not finite (a missing value, a mean of none)
// leaves its cell empty.
struct MapAttributeValues {
  double own = 0;
  double partners = 0;
  double group = 0;
};

struct MapPerson {
  std::string name;  // bytes as in the data file, any encoding
  // Circle area is proportional to it (negative counts as 0), but a circle
  // keeps a radius of at least 3.5 units (the most nominated: 18) so that
  // persons without nominations stay visible.
  std::int32_t nominations = 0;
  std::int32_t group = 0;                           // the person's group number; 0: in no group
  MapCentrality centrality = MapCentrality::kNone;  // the circle's outline; kNone: plain
  bool hasRelativeCentrality = false;               // false: the table's cell stays empty
  double relativeCentrality = 0;                    // shown with 3 decimals
  std::int32_t backboneTies = 0;                    // shown in the persons table only
  // On the roster but named by nobody: shown in no group, and the tooltip
  // says so.
  bool rosterOnly = false;
  // Index into MapPageInput::classes; -1 (or any index outside them): no
  // class. With two classes or more the page shows one picture per class.
  std::int32_t classIndex = -1;
  // Parallel to MapPageInput::attributes; a person with fewer entries shows
  // empty cells for the rest.
  std::vector<MapAttributeValues> attributes;
};

// One group's row of the groups table. Who belongs to a group (its members
// and its size) is taken from MapPerson::group alone, so the two cannot
// disagree; a group number that persons carry but no MapGroup describes gets
// a row with empty figures, and a MapGroup whose number no person carries is
// not shown.
struct MapGroup {
  std::int32_t number = 0;                          // 1..
  double base = 0;                                  // the group's base, 2 decimals
  double centralityValue = 0;                       // the group's centrality, 3 decimals
  MapCentrality centrality = MapCentrality::kNone;  // the group's class; kNone: empty
  // The split halves' stability of the group (3 decimals); the groups table
  // has the column, and the tooltips the value, when any group has one.
  bool hasStability = false;
  double stability = 0;
};

// An undirected tie between two persons (indices into MapPageInput::persons),
// in any order. backbone ties are drawn as solid lines whose width grows with
// the square root of cooccurrences (relative to the largest of the backbone);
// legacy-only ties (marked by the legacy tests, not in the backbone) as thin
// dashed lines, hidden until the reader ticks the page's checkbox "Show the
// legacy-only ties". Their cooccurrences does not change their width. A tie
// naming an index outside the persons, or a person with itself, is left out.
struct MapTie {
  std::int32_t first = 0;
  std::int32_t second = 0;
  std::int32_t cooccurrences = 0;  // groups naming both
  bool backbone = false;           // false: marked by the legacy tests only
};

// One figure of the false-positive check: the observed value, the value of
// each random sample, and the mean and 95th percentile of the samples as the
// analysis states them (the page draws the samples, it does not summarise
// them).
struct MapNullFigure {
  std::int64_t observed = 0;
  std::vector<std::int64_t> samples;
  double mean = 0;
  double percentile95 = 0;
};

// The false-positive check: the analysis repeated on random data with the
// same margins. samples == 0: not run, nothing drawn.
struct MapNullCheck {
  std::int64_t samples = 0;
  MapNullFigure groupsOfThree;  // groups of 3 members or more
  MapNullFigure ties;           // backbone ties
  // The group test of groups from the evidence: the classes tested (0: no
  // such test) and those whose groups stand.
  std::int64_t classesTested = 0;
  std::int64_t classesWithGroups = 0;
};

struct MapPageInput {
  // The title's settings, each as the run names it; an empty one is left out.
  std::string dataFileName;  // as typed
  std::string level;         // e.g. "05"
  std::string criterion;     // e.g. "E"
  std::string correction;    // e.g. "Benjamini-Hochberg"
  std::string model;         // the random data's model, e.g. "fixedrow"
  bool hasSeed = false;
  std::uint64_t seed = 0;
  std::vector<std::string> summary;  // the run's summary sentences, one paragraph each, plain text
  // One line of plain text below the one-line result (the whole file's
  // verdict); empty: none.
  std::string verdict;
  std::vector<MapClass> classes;  // in header order
  std::vector<MapPerson> persons;
  // The attribute names of an attribute file, in its order: the persons
  // table gains three columns for each (none when empty).
  std::vector<std::string> attributes;
  std::vector<MapGroup> groups;
  std::vector<MapTie> ties;
  MapNullCheck nullCheck;
};

// ---- Layout ---------------------------------------------------------------

// All lengths are integer tenths of an SVG user unit, so that the geometry
// tests compare exact integers and the page prints them without a double.
struct MapBox {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class LabelAnchor : std::uint8_t { kStart, kMiddle, kEnd };

struct PlacedLabel {
  std::int64_t x = 0, y = 0;  // the text's anchor point on its baseline
  LabelAnchor anchor = LabelAnchor::kStart;
  MapBox box;        // the estimated extent of the text
  std::string text;  // valid UTF-8, not escaped, perhaps shortened
};

// A person's circle (person >= 0), or in the overview a group's bubble
// (person = -1).
struct PlacedCircle {
  std::int32_t person = -1;
  std::int32_t group = 0;
  std::int64_t cx = 0, cy = 0, r = 0;
  PlacedLabel label;
};

// A tie's line from centre to centre, straight or, where a straight line
// would pass too near a third circle, through one bend point.
struct PlacedLine {
  std::int32_t from = 0, to = 0;  // indices into the picture's circles
  std::int64_t width = 0;
  bool backbone = true;
  bool betweenGroups = false;  // its persons are in two different groups
  bool bent = false;
  std::int64_t bendX = 0, bendY = 0;
};

struct PlacedCaption {
  std::int64_t x = 0, y = 0;  // baseline start
  std::string text;
};

// A group's region: a frame tinted with the group's colour, its caption at
// the top, every member's circle and label inside.
struct PlacedFrame {
  MapBox box;
  std::int32_t group = 0;
};

// A group's column of the overview chart: a bar whose height is the
// group's size, the size above it and the group's number below it.
struct PlacedBar {
  std::int32_t group = 0;
  std::size_t size = 0;
  MapBox bar;
  PlacedCaption name;     // "7", the group's number
  PlacedCaption figures;  // "12", its size
};

// Two groups of the overview joined by backbone ties: an arc below the
// chart from one column's middle to the other's, wider for more ties.
struct PlacedArc {
  std::int32_t first = 0, second = 0;  // group numbers
  std::int32_t ties = 0;
  std::int64_t x1 = 0, x2 = 0, y = 0;  // its ends on the line y
  std::int64_t depth = 0;              // how far below y its middle reaches
  std::int64_t width = 0;
};

enum class PictureKind : std::uint8_t { kWholeMap, kOverview, kGroup, kNoGroup };

// One SVG: its view box is 0 0 width height.
struct MapPicture {
  PictureKind kind = PictureKind::kWholeMap;
  std::int32_t group = 0;        // kGroup: the group's number
  std::int32_t classIndex = -1;  // the class it shows; -1: the whole file
  std::int64_t width = 0, height = 0;
  std::vector<PlacedCircle> circles;
  std::vector<PlacedLine> lines;
  std::vector<PlacedCaption> captions;
  std::vector<PlacedFrame> frames;
  std::vector<PlacedBar> bars;  // kOverview
  std::vector<PlacedArc> arcs;  // kOverview
};

// Up to kWholeMapLimit persons a class (or a file without classes) has one
// picture: its groups, each in its region, packed so that regions leave no
// gap wider than a region's margin and groups joined by ties lie near each
// other, with the ties between them drawn, and the persons in no group in
// rows below. Above it: a chart of the groups (a column per group by size,
// arcs joining the groups that backbone ties join), one picture per group,
// and one of the persons in no group.
inline constexpr std::size_t kWholeMapLimit = 150;

// With two classes or more the pictures come class by class in header
// order (each picture names its class), then those of the persons in no
// class, if any.
struct MapLayout {
  std::vector<MapPicture> pictures;
};

// Lays out the map. Deterministic; time at most quadratic in the size of the
// largest group or the number of groups of a picture (plus the ties), memory
// linear in persons and ties.
MapLayout layoutMap(const MapPageInput& input);

// ---- Page -----------------------------------------------------------------

// The whole page, UTF-8, lines ended by CR LF; the caller writes it.
std::string mapPageText(const MapPageInput& input);
// The same with the map laid out beforehand: layoutMap of an input with the
// same classes, persons and ties (the layout reads nothing else), so that a
// caller can lay the map out before the summary is known.
std::string mapPageText(const MapPageInput& input, const MapLayout& layout);

// ---- Text helpers (shared with the tests) ----------------------------------

// repairUtf8 and escapeHtml, the page's rules for names, are text's
// (text/text.h).
// The estimated width of valid UTF-8 text at the given font size, in tenths
// of a unit; generous, so that a real font rarely draws wider.
std::int64_t estimatedTextWidth(std::string_view utf8, std::int64_t fontSizeTenths);
// Value with the given number of decimals (at most 6), "." as decimal point,
// rounded as every number of the program is (fixedDecimalsText: half to even
// on the exact value); "n/a" if not finite.
std::string fixedDecimalText(double value, int decimals);

}  // namespace quorvane
