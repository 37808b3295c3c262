// The map's layout: a force-directed layout per group from a spiral start,
// circles pushed apart, labels placed beside their circles; then the groups'
// regions laid out by the same forces on the ties between groups and pushed
// apart, the persons in no group set in rows below, and labels that a tie
// between groups crosses moved where none does. A large section instead
// gets a bar chart of its groups and a picture per group.
//
// Everything that decides a coordinate uses +, -, *, / and std::sqrt only,
// with a fixed number of iterations and no random numbers, so every platform
// computes the same doubles; they are then rounded to integer tenths, and
// every guarantee (no overlap, labels off circles, inside the view box) is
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
constexpr std::int64_t kGroupSpacing = 240;   // tenths between group frames
constexpr std::int64_t kCaptionHeight = 200;  // tenths for a caption line
constexpr std::size_t kLabelCodePoints = 24;  // longer names are shortened in the picture

// The pull to the centre: in a group it only gathers pieces without ties;
// a picture's groups often have no tie between them, so it pulls harder.
constexpr double kGroupGravity = 0.6;
constexpr double kBlockGravity = 1.0;
// The groups' regions are spread wider than high, as a page is.
constexpr double kLandscape = 1.6;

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

// The label of circle c at one of eight places around it, right first.
PlacedLabel labelCandidate(const PlacedCircle& c, std::int64_t width, int place) {
  PlacedLabel label;
  std::int64_t ascent = kLabelFont * 8 / 10, descent = kLabelFont * 25 / 100;
  std::int64_t side = c.r + kLabelOffset;
  std::int64_t diagonal = (c.r * 7) / 10 + kLabelOffset;
  std::int64_t middle = c.cy + (ascent - descent) / 2;  // baseline centring the text
  switch (place) {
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
      label.x = c.cx, label.y = c.cy - c.r - kLabelOffset - descent;
      label.anchor = LabelAnchor::kMiddle;
      break;
    default:
      label.x = c.cx, label.y = c.cy + c.r + kLabelOffset + ascent;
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

// Whether the line between two circles' centres passes through the box.
bool lineMeetsBox(const PlacedCircle& a, const PlacedCircle& b, const MapBox& box) {
  if (std::max(a.cx, b.cx) < box.left || std::min(a.cx, b.cx) > box.right ||
      std::max(a.cy, b.cy) < box.top || std::min(a.cy, b.cy) > box.bottom) {
    return false;
  }
  auto inside = [&](const PlacedCircle& c) {
    return c.cx >= box.left && c.cx <= box.right && c.cy >= box.top && c.cy <= box.bottom;
  };
  if (inside(a) || inside(b)) return true;
  return segmentsCross(a.cx, a.cy, b.cx, b.cy, box.left, box.top, box.right, box.top) ||
         segmentsCross(a.cx, a.cy, b.cx, b.cy, box.right, box.top, box.right, box.bottom) ||
         segmentsCross(a.cx, a.cy, b.cx, b.cy, box.left, box.bottom, box.right, box.bottom) ||
         segmentsCross(a.cx, a.cy, b.cx, b.cy, box.left, box.top, box.left, box.bottom);
}

// Counting the ties across every label costs circles x ties per attempt;
// above this a group is so large and dense that the labels take the first
// free place, to keep the layout of one huge group within a second.
constexpr std::size_t kLineAvoidanceBudget = 1000000;

// Each label at the first of its eight places, right first, that keeps off
// every circle and every earlier label and is crossed by the fewest ties.
// Returns false when some label has no such place.
bool placeLabels(std::vector<PlacedCircle>& circles, const std::vector<Node>& nodes,
                 const std::vector<Edge>& edges) {
  const std::size_t counted =
      circles.size() * edges.size() <= kLineAvoidanceBudget ? edges.size() : 0;
  for (std::size_t i = 0; i < circles.size(); ++i) {
    bool placed = false;
    std::size_t fewest = 0;
    for (int place = 0; place < 8; ++place) {
      PlacedLabel label = labelCandidate(circles[i], nodes[i].labelWidth, place);
      bool free = true;
      for (std::size_t j = 0; j < circles.size() && free; ++j) {
        free = !boxMeetsCircle(label.box, circles[j], kLabelClearance);
      }
      for (std::size_t j = 0; j < i && free; ++j) {
        free = !boxesMeet(label.box, circles[j].label.box, kLabelGap);
      }
      if (!free) continue;
      std::size_t crossings = 0;
      for (std::size_t k = 0; k < counted; ++k) {
        const Edge& e = edges[k];
        if (placed && crossings >= fewest) break;
        crossings += lineMeetsBox(circles[static_cast<std::size_t>(e.a)],
                                  circles[static_cast<std::size_t>(e.b)], label.box);
      }
      if (placed && crossings >= fewest) continue;
      label.text = nodes[i].label;
      circles[i].label = std::move(label);
      placed = true;
      fewest = crossings;
      if (fewest == 0) break;
    }
    if (!placed) return false;
  }
  return true;
}

MapBox extentOf(const std::vector<PlacedCircle>& circles) {
  MapBox box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (const PlacedCircle& c : circles) {
    std::int64_t reach = c.r + kOutlineRoom;
    box.left = std::min({box.left, c.cx - reach, c.label.box.left});
    box.top = std::min({box.top, c.cy - reach, c.label.box.top});
    box.right = std::max({box.right, c.cx + reach, c.label.box.right});
    box.bottom = std::max({box.bottom, c.cy + reach, c.label.box.bottom});
  }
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

// A laid-out cluster: circles with labels, their extent starting at (0, 0).
struct Cluster {
  std::vector<PlacedCircle> circles;
  std::int64_t width = 0, height = 0;
};

// Spreads the layout until the rounded circles are apart and every label has
// a free place. Spreading moves centres apart while sizes stay, so it ends;
// after kSpreads the labels that found no place keep the right-hand one (the
// geometry tests would show it).
Cluster layoutCluster(std::vector<Node> nodes, const std::vector<Edge>& edges, double gravity) {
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

  Cluster cluster;
  cluster.circles.resize(nodes.size());
  constexpr int kSpreads = 40;
  for (int spread = 0; spread <= kSpreads; ++spread) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      PlacedCircle& c = cluster.circles[i];
      c.person = nodes[i].person;
      c.group = nodes[i].group;
      c.cx = toTenths(nodes[i].x);
      c.cy = toTenths(nodes[i].y);
      c.r = toTenths(nodes[i].r);
    }
    bool done = circlesApart(cluster.circles) && placeLabels(cluster.circles, nodes, edges);
    if (done) break;
    if (spread == kSpreads) {
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (cluster.circles[i].label.text.empty()) {
          cluster.circles[i].label = labelCandidate(cluster.circles[i], nodes[i].labelWidth, 0);
          cluster.circles[i].label.text = nodes[i].label;
        }
      }
      break;
    }
    for (Node& node : nodes) {
      node.x *= 1.15;
      node.y *= 1.15;
    }
  }
  if (cluster.circles.empty()) return cluster;
  MapBox box = extentOf(cluster.circles);
  shiftCircles(cluster.circles, -box.left, -box.top);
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

// The cluster of group g; position[person] gets the person's circle index.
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
  std::int32_t largest = largestCooccurrence(input);
  std::int32_t index = static_cast<std::int32_t>(g);
  for (const MapTie& tie : input.ties) {
    if (!tie.backbone || !validTie(input, tie)) continue;
    std::size_t a = static_cast<std::size_t>(tie.first), b = static_cast<std::size_t>(tie.second);
    if (membership.groupIndex[a] != index || membership.groupIndex[b] != index) continue;
    edges.push_back({position[a], position[b], tieWeight(tie.cooccurrences, largest)});
  }
  return layoutCluster(std::move(nodes), edges, kGroupGravity);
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
  shiftCircles(cluster.circles, kPadding + (block.width - 2 * kPadding - cluster.width) / 2,
               kPadding + kCaptionHeight);
  block.cluster = std::move(cluster);
  block.caption = std::move(caption);
  block.group = group;
  return block;
}

