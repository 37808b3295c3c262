// picture: the classroom at a glance, one self-contained HTML page with the
// map of persons, groups and ties as inline SVG, the run's summary sentences
// and plain tables of the groups and the persons.
//
// It owns the map's layout and the page's bytes. It receives the groups, the
// centrality classes and the ties as plain data (it computes none of them),
// and it knows nothing of the run, the command line or the platform: the
// caller opens the file and hands it over, or takes the page as a string.
//
// Invariants of every layout (tested): no two circles of one picture overlap
// (their outlines included); no label box touches a circle; every circle and
// label box lies inside its picture's view box; the same input gives the same
// bytes on every platform, because every coordinate is decided by +, -, *, /
// and std::sqrt alone and printed from an integer number of tenths.
//
// Names are text, never markup: every byte sequence that is not valid UTF-8,
// and every control character, becomes U+FFFD, and & < > " ' are escaped.
// The page loads no script, font or image from anywhere; the checkbox that
// shows the legacy-only ties works by CSS alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/io.h"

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

struct MapPageInput {
  std::string dataFileName;          // for the title, as typed
  std::string level;                 // as the run names it, e.g. "05"
  std::string criterion;             // e.g. "E"
  std::vector<std::string> summary;  // the run's summary sentences, one paragraph each, plain text
  std::vector<MapPerson> persons;
  std::vector<MapGroup> groups;
  std::vector<MapTie> ties;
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

struct PlacedLine {
  std::int32_t from = 0, to = 0;  // indices into the picture's circles
  std::int64_t width = 0;
  bool backbone = true;
};

struct PlacedCaption {
  std::int64_t x = 0, y = 0;  // baseline start
  std::string text;
};

enum class PictureKind : std::uint8_t { kWholeMap, kOverview, kGroup, kNoGroup };

// One SVG: its view box is 0 0 width height.
struct MapPicture {
  PictureKind kind = PictureKind::kWholeMap;
  std::int32_t group = 0;  // kGroup: the group's number
  std::int64_t width = 0, height = 0;
  std::vector<PlacedCircle> circles;
  std::vector<PlacedLine> lines;
  std::vector<PlacedCaption> captions;
  std::vector<MapBox> frames;  // a light frame around each group
};

// Up to kWholeMapLimit persons the page holds one picture, the whole map.
// Above it: an overview of the groups (one bubble per group, area by size,
// lines by the backbone ties between groups), one picture per group, and one
// of the persons in no group.
inline constexpr std::size_t kWholeMapLimit = 150;

struct MapLayout {
  std::vector<MapPicture> pictures;
};

// Lays out the map. Deterministic; time at most quadratic in the size of the
// largest group (plus the ties), memory linear in persons and ties.
MapLayout layoutMap(const MapPageInput& input);

// ---- Page -----------------------------------------------------------------

// The whole page, UTF-8, lines ended by CR LF.
std::string mapPageText(const MapPageInput& input);
// Writes mapPageText to an open file; failures are the io layer's.
void writeMapPage(OutputFile& file, const MapPageInput& input);

// ---- Text helpers (shared with the tests) ----------------------------------

// repairUtf8 and escapeHtml, the page's rules for names, are text's
// (text/text.h).
// The estimated width of valid UTF-8 text at the given font size, in tenths
// of a unit; generous, so that a real font rarely draws wider.
std::int64_t estimatedTextWidth(std::string_view utf8, std::int64_t fontSizeTenths);
// Value with the given number of decimals (at most 6), "." as decimal point:
// value * 10^decimals (one IEEE product, the same on every platform) rounded
// half away from zero; "n/a" if not finite or beyond 9e15 units.
std::string fixedDecimalText(double value, int decimals);

}  // namespace quorvane
