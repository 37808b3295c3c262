// The map's layout: a force-directed layout per group from a spiral start,
// circles pushed apart, every tie routed around the third circles (one bend
// where a straight line would pass too near one), labels placed beside
// their circles off the group's ties (a small dense group that leaves them
// on its ties stands on a ring instead); then the groups' regions packed
// beside each other, those joined by ties together, the persons in no group
// set in rows below, the ties between groups routed, and labels that they
// cross moved where none does. A large section instead gets a chart of its
// groups and a picture per group.
//
// Everything that decides a coordinate uses +, -, *, / and std::sqrt only
// (turns by literal cosines and sines), with a fixed number of iterations
// and no random numbers, so every platform computes the same doubles; they
// are then rounded to integer tenths, and every guarantee (no overlap,
// labels off circles, lines off third circles, inside the view box) is
// checked and enforced on those integers.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture/picture.h"

namespace quorvane {
namespace {

// Lengths in units (doubles) for the forces, in tenths (integers) once placed.
constexpr std::int64_t kLabelFont = 110;    // tenths: 11 units
constexpr std::int64_t kCaptionFont = 130;  // tenths
constexpr double kLargestRadius = 18.0;
constexpr double kSmallestRadius = 3.5;
constexpr double kCircleGap = 6.0;            // between two circles' edges
constexpr std::int64_t kOutlineRoom = 30;     // tenths a circle's outline may reach out
constexpr std::int64_t kLabelOffset = 30;     // tenths from a circle's edge to its label
constexpr std::int64_t kLabelClearance = 15;  // tenths a label keeps from other circles
constexpr std::int64_t kLabelGap = 10;        // tenths between two labels
constexpr std::int64_t kPadding = 100;        // tenths around a group's content
constexpr std::int64_t kGroupSpacing = 100;   // tenths between group frames: a margin
constexpr std::int64_t kCaptionHeight = 200;  // tenths for a caption line
constexpr std::size_t kLabelCodePoints = 24;  // longer names are shortened in the picture

// The pull to the centre: in a group it only gathers pieces without ties.
constexpr double kGroupGravity = 0.6;

// The golden angle's rotation, for the spiral start (literals, not cos/sin).
constexpr double kSpiralCos = -0.7373688780783197;
constexpr double kSpiralSin = 0.6754902942615238;

struct Node {
  double r = 0;  // units
  double x = 0, y = 0;
  std::int32_t person = -1;
  std::int32_t group = 0;
  std::string label;
  std::int64_t labelWidth = 0;  // tenths
};

struct Edge {
  std::int32_t a = 0, b = 0;
  double weight = 1;  // 0.5 .. 1
};

std::int64_t toTenths(double units) {
  return std::llround(units * 10.0);
}

std::string shortenedLabel(const std::string& name) {
  std::string valid = repairUtf8(name);
  std::size_t codePoints = 0;
  for (std::size_t i = 0; i < valid.size();
       i += decodeUtf8(std::string_view(valid).substr(i)).length) {
    if (codePoints == kLabelCodePoints) return valid.substr(0, i) + "\xE2\x80\xA6";
    ++codePoints;
  }
  return valid;
}

// ---- Forces ----------------------------------------------------------------

void placeOnSpiral(std::vector<Node>& nodes, double spacing) {
  double c = 1, s = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    double radius = spacing * std::sqrt(static_cast<double>(i) + 0.5);
    nodes[i].x = radius * c;
    nodes[i].y = radius * s;
    double nc = c * kSpiralCos - s * kSpiralSin;
    double ns = c * kSpiralSin + s * kSpiralCos;
    // Renormalise, so that the rounding of many rotations does not grow.
    double length = std::sqrt(nc * nc + ns * ns);
    c = nc / length;
    s = ns / length;
  }
}

// Fruchterman and Reingold's forces with a linear cooling schedule and a
// pull to the centre, which keeps pieces without ties near the rest. The
// iteration count falls for large groups so that the whole stays below
// quadratic time overall.
void runForces(std::vector<Node>& nodes, const std::vector<Edge>& edges, double ideal,
               double gravity) {
  std::size_t n = nodes.size();
  if (n < 2) return;
  int iterations = n <= 60 ? 300 : std::max(40, static_cast<int>(18000 / n));
  std::vector<double> dx(n), dy(n);
  double k2 = ideal * ideal;
  double start = ideal * 0.2 * std::sqrt(static_cast<double>(n)) + ideal;
  for (int it = 0; it < iterations; ++it) {
    double temperature = start * (1.0 - static_cast<double>(it) / iterations) + ideal * 0.01;
    for (std::size_t i = 0; i < n; ++i) {
      dx[i] = -nodes[i].x * gravity;
      dy[i] = -nodes[i].y * gravity;
    }
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        double ex = nodes[i].x - nodes[j].x, ey = nodes[i].y - nodes[j].y;
        double d2 = ex * ex + ey * ey;
        if (d2 < 1e-6) {
          ex = 0.01 * static_cast<double>(j - i);
          ey = 0.01;
          d2 = ex * ex + ey * ey;
        }
        double reach = nodes[i].r + nodes[j].r;
        double f = (k2 + reach * reach) / d2;  // k^2 / d, as a factor of the vector
        dx[i] += ex * f;
        dy[i] += ey * f;
        dx[j] -= ex * f;
        dy[j] -= ey * f;
      }
    }
    for (const Edge& e : edges) {
      std::size_t a = static_cast<std::size_t>(e.a), b = static_cast<std::size_t>(e.b);
      double ex = nodes[a].x - nodes[b].x, ey = nodes[a].y - nodes[b].y;
      double d = std::sqrt(ex * ex + ey * ey);
      double f = d / ideal * e.weight;  // d^2 / k, as a factor of the vector
      dx[a] -= ex * f;
      dy[a] -= ey * f;
      dx[b] += ex * f;
      dy[b] += ey * f;
    }
    for (std::size_t i = 0; i < n; ++i) {
      double length = std::sqrt(dx[i] * dx[i] + dy[i] * dy[i]);
      if (length <= 0) continue;
      double step = std::min(length, temperature) / length;
      nodes[i].x += dx[i] * step;
      nodes[i].y += dy[i] * step;
    }
  }
}

// Pushes overlapping pairs apart a few times, then scales the whole about its
// centre until every pair is at least kCircleGap apart: scaling keeps the
// shape and cannot fail once no two centres coincide, which the first loop
// makes sure of.
void separateCircles(std::vector<Node>& nodes) {
  std::size_t n = nodes.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (nodes[i].x == nodes[j].x && nodes[i].y == nodes[j].y) {
        nodes[j].x += nodes[i].r + nodes[j].r + kCircleGap;
      }
    }
  }
  for (int pass = 0; pass < 30; ++pass) {
    bool moved = false;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        double ex = nodes[j].x - nodes[i].x, ey = nodes[j].y - nodes[i].y;
        double need = nodes[i].r + nodes[j].r + kCircleGap;
        double d2 = ex * ex + ey * ey;
        if (d2 >= need * need || d2 <= 0) continue;
        double d = std::sqrt(d2);
        double push = (need - d) / d * 0.5;
        nodes[i].x -= ex * push;
        nodes[i].y -= ey * push;
        nodes[j].x += ex * push;
        nodes[j].y += ey * push;
        moved = true;
      }
    }
    if (!moved) break;
  }
  double scale = 1;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      double ex = nodes[j].x - nodes[i].x, ey = nodes[j].y - nodes[i].y;
      double d = std::sqrt(ex * ex + ey * ey);
      double need = nodes[i].r + nodes[j].r + kCircleGap;
      if (d > 0 && d < need) scale = std::max(scale, need / d);
    }
  }
  for (Node& node : nodes) {
    node.x *= scale;
    node.y *= scale;
  }
}

// ---- Placing in tenths -------------------------------------------------------

bool boxesMeet(const MapBox& a, const MapBox& b, std::int64_t gap) {
  return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap &&
         b.top < a.bottom + gap;
}

bool boxMeetsCircle(const MapBox& box, const PlacedCircle& c, std::int64_t clearance) {
  std::int64_t qx = std::clamp(c.cx, box.left, box.right);
  std::int64_t qy = std::clamp(c.cy, box.top, box.bottom);
  std::int64_t ex = c.cx - qx, ey = c.cy - qy;
  std::int64_t reach = c.r + clearance;
  return ex * ex + ey * ey < reach * reach;
}