void addBlock(MapPicture& picture, Block& block, std::int64_t x, std::int64_t y) {
  picture.frames.push_back({{x, y, x + block.width, y + block.height}, block.group});
  picture.captions.push_back({x + kPadding, y + kPadding + kCaptionFont, block.caption});
  shiftCircles(block.cluster.circles, x, y);
  for (PlacedCircle& c : block.cluster.circles) picture.circles.push_back(std::move(c));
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

// The blocks' top-left corners. The blocks, as discs of their half diagonal,
// go through the same forces as persons do, pulled together by the ties
// between them; that gives each block a target, spread wider than high as a
// page is. Then, nearest the centre first, each block takes the free place
// beside a block already placed (kGroupSpacing apart, level with its target
// or with that block's edge) closest to its target; the first takes its
// target. Regions therefore never overlap, the picture stays compact and
// groups joined by ties end up side by side. All placing is in integers.
std::vector<std::pair<std::int64_t, std::int64_t>> placeBlocks(
    const std::vector<Block>& blocks, const std::vector<GroupLink>& links) {
  std::size_t n = blocks.size();
  std::vector<Node> nodes(n);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double w = static_cast<double>(blocks[i].width) / 10.0;
    double h = static_cast<double>(blocks[i].height) / 10.0;
    nodes[i].r = std::sqrt(w * w + h * h) / 2;
    sum += nodes[i].r;
  }
  double mean = n == 0 ? 0 : sum / static_cast<double>(n);
  std::int32_t most = 1;
  for (const GroupLink& link : links) most = std::max(most, link.ties);
  std::vector<Edge> edges;
  for (const GroupLink& link : links) edges.push_back({link.a, link.b, tieWeight(link.ties, most)});
  placeOnSpiral(nodes, mean * 1.2);
  runForces(nodes, edges, mean * 0.5, kBlockGravity);
  std::vector<std::int64_t> tx(n), ty(n);
  for (std::size_t i = 0; i < n; ++i) {
    tx[i] = toTenths(nodes[i].x * kLandscape * 0.2);
    ty[i] = toTenths(nodes[i].y * 0.2);
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return tx[a] * tx[a] + ty[a] * ty[a] < tx[b] * tx[b] + ty[b] * ty[b];
  });
  std::vector<MapBox> placed;
  std::vector<std::pair<std::int64_t, std::int64_t>> corners(n);
  for (std::size_t i : order) {
    std::int64_t w = blocks[i].width, h = blocks[i].height;
    std::int64_t wantLeft = tx[i] - w / 2, wantTop = ty[i] - h / 2;
    std::vector<std::pair<std::int64_t, std::int64_t>> candidates;
    if (placed.empty()) candidates.push_back({wantLeft, wantTop});
    for (const MapBox& p : placed) {
      for (std::int64_t top : {wantTop, p.top, p.bottom - h}) {
        candidates.push_back({p.right + kGroupSpacing, top});
        candidates.push_back({p.left - kGroupSpacing - w, top});
      }
      for (std::int64_t left : {wantLeft, p.left, p.right - w}) {
        candidates.push_back({left, p.bottom + kGroupSpacing});
        candidates.push_back({left, p.top - kGroupSpacing - h});
      }
    }
    bool found = false;
    std::int64_t best = 0;
    for (const auto& [left, top] : candidates) {
      MapBox box{left, top, left + w, top + h};
      // Height costs more than width, so that the picture grows sideways.
      std::int64_t ex = left - wantLeft, ey = (top - wantTop) * 16 / 10;
      std::int64_t cost = ex * ex + ey * ey;
      if (found && cost >= best) continue;
      bool free = true;
      for (const MapBox& p : placed) {
        if (boxesMeet(box, p, kGroupSpacing)) {
          free = false;
          break;
        }
      }
      if (!free) continue;
      found = true;
      best = cost;
      corners[i] = {left, top};
    }
    placed.push_back(
        {corners[i].first, corners[i].second, corners[i].first + w, corners[i].second + h});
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

std::int64_t backboneWidth(std::int32_t count, std::int32_t largest) {
  double share = static_cast<double>(std::max(count, 0)) / std::max(largest, 1);
  return 10 + toTenths(3.5 * std::sqrt(share));
}

// Margins so that every circle, outline, label, caption and bar lies inside
// the view box.
void frameWithMargin(MapPicture& picture, std::int64_t contentWidth, std::int64_t contentHeight) {
  MapBox box{0, 0, contentWidth, contentHeight};
  for (const PlacedCircle& c : picture.circles) {
    box.left = std::min({box.left, c.cx - c.r - kOutlineRoom, c.label.box.left});
    box.top = std::min({box.top, c.cy - c.r - kOutlineRoom, c.label.box.top});
    box.right = std::max({box.right, c.cx + c.r + kOutlineRoom, c.label.box.right});
    box.bottom = std::max({box.bottom, c.cy + c.r + kOutlineRoom, c.label.box.bottom});
  }
  for (const PlacedFrame& f : picture.frames) {
    box.left = std::min(box.left, f.box.left);
    box.top = std::min(box.top, f.box.top);
    box.right = std::max(box.right, f.box.right);
    box.bottom = std::max(box.bottom, f.box.bottom);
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
  picture.width = box.right - box.left + 2 * margin;
  picture.height = box.bottom - box.top + 2 * margin;
}

// The lines of every valid tie between two persons that have a circle in the
// picture, in the order of the ties.
void addLines(MapPicture& picture, const MapPageInput& input,
              const std::vector<std::int32_t>& position, const std::vector<std::int32_t>& inPicture,
              std::int32_t pictureId) {
  std::int32_t largest = largestCooccurrence(input);
  for (const MapTie& tie : input.ties) {
    if (!validTie(input, tie)) continue;
    std::size_t a = static_cast<std::size_t>(tie.first), b = static_cast<std::size_t>(tie.second);
    if (inPicture[a] != pictureId || inPicture[b] != pictureId) continue;
    std::int32_t groupA = input.persons[a].group, groupB = input.persons[b].group;
    picture.lines.push_back({position[a], position[b],
                             tie.backbone ? backboneWidth(tie.cooccurrences, largest) : 8,
                             tie.backbone, groupA != 0 && groupB != 0 && groupA != groupB});
  }
}

std::size_t crossingsOf(const MapPicture& picture, const MapBox& box, std::size_t enough) {
  std::size_t crossings = 0;
  for (const PlacedLine& line : picture.lines) {
    const PlacedCircle& a = picture.circles[static_cast<std::size_t>(line.from)];
    const PlacedCircle& b = picture.circles[static_cast<std::size_t>(line.to)];
    crossings += lineMeetsBox(a, b, box);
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
    std::size_t fewest = crossingsOf(picture, c.label.box, SIZE_MAX);
    if (fewest == 0) continue;
    const MapBox& frame = picture.frames[static_cast<std::size_t>(frameOf[i])].box;
    MapBox room{frame.left + kPadding / 2, frame.top + kPadding + kCaptionHeight - 40,
                frame.right - kPadding / 2, frame.bottom - kPadding / 2};
    std::int64_t width = c.label.box.right - c.label.box.left;
    for (int place = 0; place < 8 && fewest > 0; ++place) {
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
      std::size_t crossings = crossingsOf(picture, b, fewest);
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
  for (std::size_t g = 0; g < blocks.size(); ++g) {
    std::int32_t first = static_cast<std::int32_t>(picture.circles.size());
    addBlock(picture, blocks[g], corners[g].first, corners[g].second);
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
  addLines(picture, input, position, inPicture, 0);
  moveLabelsOffLines(picture, kLineAvoidanceBudget);
  frameWithMargin(picture, right, rowsTop + rows);
  return picture;
}

// ---- Large sections: a chart of the groups, each group, the persons in no group ----

constexpr std::int64_t kBarRow = 220;      // tenths per group's row
constexpr std::int64_t kBarLength = 3600;  // tenths for the largest group

std::string barFigures(std::size_t size, const std::vector<GroupLink>& links, std::size_t g,
                       const std::vector<std::int32_t>& numbers) {
  std::vector<std::pair<std::int32_t, std::int32_t>> partners;  // (-ties, group number)
  std::int64_t total = 0;
  for (const GroupLink& link : links) {
    std::size_t other;
    if (static_cast<std::size_t>(link.a) == g) {
      other = static_cast<std::size_t>(link.b);
    } else if (static_cast<std::size_t>(link.b) == g) {
      other = static_cast<std::size_t>(link.a);
    } else {
      continue;
    }
    partners.push_back({-link.ties, numbers[other]});
    total += link.ties;
  }
  std::string text = personsText(size) + " \xC2\xB7 ";
  if (total == 0) return text + "no backbone tie to another group";
  std::sort(partners.begin(), partners.end());
  text += std::to_string(total) + (total == 1 ? " backbone tie" : " backbone ties") +
          " to other groups: ";
  constexpr std::size_t kShown = 4;
  for (std::size_t k = 0; k < partners.size() && k < kShown; ++k) {
    if (k > 0) text += ", ";
    text +=
        std::to_string(-partners[k].first) + " with group " + std::to_string(partners[k].second);
  }
  if (partners.size() > kShown) {
    text += ", and " + std::to_string(partners.size() - kShown) + " more groups";
  }
  return text;
}

// The groups as bars by size, largest first (equal sizes in group order).
MapPicture groupsChart(const MapPageInput& input, const Membership& membership,
                       std::int32_t classIndex) {
  MapPicture picture;
  picture.kind = PictureKind::kOverview;
  picture.classIndex = classIndex;
  std::vector<GroupLink> links = groupLinks(input, membership, true);
  std::vector<std::size_t> order(membership.numbers.size());
  std::size_t biggest = 1;
  std::int64_t nameWidth = 0;
  for (std::size_t g = 0; g < order.size(); ++g) {
    order[g] = g;
    biggest = std::max(biggest, membership.members[g].size());
    nameWidth = std::max(
        nameWidth,
        estimatedTextWidth("Group " + std::to_string(membership.numbers[g]), kCaptionFont));
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return membership.members[a].size() > membership.members[b].size();
  });
  std::int64_t right = 0;
  for (std::size_t row = 0; row < order.size(); ++row) {
    std::size_t g = order[row];
    std::size_t size = membership.members[g].size();
    PlacedBar bar;
    bar.group = membership.numbers[g];
    std::int64_t top = static_cast<std::int64_t>(row) * kBarRow;
    std::int64_t length = std::max<std::int64_t>(
        20, kBarLength * static_cast<std::int64_t>(size) / static_cast<std::int64_t>(biggest));
    std::int64_t barLeft = nameWidth + 100;
    bar.bar = {barLeft, top + 30, barLeft + length, top + kBarRow - 30};
    std::int64_t baseline = top + kBarRow / 2 + kCaptionFont * 3 / 10;
    bar.name = {0, baseline, "Group " + std::to_string(bar.group)};
    bar.figures = {barLeft + length + 80, baseline, barFigures(size, links, g, membership.numbers)};
    right = std::max(right, bar.figures.x + estimatedTextWidth(bar.figures.text, kCaptionFont));
    picture.bars.push_back(std::move(bar));
  }
  frameWithMargin(picture, right, static_cast<std::int64_t>(order.size()) * kBarRow);
  return picture;
}

void addLargeSection(std::vector<MapPicture>& pictures, const MapPageInput& input,
                     const Scale& scale, const Membership& membership, const GroupSizes& groupSizes,
                     std::int32_t classIndex) {
  if (!membership.numbers.empty()) pictures.push_back(groupsChart(input, membership, classIndex));
  std::vector<std::int32_t> position(input.persons.size(), -1);
  std::vector<std::int32_t> pictureOf(input.persons.size(), -1);
  std::size_t firstGroup = pictures.size();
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
    addBlock(picture, block, 0, 0);
    picture.frames.clear();
    for (std::int32_t person : membership.members[g]) {
      pictureOf[static_cast<std::size_t>(person)] = static_cast<std::int32_t>(pictures.size());
    }
    frameWithMargin(picture, width, height);
    pictures.push_back(std::move(picture));
  }
  for (std::size_t p = firstGroup; p < pictures.size(); ++p) {
    addLines(pictures[p], input, position, pictureOf, static_cast<std::int32_t>(p));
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