// The label of circle c at one of kLabelPlaces places around it, nearest
// first: the eight beside it, right first; then in each of kDirections
// directions, so that a label finds a gap between the ties that leave its
// circle; then the eight a little farther out; then the directions at
// kReaches - 1 greater distances.
constexpr int kDirections = 24;
constexpr int kReaches = 4;
constexpr int kNearPlaces = 8 + kDirections;
constexpr int kLabelPlaces = kNearPlaces + 8 + kDirections * (kReaches - 1);
constexpr std::int64_t kFartherLabel = 90;  // tenths
// A 15 degree turn (literals, not cos/sin).
constexpr double kTurnCos = 0.9659258262890683;
constexpr double kTurnSin = 0.25881904510252074;

// The unit vector of direction k (k * 15 degrees from the right, turning
// down the page), by repeated turns.
std::pair<double, double> direction(int k) {
  double c = 1, s = 0;
  for (int i = 0; i < k; ++i) {
    const double nc = c * kTurnCos - s * kTurnSin;
    s = c * kTurnSin + s * kTurnCos;
    c = nc;
  }
  return {c, s};
}

// Whether a place stands farther from its circle than the near ones.
bool farPlace(int place) {
  return place >= kNearPlaces;
}

PlacedLabel labelCandidate(const PlacedCircle& c, std::int64_t width, int place) {
  PlacedLabel label;
  std::int64_t ascent = kLabelFont * 8 / 10, descent = kLabelFont * 25 / 100;
  const bool around = place >= 8 && (place < kNearPlaces || place >= kNearPlaces + 8);
  if (around) {
    // The box's centre out along the direction, its nearest side the reach
    // from the circle's edge.
    const int k = place < kNearPlaces ? place - 8 : place - kNearPlaces - 8 + kDirections;
    const auto [ux, uy] = direction(k % kDirections);
    const std::int64_t reach = kLabelOffset + (k / kDirections) * 60;
    const double half = static_cast<double>(width) / 2 * std::abs(ux) +
                        static_cast<double>(ascent + descent) / 2 * std::abs(uy);
    const double out = static_cast<double>(c.r + reach) + half;
    const std::int64_t x = c.cx + std::llround(ux * out), y = c.cy + std::llround(uy * out);
    label.x = x;
    label.y = y + (ascent - descent) / 2;
    label.anchor = LabelAnchor::kMiddle;
    const std::int64_t left = x - width / 2;
    label.box = {left, label.y - ascent, left + width, label.y + descent};
    return label;
  }
  if (place >= kNearPlaces) place -= kNearPlaces - 8;  // the eight farther out: 8 to 15
  std::int64_t offset = kLabelOffset + (place >= 8 ? kFartherLabel : 0);
  std::int64_t side = c.r + offset;
  std::int64_t diagonal = (c.r * 7) / 10 + offset;
  std::int64_t middle = c.cy + (ascent - descent) / 2;  // baseline centring the text
  switch (place % 8) {
    case 0:
      label.x = c.cx + side, label.y = middle, label.anchor = LabelAnchor::kStart;
      break;
    case 1:
      label.x = c.cx - side, label.y = middle, label.anchor = LabelAnchor::kEnd;
      break;
    case 2:
      label.x = c.cx + diagonal, label.y = c.cy - diagonal, label.anchor = LabelAnchor::kStart;
      break;
    case 3:
      label.x = c.cx + diagonal, label.y = c.cy + diagonal + ascent;
      label.anchor = LabelAnchor::kStart;
      break;
    case 4:
      label.x = c.cx - diagonal, label.y = c.cy - diagonal, label.anchor = LabelAnchor::kEnd;
      break;
    case 5:
      label.x = c.cx - diagonal, label.y = c.cy + diagonal + ascent;
      label.anchor = LabelAnchor::kEnd;
      break;
    case 6:
      label.x = c.cx, label.y = c.cy - c.r - offset - descent;
      label.anchor = LabelAnchor::kMiddle;
      break;
    default:
      label.x = c.cx, label.y = c.cy + c.r + offset + ascent;
      label.anchor = LabelAnchor::kMiddle;
      break;
  }
  std::int64_t left = label.anchor == LabelAnchor::kStart ? label.x
                      : label.anchor == LabelAnchor::kEnd ? label.x - width
                                                          : label.x - width / 2;
  label.box = {left, label.y - ascent, left + width, label.y + descent};
  return label;
}

bool circlesApart(const std::vector<PlacedCircle>& circles) {
  for (std::size_t i = 0; i < circles.size(); ++i) {
    for (std::size_t j = i + 1; j < circles.size(); ++j) {
      std::int64_t ex = circles[i].cx - circles[j].cx, ey = circles[i].cy - circles[j].cy;
      std::int64_t reach = circles[i].r + circles[j].r + 2 * kOutlineRoom;
      if (ex * ex + ey * ey < reach * reach) return false;
    }
  }
  return true;
}

// ---- Lines: keeping off third circles, crossing labels -------------------------

// Whether the segment a-b keeps at least reach from the point p. The products
// are of integers below 2^27, so the dot products are exact in a double and
// the squares round the same way on every platform.
bool segmentKeepsOff(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                     std::int64_t px, std::int64_t py, std::int64_t reach) {
  const double dx = static_cast<double>(bx - ax), dy = static_cast<double>(by - ay);
  const double wx = static_cast<double>(px - ax), wy = static_cast<double>(py - ay);
  const double length2 = dx * dx + dy * dy;
  const double along = wx * dx + wy * dy;
  const double reach2 = static_cast<double>(reach) * static_cast<double>(reach);
  if (along <= 0 || length2 <= 0) return wx * wx + wy * wy >= reach2;
  if (along >= length2) {
    const double ex = static_cast<double>(px - bx), ey = static_cast<double>(py - by);
    return ex * ex + ey * ey >= reach2;
  }
  const double cross = wx * dy - wy * dx;
  return cross * cross >= reach2 * length2;
}

// The circles of a picture by their centre's x, so that a segment meets
// only those in its own stretch of x.
struct Obstacles {
  const std::vector<PlacedCircle>* circles = nullptr;
  std::vector<std::int32_t> byX;
  std::int64_t largest = 0;  // radius
};

Obstacles obstaclesOf(const std::vector<PlacedCircle>& circles) {
  Obstacles o;
  o.circles = &circles;
  o.byX.resize(circles.size());
  for (std::size_t i = 0; i < circles.size(); ++i) {
    o.byX[i] = static_cast<std::int32_t>(i);
    o.largest = std::max(o.largest, circles[i].r);
  }
  std::sort(o.byX.begin(), o.byX.end(), [&circles](std::int32_t a, std::int32_t b) {
    const PlacedCircle &x = circles[static_cast<std::size_t>(a)],
                       &y = circles[static_cast<std::size_t>(b)];
    return x.cx != y.cx ? x.cx < y.cx : a < b;
  });
  return o;
}

// Tenths a tie line keeps, beyond its half width, from every circle but its
// two ends: a unit, and half a unit more for the outline and the rounding.
constexpr std::int64_t kLineClearance = 15;

std::int64_t lineRoom(std::int64_t width) {
  return (width + 1) / 2 + kLineClearance;
}

// Whether the segment keeps room clear of every circle but the two ends.
bool segmentClear(const Obstacles& o, std::int64_t ax, std::int64_t ay, std::int64_t bx,
                  std::int64_t by, std::int32_t endA, std::int32_t endB, std::int64_t room) {
  const std::vector<PlacedCircle>& circles = *o.circles;
  const std::int64_t reach = o.largest + room;
  const std::int64_t low = std::min(ax, bx) - reach, high = std::max(ax, bx) + reach;
  auto first = std::lower_bound(
      o.byX.begin(), o.byX.end(), low,
      [&](std::int32_t i, std::int64_t x) { return circles[static_cast<std::size_t>(i)].cx < x; });
  const std::int64_t top = std::min(ay, by) - reach, bottom = std::max(ay, by) + reach;
  for (auto at = first; at != o.byX.end(); ++at) {
    const PlacedCircle& c = circles[static_cast<std::size_t>(*at)];
    if (c.cx > high) break;
    if (*at == endA || *at == endB || c.cy < top || c.cy > bottom) continue;
    if (!segmentKeepsOff(ax, ay, bx, by, c.cx, c.cy, c.r + room)) return false;
  }
  return true;
}

// Routes the line between its two circles: straight when that keeps clear of
// every third circle, else through the nearest bend point that does, tried
// on both sides of the line at growing distances from a few points along
// it. A line that no bend frees stays straight (the geometry tests would
// show it).
void routeLine(PlacedLine& line, const Obstacles& o) {
  const std::vector<PlacedCircle>& circles = *o.circles;
  const PlacedCircle& a = circles[static_cast<std::size_t>(line.from)];
  const PlacedCircle& b = circles[static_cast<std::size_t>(line.to)];
  const std::int64_t room = lineRoom(line.width);
  line.bent = false;
  if (segmentClear(o, a.cx, a.cy, b.cx, b.cy, line.from, line.to, room)) return;
  const double dx = static_cast<double>(b.cx - a.cx), dy = static_cast<double>(b.cy - a.cy);
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0) return;
  const double nx = -dy / length, ny = dx / length;
  constexpr std::int64_t kStep = 40;  // tenths
  // Offsets up to three times the line's length, at most kSteps: a short
  // tie beside a large circle may need a bend far out to clear it.
  constexpr std::int64_t kSteps = 80;
  const std::int64_t steps =
      std::clamp<std::int64_t>(toTenths(length / 10.0 * 3.0) / kStep, 8, kSteps);
  constexpr int kAlong[] = {5, 4, 6, 3, 7, 2, 8};  // tenths of the way from a to b
  for (std::int64_t k = 1; k <= steps; ++k) {
    const double offset = static_cast<double>(k * kStep);
    for (int t : kAlong) {
      for (int side : {1, -1}) {
        const double share = t / 10.0;
        const std::int64_t px =
            a.cx + std::llround(dx * share + nx * offset * static_cast<double>(side));
        const std::int64_t py =
            a.cy + std::llround(dy * share + ny * offset * static_cast<double>(side));
        if (segmentClear(o, a.cx, a.cy, px, py, line.from, line.to, room) &&
            segmentClear(o, px, py, b.cx, b.cy, line.from, line.to, room)) {
          line.bent = true;
          line.bendX = px;
          line.bendY = py;
          return;
        }
      }
    }
  }
}

// The sign of the turn a -> b -> c: 1 left, -1 right, 0 in line.
int turn(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx,
         std::int64_t cy) {
  std::int64_t cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

bool segmentsCross(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                   std::int64_t cx, std::int64_t cy, std::int64_t dx, std::int64_t dy) {
  return turn(ax, ay, bx, by, cx, cy) * turn(ax, ay, bx, by, dx, dy) <= 0 &&
         turn(cx, cy, dx, dy, ax, ay) * turn(cx, cy, dx, dy, bx, by) <= 0;
}

// Whether the segment a-b passes through the box.
bool segmentMeetsBox(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                     const MapBox& box) {
  if (std::max(ax, bx) < box.left || std::min(ax, bx) > box.right || std::max(ay, by) < box.top ||
      std::min(ay, by) > box.bottom) {
    return false;
  }
  auto inside = [&](std::int64_t x, std::int64_t y) {
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
  };
  if (inside(ax, ay) || inside(bx, by)) return true;
  return segmentsCross(ax, ay, bx, by, box.left, box.top, box.right, box.top) ||
         segmentsCross(ax, ay, bx, by, box.right, box.top, box.right, box.bottom) ||
         segmentsCross(ax, ay, bx, by, box.left, box.bottom, box.right, box.bottom) ||
         segmentsCross(ax, ay, bx, by, box.left, box.top, box.left, box.bottom);
}

// Tenths a label keeps from a line beyond the line's half width, and how
// much taller above the baseline a real font's box is than the estimate.
constexpr std::int64_t kLabelLineRoom = 5;
constexpr std::int64_t kFontBoxAbove = 15;

// Whether the drawn line, its width included, passes through the label box.
bool lineMeetsBox(const PlacedLine& line, const std::vector<PlacedCircle>& circles,
                  const MapBox& box) {
  const std::int64_t room = (line.width + 1) / 2 + kLabelLineRoom;
  const MapBox wide{box.left - room, box.top - room - kFontBoxAbove, box.right + room,
                    box.bottom + room};
  const PlacedCircle& a = circles[static_cast<std::size_t>(line.from)];
  const PlacedCircle& b = circles[static_cast<std::size_t>(line.to)];
  if (!line.bent) return segmentMeetsBox(a.cx, a.cy, b.cx, b.cy, wide);
  return segmentMeetsBox(a.cx, a.cy, line.bendX, line.bendY, wide) ||
         segmentMeetsBox(line.bendX, line.bendY, b.cx, b.cy, wide);
}

// Routes every line of the circles around the third circles.
void routeLines(std::vector<PlacedLine>& lines, const std::vector<PlacedCircle>& circles) {
  if (lines.empty()) return;
  const Obstacles obstacles = obstaclesOf(circles);
  for (PlacedLine& line : lines) routeLine(line, obstacles);
}

// The circles of a cluster whose labels try every place.
constexpr std::size_t kManyPlacesSize = 60;

// Counting the lines across every label costs circles x lines per attempt;
// above this a group is so large and dense that the labels take the first
// free place, to keep the layout of one huge group within a second.
constexpr std::size_t kLineAvoidanceBudget = 1000000;

// Each label at the first of its places that keeps off every circle and
// every earlier label and is crossed by the fewest lines. Returns false when
// some label has no such place; crossings gets the lines across labels.
bool placeLabels(std::vector<PlacedCircle>& circles, const std::vector<Node>& nodes,
                 const std::vector<PlacedLine>& lines, std::size_t& crossings, std::size_t& far) {
  const std::size_t counted =
      circles.size() * lines.size() <= kLineAvoidanceBudget ? lines.size() : 0;
  // The places beyond the first eight are there to find a gap between the
  // lines of a group; without counting them, or in a crowd, the first eight
  // serve.
  const int places = counted > 0 && circles.size() <= kManyPlacesSize ? kLabelPlaces : 8;
  crossings = 0;
  far = 0;
  for (std::size_t i = 0; i < circles.size(); ++i) {
    bool placed = false;
    bool farther = false;
    std::size_t fewest = 0;
    for (int place = 0; place < places; ++place) {
      PlacedLabel label = labelCandidate(circles[i], nodes[i].labelWidth, place);
      bool free = true;
      for (std::size_t j = 0; j < circles.size() && free; ++j) {
        free = !boxMeetsCircle(label.box, circles[j], kLabelClearance);
      }
      for (std::size_t j = 0; j < i && free; ++j) {
        free = !boxesMeet(label.box, circles[j].label.box, kLabelGap);
      }
      if (!free) continue;
      std::size_t across = 0;
      for (std::size_t k = 0; k < counted; ++k) {
        if (placed && across >= fewest) break;
        across += lineMeetsBox(lines[k], circles, label.box);
      }
      if (placed && across >= fewest) continue;
      label.text = nodes[i].label;
      circles[i].label = std::move(label);
      placed = true;
      farther = farPlace(place);
      fewest = across;
      if (fewest == 0) break;
    }
    if (!placed) return false;
    crossings += fewest;
    far += farther;
  }
  return true;
}

// The box grown to hold every circle with its outline and label.
void growByCircles(MapBox& box, const std::vector<PlacedCircle>& circles) {
  for (const PlacedCircle& c : circles) {
    const std::int64_t reach = c.r + kOutlineRoom;
    box.left = std::min({box.left, c.cx - reach, c.label.box.left});
    box.top = std::min({box.top, c.cy - reach, c.label.box.top});
    box.right = std::max({box.right, c.cx + reach, c.label.box.right});
    box.bottom = std::max({box.bottom, c.cy + reach, c.label.box.bottom});
  }
}

// The box grown to hold the bend of every bent line, with its width.
void growByBends(MapBox& box, const std::vector<PlacedLine>& lines) {
  for (const PlacedLine& line : lines) {
    if (!line.bent) continue;
    const std::int64_t reach = line.width / 2 + kOutlineRoom;
    box.left = std::min(box.left, line.bendX - reach);
    box.top = std::min(box.top, line.bendY - reach);
    box.right = std::max(box.right, line.bendX + reach);
    box.bottom = std::max(box.bottom, line.bendY + reach);
  }
}

MapBox extentOf(const std::vector<PlacedCircle>& circles, const std::vector<PlacedLine>& lines) {
  MapBox box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  growByCircles(box, circles);
  growByBends(box, lines);
  return box;
}

void shiftCircles(std::vector<PlacedCircle>& circles, std::int64_t x, std::int64_t y) {
  for (PlacedCircle& c : circles) {
    c.cx += x;
    c.cy += y;
    c.label.x += x;
    c.label.y += y;
    c.label.box = {c.label.box.left + x, c.label.box.top + y, c.label.box.right + x,
                   c.label.box.bottom + y};
  }
}

void shiftLines(std::vector<PlacedLine>& lines, std::int64_t x, std::int64_t y) {
  for (PlacedLine& line : lines) {
    line.bendX += x;
    line.bendY += y;
  }
}

// A laid-out cluster: circles with labels and the lines among them (their
// ends indices into the circles), their extent starting at (0, 0).
struct Cluster {
  std::vector<PlacedCircle> circles;
  std::vector<PlacedLine> lines;
  std::int64_t width = 0, height = 0;
};

// Places the rounded circles of the nodes and routes the lines among them.
void placeCircles(Cluster& cluster, const std::vector<Node>& nodes) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    PlacedCircle& c = cluster.circles[i];
    c.person = nodes[i].person;
    c.group = nodes[i].group;
    c.cx = toTenths(nodes[i].x);
    c.cy = toTenths(nodes[i].y);
    c.r = toTenths(nodes[i].r);
  }
}

// Whether a cluster's lines are routed at each spread, for its labels to
// keep off them; a crowd's are routed once, when it is settled.
bool routedWhileSettling(std::size_t circles, std::size_t lines) {
  return circles <= kManyPlacesSize && circles * lines <= kLineAvoidanceBudget;
}

// A cluster settled from its nodes, the lines left across its labels
// (SIZE_MAX: some label found no free place) and the labels that stand
// farther from their circles than the first places.
struct Settled {
  Cluster cluster;
  std::size_t crossings = SIZE_MAX;
  std::size_t far = 0;
  bool betterThan(const Settled& other) const {
    return crossings != other.crossings ? crossings < other.crossings : far < other.far;
  }
};

// Spreads the layout until the rounded circles are apart, every label has a
// free place and, where a few more spreads achieve it, no line crosses a
// label. Spreading moves centres apart while sizes stay, so the first two
// are met in the end; after kSpreads the labels that found no place keep the
// right-hand one (the geometry tests would show it). Lines are routed around
// the third circles before the labels are placed.
Settled settleCluster(std::vector<Node> nodes, const std::vector<PlacedLine>& lines) {
  Settled settled;
  Cluster cluster;
  cluster.circles.resize(nodes.size());
  cluster.lines = lines;
  constexpr int kSpreads = 40;
  // Spreads spent on lines across labels once circles and labels fit, in a
  // cluster of at most kManyPlacesSize; the best of them (fewest crossings,
  // then the first) is kept. A larger one is a crowd whose labels cannot all
  // keep off its lines, and each spread costs a whole placing.
  constexpr int kLineSpreads = 6;
  const int lineSpreadsAllowed = nodes.size() <= kManyPlacesSize ? kLineSpreads : 0;
  const bool counting = routedWhileSettling(nodes.size(), lines.size());
  int lineSpreads = 0;
  for (int spread = 0; spread <= kSpreads; ++spread) {
    placeCircles(cluster, nodes);
    std::size_t crossings = 0, far = 0;
    bool fits = circlesApart(cluster.circles);
    // Routes matter to the labels only where their lines are counted;
    // elsewhere the settled cluster's lines are routed once.
    if (fits && counting) routeLines(cluster.lines, cluster.circles);
    fits = fits && placeLabels(cluster.circles, nodes, cluster.lines, crossings, far);
    if (fits) {
      if (crossings < settled.crossings) {
        settled.crossings = crossings;
        settled.far = far;
        settled.cluster = cluster;
      }
      if (crossings == 0 || ++lineSpreads > lineSpreadsAllowed) return settled;
    } else if (spread == kSpreads) {
      if (settled.crossings != SIZE_MAX) return settled;
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (cluster.circles[i].label.text.empty()) {
          cluster.circles[i].label = labelCandidate(cluster.circles[i], nodes[i].labelWidth, 0);
          cluster.circles[i].label.text = nodes[i].label;
        }
      }
      settled.cluster = std::move(cluster);
      return settled;
    }
    for (Node& node : nodes) {
      node.x *= 1.15;
      node.y *= 1.15;
    }
  }
  return settled;
}

// cos and sin of a full turn divided by n, for rings of 3 to kLargestRing
// (literals, not cos/sin).
constexpr std::size_t kLargestRing = 16;
constexpr double kRingTurn[][2] = {
    {-0.49999999999999978, 0.86602540378443871},  // 3
    {6.123233995736766e-17, 1},                   // 4
    {0.30901699437494745, 0.95105651629515353},   // 5
    {0.50000000000000011, 0.8660254037844386},    // 6
    {0.62348980185873359, 0.7818314824680298},    // 7
    {0.70710678118654757, 0.70710678118654746},   // 8
    {0.76604444311897801, 0.64278760968653925},   // 9
    {0.80901699437494745, 0.58778525229247314},   // 10
    {0.84125353283118121, 0.54064081745559756},   // 11
    {0.86602540378443871, 0.49999999999999994},   // 12
    {0.88545602565320991, 0.46472317204376851},   // 13
    {0.90096886790241915, 0.43388373911755812},   // 14
    {0.91354545764260087, 0.40673664307580015},   // 15
    {0.92387953251128674, 0.38268343236508978},   // 16
};

// Whether a turns before b about the centre, counted from the right and
// turning down the page: by half plane, then by the sign of their cross
// product, with no angle computed.
bool turnsBefore(double ax, double ay, double bx, double by) {
  const bool lowerA = ay > 0 || (ay == 0 && ax >= 0);
  const bool lowerB = by > 0 || (by == 0 && bx >= 0);
  if (lowerA != lowerB) return lowerA;
  return ax * by - ay * bx > 0;
}

// The nodes on a ring in the order the forces put them around their centre,
// the ring wide enough that a line between two circles once removed keeps
// clear of the circle between them and neighbours keep their gap. On a ring
// every line is a chord inside it and every label can stand outside.
std::vector<Node> onRing(std::vector<Node> nodes, const std::vector<PlacedLine>& lines) {
  const std::size_t n = nodes.size();
  double cx = 0, cy = 0, largest = 0, widest = 0;
  for (const Node& node : nodes) {
    cx += node.x / static_cast<double>(n);
    cy += node.y / static_cast<double>(n);
    largest = std::max(largest, node.r);
  }
  for (const PlacedLine& line : lines)
    widest = std::max(widest, static_cast<double>(line.width) / 10);
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return turnsBefore(nodes[a].x - cx, nodes[a].y - cy, nodes[b].x - cx, nodes[b].y - cy);
  });
  const double c = kRingTurn[n - 3][0], s = kRingTurn[n - 3][1];
  const double chordRoom = (largest + widest / 2 + 3) / (1 - c);
  const double halfTurnSin = std::sqrt((1 - c) / 2);
  const double neighbours = (2 * largest + kCircleGap + 6) / (2 * halfTurnSin);
  const double radius = std::max(chordRoom, neighbours);
  double x = 0, y = -1;  // the first at the top
  for (std::size_t k = 0; k < n; ++k) {
    nodes[order[k]].x = radius * x;
    nodes[order[k]].y = radius * y;
    const double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
  }
  return nodes;
}

// The layout of one cluster: the forces from a spiral start, then settled;
// when lines still cross labels, or labels stand far from their circles,
// and the cluster is small, its circles on a ring instead, if that leaves
// fewer crossings, or as few and fewer far labels.
Cluster layoutCluster(std::vector<Node> nodes, const std::vector<Edge>& edges,
                      const std::vector<PlacedLine>& lines, double gravity) {
  double largest = 0, sum = 0;
  for (const Node& node : nodes) {
    largest = std::max(largest, node.r);
    sum += node.r;
  }
  double mean = nodes.empty() ? 0 : sum / static_cast<double>(nodes.size());
  double ideal = std::max(2 * largest + 12, 2 * mean + 40);
  placeOnSpiral(nodes, ideal * 0.7);
  runForces(nodes, edges, ideal, gravity);
  separateCircles(nodes);
  Settled settled = settleCluster(nodes, lines);
  if ((settled.crossings > 0 || settled.far > 0) && nodes.size() >= 3 &&
      nodes.size() <= kLargestRing) {
    Settled ring = settleCluster(onRing(nodes, lines), lines);
    if (ring.betterThan(settled)) settled = std::move(ring);
  }
  Cluster cluster = std::move(settled.cluster);
  if (cluster.circles.empty()) return cluster;
  if (!routedWhileSettling(nodes.size(), lines.size())) routeLines(cluster.lines, cluster.circles);
  MapBox box = extentOf(cluster.circles, cluster.lines);
  shiftCircles(cluster.circles, -box.left, -box.top);
  shiftLines(cluster.lines, -box.left, -box.top);
  cluster.width = box.right - box.left;
  cluster.height = box.bottom - box.top;
  return cluster;
}

// ---- Persons, groups and the whole ------------------------------------------

struct Scale {
  double perRootNomination = 0;  // radius = this * sqrt(nominations), units
};

double personRadius(const Scale& scale, std::int32_t nominations) {
  double r = scale.perRootNomination * std::sqrt(static_cast<double>(std::max(nominations, 0)));
  return std::max(r, kSmallestRadius);
}

Node personNode(const MapPageInput& input, const Scale& scale, std::int32_t person) {
  const MapPerson& p = input.persons[static_cast<std::size_t>(person)];
  Node node;
  node.r = personRadius(scale, p.nominations);
  node.person = person;
  node.group = p.group;
  node.label = shortenedLabel(p.name);
  node.labelWidth = estimatedTextWidth(node.label, kLabelFont);
  return node;
}

bool validTie(const MapPageInput& input, const MapTie& tie) {
  std::int64_t n = static_cast<std::int64_t>(input.persons.size());
  return tie.first >= 0 && tie.second >= 0 && tie.first < n && tie.second < n &&
         tie.first != tie.second;
}

// The persons of one picture's section (a class, or the whole file) by
// group: the group numbers ascending, each group's members in slot order.
struct Membership {
  std::vector<std::int32_t> numbers;
  std::vector<std::vector<std::int32_t>> members;
  std::vector<std::int32_t> ungrouped;
  std::vector<std::int32_t> groupIndex;  // per person of the input: index into numbers, or -1
};

Membership membershipOf(const MapPageInput& input, const std::vector<std::int32_t>& persons) {
  Membership m;
  for (std::int32_t person : persons) {
    std::int32_t group = input.persons[static_cast<std::size_t>(person)].group;
    if (group != 0) m.numbers.push_back(group);
  }
  std::sort(m.numbers.begin(), m.numbers.end());
  m.numbers.erase(std::unique(m.numbers.begin(), m.numbers.end()), m.numbers.end());
  m.members.resize(m.numbers.size());
  m.groupIndex.assign(input.persons.size(), -1);
  for (std::int32_t person : persons) {
    std::int32_t group = input.persons[static_cast<std::size_t>(person)].group;
    if (group == 0) {
      m.ungrouped.push_back(person);
      continue;
    }
    auto at = std::lower_bound(m.numbers.begin(), m.numbers.end(), group);
    std::size_t index = static_cast<std::size_t>(at - m.numbers.begin());
    m.groupIndex[static_cast<std::size_t>(person)] = static_cast<std::int32_t>(index);
    m.members[index].push_back(person);
  }
  return m;
}

// Every group's size over the whole file, for the captions of a class's
// picture that shows only some of a group's members.
struct GroupSizes {
  std::vector<std::int32_t> numbers;  // ascending
  std::vector<std::size_t> sizes;
  std::size_t of(std::int32_t number) const {
    auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
    return at == numbers.end() || *at != number
               ? 0
               : sizes[static_cast<std::size_t>(at - numbers.begin())];
  }
};

GroupSizes groupSizesOf(const MapPageInput& input) {
  GroupSizes g;
  for (const MapPerson& p : input.persons) {
    if (p.group != 0) g.numbers.push_back(p.group);
  }
  std::sort(g.numbers.begin(), g.numbers.end());
  for (std::size_t i = 0; i < g.numbers.size();) {
    std::size_t j = i;
    while (j < g.numbers.size() && g.numbers[j] == g.numbers[i]) ++j;
    g.sizes.push_back(j - i);
    i = j;
  }
  g.numbers.erase(std::unique(g.numbers.begin(), g.numbers.end()), g.numbers.end());
  return g;
}

std::int32_t largestCooccurrence(const MapPageInput& input) {
  std::int32_t largest = 1;
  for (const MapTie& tie : input.ties) {
    if (tie.backbone) largest = std::max(largest, tie.cooccurrences);
  }
  return largest;
}

double tieWeight(std::int32_t cooccurrences, std::int32_t largest) {
  return 0.5 + 0.5 * std::sqrt(static_cast<double>(std::max(cooccurrences, 0)) / largest);
}

std::int64_t backboneWidth(std::int32_t count, std::int32_t largest) {
  double share = static_cast<double>(std::max(count, 0)) / std::max(largest, 1);
  return 10 + toTenths(3.5 * std::sqrt(share));
}

constexpr std::int64_t kLegacyWidth = 8;

std::int64_t lineWidth(const MapTie& tie, std::int32_t largest) {
  return tie.backbone ? backboneWidth(tie.cooccurrences, largest) : kLegacyWidth;
}

// The cluster of group g; position[person] gets the person's circle index.
// Its backbone ties pull its circles together; every tie among its members,
// legacy-only too, is routed and kept off the labels.
Cluster groupCluster(const MapPageInput& input, const Scale& scale, const Membership& membership,
                     std::size_t g, std::vector<std::int32_t>& position) {
  const std::vector<std::int32_t>& members = membership.members[g];
  std::vector<Node> nodes;
  nodes.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    nodes.push_back(personNode(input, scale, members[i]));
    position[static_cast<std::size_t>(members[i])] = static_cast<std::int32_t>(i);
  }
  std::vector<Edge> edges;
  std::vector<PlacedLine> lines;
  std::int32_t largest = largestCooccurrence(input);
  std::int32_t index = static_cast<std::int32_t>(g);
  for (const MapTie& tie : input.ties) {
    if (!validTie(input, tie)) continue;
    std::size_t a = static_cast<std::size_t>(tie.first), b = static_cast<std::size_t>(tie.second);
    if (membership.groupIndex[a] != index || membership.groupIndex[b] != index) continue;
    if (tie.backbone) {
      edges.push_back({position[a], position[b], tieWeight(tie.cooccurrences, largest)});
    }
    lines.push_back({position[a], position[b], lineWidth(tie, largest), tie.backbone, false});
  }
  return layoutCluster(std::move(nodes), edges, lines, kGroupGravity);
}

std::string personsText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " person" : " persons");
}

// "Group 3 · 5 persons"; when the group has members in other classes too,
// "Group 3 · 5 of 8 persons".
std::string groupCaption(std::int32_t number, std::size_t here, std::size_t whole) {
  std::string caption = "Group " + std::to_string(number) + " \xC2\xB7 ";
  if (here == whole) return caption + personsText(here);
  return caption + std::to_string(here) + " of " + personsText(whole);
}

// A group's block: its region, its caption and its circles, from (0, 0).
struct Block {
  Cluster cluster;
  std::string caption;
  std::int32_t group = 0;
  std::int64_t width = 0, height = 0;
};

Block groupBlock(Cluster cluster, std::string caption, std::int32_t group) {
  Block block;
  std::int64_t captionWidth = estimatedTextWidth(caption, kCaptionFont);
  block.width = std::max(cluster.width, captionWidth) + 2 * kPadding;
  block.height = cluster.height + kCaptionHeight + 2 * kPadding;
  const std::int64_t x = kPadding + (block.width - 2 * kPadding - cluster.width) / 2;
  shiftCircles(cluster.circles, x, kPadding + kCaptionHeight);
  shiftLines(cluster.lines, x, kPadding + kCaptionHeight);
  block.cluster = std::move(cluster);
  block.caption = std::move(caption);
  block.group = group;
  return block;
}

// Adds the block's region, caption and circles at (x, y) to the picture;
// routes gets its lines, their ends the circles' indices in the picture.
void addBlock(MapPicture& picture, Block& block, std::int64_t x, std::int64_t y,
              std::vector<PlacedLine>& routes) {
  const std::int32_t first = static_cast<std::int32_t>(picture.circles.size());
  picture.frames.push_back({{x, y, x + block.width, y + block.height}, block.group});
  picture.captions.push_back({x + kPadding, y + kPadding + kCaptionFont, block.caption});
  shiftCircles(block.cluster.circles, x, y);
  shiftLines(block.cluster.lines, x, y);
  for (PlacedCircle& c : block.cluster.circles) picture.circles.push_back(std::move(c));
  routes = std::move(block.cluster.lines);
  for (PlacedLine& line : routes) {
    line.from += first;
    line.to += first;
  }
}

// ---- Placing the groups of one picture ----------------------------------------

// How many ties (backbone or legacy-only) join each pair of groups of the
// section, as edges between group indices, each pair once, in pair order.
struct GroupLink {
  std::int32_t a = 0, b = 0;
  std::int32_t ties = 0;
};

std::vector<GroupLink> groupLinks(const MapPageInput& input, const Membership& membership,
                                  bool backboneOnly) {
  std::vector<std::pair<std::int32_t, std::int32_t>> between;
  for (const MapTie& tie : input.ties) {
    if ((backboneOnly && !tie.backbone) || !validTie(input, tie)) continue;
    std::int32_t a = membership.groupIndex[static_cast<std::size_t>(tie.first)];
    std::int32_t b = membership.groupIndex[static_cast<std::size_t>(tie.second)];
    if (a < 0 || b < 0 || a == b) continue;
    between.push_back({std::min(a, b), std::max(a, b)});
  }
  std::sort(between.begin(), between.end());
  std::vector<GroupLink> links;
  for (const auto& pair : between) {
    if (!links.empty() && links.back().a == pair.first && links.back().b == pair.second) {
      ++links.back().ties;
    } else {
      links.push_back({pair.first, pair.second, 1});
    }
  }
  return links;
}

// The blocks' top-left corners, packed: the largest block first, then again
// and again the block with the most ties to those placed (the largest among
// equals, then the first), each at the place beside a placed block
// (kGroupSpacing apart, level with one of its edges) that overlaps none and
// keeps the whole smallest: its bounding box's longer side, the height
// counting kScreenShape times, then the ties' lengths (centre to centre,
// across, in tenths, times their share of the most), then nearness to the
// top left. So the regions never overlap, leave no gap wider than the
// spacing but where ties pull them, fill a screen's shape, and groups joined
// by ties lie side by side. All placing is in integers.
constexpr std::int64_t kScreenShapeTenths = 17;  // width : height of a first screen

std::vector<std::pair<std::int64_t, std::int64_t>> placeBlocks(
    const std::vector<Block>& blocks, const std::vector<GroupLink>& links) {
  const std::size_t n = blocks.size();
  std::vector<std::pair<std::int64_t, std::int64_t>> corners(n);
  if (n == 0) return corners;
  std::vector<std::vector<std::pair<std::size_t, std::int64_t>>> partners(n);
  std::int64_t most = 1;
  for (const GroupLink& link : links) most = std::max<std::int64_t>(most, link.ties);
  for (const GroupLink& link : links) {
    partners[static_cast<std::size_t>(link.a)].push_back(
        {static_cast<std::size_t>(link.b), link.ties});
    partners[static_cast<std::size_t>(link.b)].push_back(
        {static_cast<std::size_t>(link.a), link.ties});
  }
  auto area = [&](std::size_t i) { return blocks[i].width * blocks[i].height; };
  std::vector<bool> placed(n, false);
  std::vector<std::int64_t> tiesToPlaced(n, 0);
  std::vector<MapBox> boxes;
  MapBox whole{0, 0, 0, 0};
  for (std::size_t round = 0; round < n; ++round) {
    std::size_t next = n;
    for (std::size_t i = 0; i < n; ++i) {
      if (placed[i]) continue;
      if (next == n || tiesToPlaced[i] > tiesToPlaced[next] ||
          (tiesToPlaced[i] == tiesToPlaced[next] && area(i) > area(next))) {
        next = i;
      }
    }
    const std::int64_t w = blocks[next].width, h = blocks[next].height;
    std::vector<std::pair<std::int64_t, std::int64_t>> candidates;
    if (boxes.empty()) candidates.push_back({0, 0});
    for (const MapBox& p : boxes) {
      for (std::int64_t top : {p.top, p.bottom - h}) {
        candidates.push_back({p.right + kGroupSpacing, top});
        candidates.push_back({p.left - kGroupSpacing - w, top});
      }
      for (std::int64_t left : {p.left, p.right - w}) {
        candidates.push_back({left, p.bottom + kGroupSpacing});
        candidates.push_back({left, p.top - kGroupSpacing - h});
      }
    }
    bool found = false;
    std::int64_t bestSize = 0, bestRest = 0;
    for (const auto& [left, top] : candidates) {
      const MapBox box{left, top, left + w, top + h};
      MapBox grown =
          boxes.empty()
              ? box
              : MapBox{std::min(whole.left, box.left), std::min(whole.top, box.top),
                       std::max(whole.right, box.right), std::max(whole.bottom, box.bottom)};
      const std::int64_t size = std::max((grown.right - grown.left) * 10,
                                         (grown.bottom - grown.top) * kScreenShapeTenths);
      if (found && size > bestSize) continue;
      std::int64_t rest = 0;
      const std::int64_t cx = left + w / 2, cy = top + h / 2;
      for (const auto& [other, ties] : partners[next]) {
        if (!placed[other]) continue;
        const std::int64_t ox = corners[other].first + blocks[other].width / 2;
        const std::int64_t oy = corners[other].second + blocks[other].height / 2;
        rest += (std::abs(cx - ox) + std::abs(cy - oy)) * ties / most;
      }
      rest += (left - grown.left + top - grown.top) / 8;
      if (found && size == bestSize && rest >= bestRest) continue;
      bool free = true;
      for (const MapBox& p : boxes) {
        if (boxesMeet(box, p, kGroupSpacing)) {
          free = false;
          break;
        }
      }
      if (!free) continue;
      found = true;
      bestSize = size;
      bestRest = rest;
      corners[next] = {left, top};
    }
    const MapBox box{corners[next].first, corners[next].second, corners[next].first + w,
                     corners[next].second + h};
    whole = boxes.empty()
                ? box
                : MapBox{std::min(whole.left, box.left), std::min(whole.top, box.top),
                         std::max(whole.right, box.right), std::max(whole.bottom, box.bottom)};
    boxes.push_back(box);
    placed[next] = true;
    for (const auto& [other, ties] : partners[next]) tiesToPlaced[other] += ties;
  }
  return corners;
}

// The persons in no group, in slot order, in rows of the given width under a
// caption. Returns the height used.
std::int64_t setRows(MapPicture& picture, const MapPageInput& input, const Scale& scale,
                     const std::vector<std::int32_t>& persons, std::int64_t left, std::int64_t top,
                     std::int64_t width, std::vector<std::int32_t>& position) {
  if (persons.empty()) return 0;
  picture.captions.push_back(
      {left, top + kCaptionFont, "In no group \xC2\xB7 " + personsText(persons.size())});
  std::int64_t rowHeight = toTenths(2 * kLargestRadius) + 2 * kOutlineRoom + 40;
  std::int64_t x = 0, y = top + kCaptionHeight;
  for (std::int32_t person : persons) {
    Node node = personNode(input, scale, person);
    PlacedCircle c;
    c.person = person;
    c.r = toTenths(node.r);
    std::int64_t cell = 2 * (c.r + kOutlineRoom) + kLabelOffset + node.labelWidth + 120;
    if (x > 0 && x + cell > width) {
      x = 0;
      y += rowHeight;
    }
    c.cx = left + x + c.r + kOutlineRoom;
    c.cy = y + rowHeight / 2;
    c.label = labelCandidate(c, node.labelWidth, 0);
    c.label.text = node.label;
    position[static_cast<std::size_t>(person)] = static_cast<std::int32_t>(picture.circles.size());
    picture.circles.push_back(std::move(c));
    x += cell;
  }
  return y + rowHeight - top;
}

// Margins so that every circle, outline, label, caption and bar lies inside
// the view box.
void frameWithMargin(MapPicture& picture, std::int64_t contentWidth, std::int64_t contentHeight) {
  MapBox box{0, 0, contentWidth, contentHeight};
  growByCircles(box, picture.circles);
  for (const PlacedFrame& f : picture.frames) {
    box.left = std::min(box.left, f.box.left);
    box.top = std::min(box.top, f.box.top);
    box.right = std::max(box.right, f.box.right);
    box.bottom = std::max(box.bottom, f.box.bottom);
  }
  growByBends(box, picture.lines);
  for (const PlacedArc& arc : picture.arcs) {
    box.bottom = std::max(box.bottom, arc.y + arc.depth + arc.width);
  }
  for (const PlacedCaption& caption : picture.captions) {
    box.left = std::min(box.left, caption.x);
    box.top = std::min(box.top, caption.y - kCaptionFont);
    box.right = std::max(box.right, caption.x + estimatedTextWidth(caption.text, kCaptionFont));
    box.bottom = std::max(box.bottom, caption.y + kCaptionFont / 4);
  }
  std::int64_t margin = 100;
  std::int64_t x = margin - box.left, y = margin - box.top;
  shiftCircles(picture.circles, x, y);
  auto shift = [x, y](MapBox& b) { b = {b.left + x, b.top + y, b.right + x, b.bottom + y}; };
  for (PlacedFrame& frame : picture.frames) shift(frame.box);
  for (PlacedCaption& caption : picture.captions) {
    caption.x += x;
    caption.y += y;
  }
  for (PlacedBar& bar : picture.bars) {
    shift(bar.bar);
    bar.name.x += x;
    bar.name.y += y;
    bar.figures.x += x;
    bar.figures.y += y;
  }
  for (PlacedArc& arc : picture.arcs) {
    arc.x1 += x;
    arc.x2 += x;
    arc.y += y;
  }
  shiftLines(picture.lines, x, y);
  picture.width = box.right - box.left + 2 * margin;
  picture.height = box.bottom - box.top + 2 * margin;
}

// The lines of every valid tie between two persons that have a circle in the
// picture, in the order of the ties, each routed around the third circles.
// A tie within a group takes the route it took when the group was laid out
// (routes[g], in the same order of the ties): the same circles, moved
// together, and no other circle inside the group's region; the others are
// routed among all the picture's circles.
void addLines(MapPicture& picture, const MapPageInput& input,
              const std::vector<std::int32_t>& position, const std::vector<std::int32_t>& inPicture,
              std::int32_t pictureId, const Membership& membership,
              const std::vector<std::vector<PlacedLine>>& routes) {
  std::int32_t largest = largestCooccurrence(input);
  std::vector<std::size_t> taken(routes.size(), 0);
  std::vector<std::size_t> unrouted;
  for (const MapTie& tie : input.ties) {
    if (!validTie(input, tie)) continue;
    std::size_t a = static_cast<std::size_t>(tie.first), b = static_cast<std::size_t>(tie.second);
    if (inPicture[a] != pictureId || inPicture[b] != pictureId) continue;
    const std::int32_t g = membership.groupIndex[a];
    const std::size_t k = static_cast<std::size_t>(g);
    if (g >= 0 && g == membership.groupIndex[b] && k < routes.size() &&
        taken[k] < routes[k].size()) {
      picture.lines.push_back(routes[k][taken[k]++]);
      continue;
    }
    std::int32_t groupA = input.persons[a].group, groupB = input.persons[b].group;
    unrouted.push_back(picture.lines.size());
    picture.lines.push_back({position[a], position[b], lineWidth(tie, largest), tie.backbone,
                             groupA != 0 && groupB != 0 && groupA != groupB});
  }
  if (unrouted.empty()) return;
  const Obstacles obstacles = obstaclesOf(picture.circles);
  for (std::size_t k : unrouted) routeLine(picture.lines[k], obstacles);
}

// The lines across a label box, those of the label's own group (both ends
// in it) weighing as kOwnLine others, so that no move trades one of them
// for others.
constexpr std::size_t kOwnLine = 1000;

std::size_t crossingsOf(const MapPicture& picture, const MapBox& box, std::int32_t group,
                        std::size_t enough) {
  std::size_t crossings = 0;
  for (const PlacedLine& line : picture.lines) {
    if (!lineMeetsBox(line, picture.circles, box)) continue;
    const bool own = group != 0 &&
                     picture.circles[static_cast<std::size_t>(line.from)].group == group &&
                     picture.circles[static_cast<std::size_t>(line.to)].group == group;
    crossings += own ? kOwnLine : 1;
    if (crossings >= enough) break;
  }
  return crossings;
}

// Once every tie of the picture is known (those between groups were not
// when each group was laid out), a label that a line crosses moves to the
// place around its circle, inside its group's region and below the caption,
// that keeps off every circle and label and is crossed by the fewest lines.
void moveLabelsOffLines(MapPicture& picture, std::size_t budget) {
  if (picture.circles.size() * picture.lines.size() > budget) return;
  std::vector<std::int32_t> frameOf(picture.circles.size(), -1);
  for (std::size_t i = 0; i < picture.circles.size(); ++i) {
    const PlacedCircle& c = picture.circles[i];
    for (std::size_t f = 0; f < picture.frames.size(); ++f) {
      const MapBox& box = picture.frames[f].box;
      if (c.cx >= box.left && c.cx <= box.right && c.cy >= box.top && c.cy <= box.bottom) {
        frameOf[i] = static_cast<std::int32_t>(f);
      }
    }
  }
  for (std::size_t i = 0; i < picture.circles.size(); ++i) {
    if (frameOf[i] < 0) continue;
    PlacedCircle& c = picture.circles[i];
    std::size_t fewest = crossingsOf(picture, c.label.box, c.group, SIZE_MAX);
    if (fewest == 0) continue;
    const MapBox& frame = picture.frames[static_cast<std::size_t>(frameOf[i])].box;
    MapBox room{frame.left + kPadding / 2, frame.top + kPadding + kCaptionHeight - 40,
                frame.right - kPadding / 2, frame.bottom - kPadding / 2};
    std::int64_t width = c.label.box.right - c.label.box.left;
    for (int place = 0; place < kLabelPlaces && fewest > 0; ++place) {
      PlacedLabel label = labelCandidate(c, width, place);
      const MapBox& b = label.box;
      if (b.left < room.left || b.top < room.top || b.right > room.right || b.bottom > room.bottom)
        continue;
      bool free = true;
      for (std::size_t j = 0; j < picture.circles.size() && free; ++j) {
        if (frameOf[j] != frameOf[i]) continue;
        free = !boxMeetsCircle(b, picture.circles[j], kLabelClearance) &&
               (j == i || !boxesMeet(b, picture.circles[j].label.box, kLabelGap));
      }
      if (!free) continue;
      std::size_t crossings = crossingsOf(picture, b, c.group, fewest);
      if (crossings >= fewest) continue;
      label.text = std::move(c.label.text);
      c.label = std::move(label);
      fewest = crossings;
    }
  }
}

// One picture of a section: its groups' regions placed by the ties between
// them, the persons in no group in rows below, every tie among its persons.
MapPicture wholeMap(const MapPageInput& input, const Scale& scale, const Membership& membership,
                    const GroupSizes& groupSizes, std::int32_t classIndex) {
  MapPicture picture;
  picture.kind = PictureKind::kWholeMap;
  picture.classIndex = classIndex;
  std::vector<std::int32_t> position(input.persons.size(), -1);
  std::vector<Block> blocks;
  for (std::size_t g = 0; g < membership.numbers.size(); ++g) {
    Cluster cluster = groupCluster(input, scale, membership, g, position);
    std::int32_t number = membership.numbers[g];
    blocks.push_back(groupBlock(
        std::move(cluster),
        groupCaption(number, membership.members[g].size(), groupSizes.of(number)), number));
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> corners =
      placeBlocks(blocks, groupLinks(input, membership, false));
  std::int64_t left = 0, top = 0, right = 4000, bottom = 0;
  if (!blocks.empty()) {
    left = top = INT64_MAX;
    right = bottom = INT64_MIN;
    for (std::size_t g = 0; g < blocks.size(); ++g) {
      left = std::min(left, corners[g].first);
      top = std::min(top, corners[g].second);
      right = std::max(right, corners[g].first + blocks[g].width);
      bottom = std::max(bottom, corners[g].second + blocks[g].height);
    }
    right = std::max(right, left + 4000);
  }
  std::vector<std::vector<PlacedLine>> routes(blocks.size());
  for (std::size_t g = 0; g < blocks.size(); ++g) {
    std::int32_t first = static_cast<std::int32_t>(picture.circles.size());
    addBlock(picture, blocks[g], corners[g].first, corners[g].second, routes[g]);
    for (std::int32_t person : membership.members[g]) {
      position[static_cast<std::size_t>(person)] += first;
    }
  }
  std::int64_t rowsTop = blocks.empty() ? 0 : bottom + kGroupSpacing;
  std::int64_t rows =
      setRows(picture, input, scale, membership.ungrouped, left, rowsTop, right - left, position);
  std::vector<std::int32_t> inPicture(input.persons.size(), -1);
  for (std::size_t i = 0; i < position.size(); ++i) {
    if (position[i] >= 0) inPicture[i] = 0;
  }
  addLines(picture, input, position, inPicture, 0, membership, routes);
  moveLabelsOffLines(picture, kLineAvoidanceBudget);
  frameWithMargin(picture, right, rowsTop + rows);
  return picture;
}

// ---- Large sections: a chart of the groups, each group, the persons in no group ----

constexpr std::int64_t kColumn = 240;       // tenths per group's column: room for "123"
constexpr std::int64_t kColumnBar = 150;    // the bar's width
constexpr std::int64_t kTallestBar = 1500;  // tenths for the largest group
constexpr std::int64_t kArcGap = 260;       // from the bars' foot to the arcs' ends
constexpr std::int64_t kDeepestArc = 700;   // tenths

std::int64_t centredAt(std::int64_t middle, const std::string& text) {
  return middle - estimatedTextWidth(text, kCaptionFont) / 2;
}

// The groups as columns by size, largest first (equal sizes in group
// order): each bar's height the group's size, the size above it, the
// group's number below; an arc below the numbers joins the columns of each
// two groups that backbone ties join, deeper for columns farther apart and
// wider for more ties.
MapPicture groupsChart(const MapPageInput& input, const Membership& membership,
                       std::int32_t classIndex) {
  MapPicture picture;
  picture.kind = PictureKind::kOverview;
  picture.classIndex = classIndex;
  std::vector<GroupLink> links = groupLinks(input, membership, true);
  std::vector<std::size_t> order(membership.numbers.size());
  std::size_t biggest = 1;
  for (std::size_t g = 0; g < order.size(); ++g) {
    order[g] = g;
    biggest = std::max(biggest, membership.members[g].size());
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return membership.members[a].size() > membership.members[b].size();
  });
  const std::int64_t foot = kTallestBar + kCaptionHeight;
  std::vector<std::int64_t> middleOf(order.size(), 0);
  for (std::size_t column = 0; column < order.size(); ++column) {
    const std::size_t g = order[column];
    const std::size_t size = membership.members[g].size();
    PlacedBar bar;
    bar.group = membership.numbers[g];
    bar.size = size;
    const std::int64_t left = static_cast<std::int64_t>(column) * kColumn;
    const std::int64_t middle = left + kColumn / 2;
    middleOf[g] = middle;
    const std::int64_t height = std::max<std::int64_t>(
        20, kTallestBar * static_cast<std::int64_t>(size) / static_cast<std::int64_t>(biggest));
    bar.bar = {middle - kColumnBar / 2, foot - height, middle + kColumnBar / 2, foot};
    const std::string sizeText = std::to_string(size), number = std::to_string(bar.group);
    bar.figures = {centredAt(middle, sizeText), foot - height - 50, sizeText};
    bar.name = {centredAt(middle, number), foot + kCaptionFont + 30, number};
    picture.bars.push_back(std::move(bar));
  }
  std::int32_t mostTies = 1;
  for (const GroupLink& link : links) mostTies = std::max(mostTies, link.ties);
  for (const GroupLink& link : links) {
    PlacedArc arc;
    const std::size_t a = static_cast<std::size_t>(link.a), b = static_cast<std::size_t>(link.b);
    arc.first = membership.numbers[a];
    arc.second = membership.numbers[b];
    arc.ties = link.ties;
    arc.x1 = std::min(middleOf[a], middleOf[b]);
    arc.x2 = std::max(middleOf[a], middleOf[b]);
    arc.y = foot + kArcGap;
    arc.depth = std::min(kDeepestArc, (arc.x2 - arc.x1) / 3);
    arc.width = backboneWidth(link.ties, mostTies);
    picture.arcs.push_back(arc);
  }
  frameWithMargin(picture, static_cast<std::int64_t>(order.size()) * kColumn,
                  foot + kArcGap + (links.empty() ? 0 : 40));
  return picture;
}

void addLargeSection(std::vector<MapPicture>& pictures, const MapPageInput& input,
                     const Scale& scale, const Membership& membership, const GroupSizes& groupSizes,
                     std::int32_t classIndex) {
  if (!membership.numbers.empty()) pictures.push_back(groupsChart(input, membership, classIndex));
  std::vector<std::int32_t> position(input.persons.size(), -1);
  std::vector<std::int32_t> pictureOf(input.persons.size(), -1);
  std::vector<std::vector<PlacedLine>> routes(membership.numbers.size());
  for (std::size_t g = 0; g < membership.numbers.size(); ++g) {
    Cluster cluster = groupCluster(input, scale, membership, g, position);
    std::int32_t number = membership.numbers[g];
    Block block = groupBlock(
        std::move(cluster),
        groupCaption(number, membership.members[g].size(), groupSizes.of(number)), number);
    MapPicture picture;
    picture.kind = PictureKind::kGroup;
    picture.group = number;
    picture.classIndex = classIndex;
    std::int64_t width = block.width, height = block.height;
    addBlock(picture, block, 0, 0, routes[g]);
    picture.frames.clear();
    const std::int32_t id = static_cast<std::int32_t>(pictures.size());
    for (std::int32_t person : membership.members[g]) {
      pictureOf[static_cast<std::size_t>(person)] = id;
    }
    addLines(picture, input, position, pictureOf, id, membership, routes);
    routes[g].clear();
    frameWithMargin(picture, width, height);
    pictures.push_back(std::move(picture));
  }
  if (!membership.ungrouped.empty()) {
    MapPicture picture;
    picture.kind = PictureKind::kNoGroup;
    picture.classIndex = classIndex;
    std::int64_t rows = setRows(picture, input, scale, membership.ungrouped, 0, 0, 10000, position);
    frameWithMargin(picture, 0, rows);
    pictures.push_back(std::move(picture));
  }
}

}  // namespace

MapLayout layoutMap(const MapPageInput& input) {
  std::int32_t most = 1;
  for (const MapPerson& p : input.persons) most = std::max(most, p.nominations);
  Scale scale;
  scale.perRootNomination = kLargestRadius / std::sqrt(static_cast<double>(most));
  GroupSizes groupSizes = groupSizesOf(input);
  // The sections: each class in header order, then the persons of no class;
  // without two classes the whole file is one.
  std::size_t classes = input.classes.size() >= 2 ? input.classes.size() : 0;
  std::vector<std::vector<std::int32_t>> sections(classes + 1);
  for (std::size_t i = 0; i < input.persons.size(); ++i) {
    std::int32_t c = input.persons[i].classIndex;
    bool classed = classes > 0 && c >= 0 && static_cast<std::size_t>(c) < classes;
    sections[classed ? static_cast<std::size_t>(c) : classes].push_back(
        static_cast<std::int32_t>(i));
  }
  MapLayout layout;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (sections[s].empty() && (s < classes || !layout.pictures.empty())) continue;
    std::int32_t classIndex = s < classes ? static_cast<std::int32_t>(s) : -1;
    Membership membership = membershipOf(input, sections[s]);
    if (sections[s].size() <= kWholeMapLimit) {
      layout.pictures.push_back(wholeMap(input, scale, membership, groupSizes, classIndex));
    } else {
      addLargeSection(layout.pictures, input, scale, membership, groupSizes, classIndex);
    }
  }
  return layout;
}

}  // namespace quorvane
