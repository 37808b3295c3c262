#!/usr/bin/python3
"""Checks a map page in headless Chromium.

    check_map_page.py PAGE ARTEFACT_FOLDER [--between N] [--classes N] [--sort-check]
                      [--first-screen] [--filter QUERY=NAME]

Renders PAGE with Debian's chromium: once dumping the DOM of a copy that
measures every label with the browser's own text layout (getBBox), once
taking a screenshot (1400 x 1000). Both, and the browser's log, are kept in
ARTEFACT_FOLDER. Checks:
  - the page loads with no console message and the browser exits normally;
  - every person of the persons table has exactly one circle (class
    "person", the name as the first line of its tooltip) and one label
    (class "label") with the name, shortened only as "<first 24
    characters>..." ;
  - in each map picture no two circles overlap, every circle and every
    label as the browser drew it lies inside the view box, and no label
    touches a circle;
  - every tie line, straight or bent, keeps its half width plus 1 unit
    clear of every circle but its two ends;
  - no label's box as the browser laid it out meets a line (its width
    included) whose two ends are in the label's own group;
  - with --first-screen, at 1400 x 1000 every group's region of the first
    picture lies within the first screen and the whole picture within the
    first two;
  - with --filter QUERY=NAME, the address's filter QUERY shows the row of
    NAME (say "emile" finding "Émile": case and accents do not count);
  - every tie whose two persons are in different groups is marked as a tie
    between groups, and with --between N there are at least N of them;
  - with --classes N the table of contents has N classes, each linking to
    its class's heading;
  - with --sort-check: asked through the address's fragment to sort the
    persons by nominations, descending, and to filter by a name's first two
    letters, the script shows exactly the matching rows, in descending order
    of nominations, equal ones in their first order; with scripts off the
    rows stay in the page's order, all shown, and the filter box hidden;
  - the screenshot is not blank (enough distinct colours, enough non-white
    pixels), read with a small PNG decoder on zlib.
Exit status 0: all pass; 1: a check failed (each failure printed); 77: no
chromium, nothing checked.
"""

import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unicodedata
import zlib

CHROMIUM = os.environ.get("QUORVANE_CHROMIUM", "/usr/bin/chromium")
LABEL_CODE_POINTS = 24


def run_chromium(arguments, log_path):
    profile = tempfile.mkdtemp(prefix="quorvane-chromium-")
    try:
        command = ["timeout", "60", CHROMIUM, "--headless", "--disable-gpu",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--no-first-run", "--enable-logging=stderr", "--v=0",
                   "--user-data-dir=" + profile] + arguments
        if os.geteuid() == 0:
            command.insert(3, "--no-sandbox")
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL)
        with open(log_path, "ab") as log:
            log.write(b"$ " + " ".join(command).encode() + b"\n")
            log.write(result.stderr)
        return result
    finally:
        shutil.rmtree(profile, ignore_errors=True)


# The script added to a copy of the page: each label's extent as the
# browser lays it out, in the picture's units, and where each map picture
# and group region lies on the page, in CSS pixels from the page's top.
MEASURE = (b'<script>document.querySelectorAll("svg.map text.label").forEach(function (t) {'
           b' var b = t.getBBox(); t.setAttribute("data-box", [b.x, b.y, b.width, b.height]'
           b'.join(" ")); });'
           b'document.querySelectorAll("svg.map, svg.map rect.frame").forEach(function (e) {'
           b' var r = e.getBoundingClientRect(); e.setAttribute("data-page",'
           b' [r.left, r.top + window.scrollY, r.right, r.bottom + window.scrollY].join(" ")); });'
           b'</script>')

# How near a line may come to a third circle's edge beyond its half width,
# in units.
LINE_CLEARANCE = 1.0


class DomReader(html.parser.HTMLParser):
    """Collects the map pictures' circles, labels and ties and the persons table."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        # dicts: viewbox, circles [[cx, cy, r, name, group]], labels [text],
        # boxes [(x, y, w, h)], lines [(points, between, width)], page
        # [left, top, right, bottom], frames [page rectangles]
        self.pictures = []
        self.persons = []       # names from the persons table's first column
        self.stack = []
        self.text = None        # collecting text of: "title", "label", "name"
        self.buffer = []
        self.in_persons = False
        self.row_cell = -1

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if tag == "svg" and "map" in classes:
            box = [float(v) for v in a.get("viewbox", "").replace(",", " ").split()]
            page = [float(v) for v in a.get("data-page", "").split()]
            self.pictures.append({"viewbox": box, "circles": [], "labels": [], "boxes": [],
                                  "lines": [], "page": page, "frames": []})
        elif tag == "rect" and "frame" in classes and self.pictures:
            self.pictures[-1]["frames"].append([float(v) for v in
                                                a.get("data-page", "").split()])
        elif tag == "circle" and "person" in classes and self.pictures:
            self.pictures[-1]["circles"].append(
                [float(a["cx"]), float(a["cy"]), float(a["r"]), None, None])
        elif tag == "line" and "tie" in classes and self.pictures:
            self.pictures[-1]["lines"].append(
                ([(float(a["x1"]), float(a["y1"])), (float(a["x2"]), float(a["y2"]))],
                 "between" in classes, float(a.get("stroke-width", "1"))))
        elif tag == "polyline" and "tie" in classes and self.pictures:
            points = [tuple(float(v) for v in point.split(","))
                      for point in a["points"].split()]
            self.pictures[-1]["lines"].append(
                (points, "between" in classes, float(a.get("stroke-width", "1"))))
        elif tag == "title" and self.pictures and self.pictures[-1]["circles"] \
                and self.pictures[-1]["circles"][-1][3] is None and "circle" in self.stack[-1:]:
            self.begin("title")
        elif tag == "text" and "label" in classes and self.pictures:
            if "data-box" in a:
                self.pictures[-1]["boxes"].append([float(v) for v in a["data-box"].split()])
            self.begin("label")
        elif tag == "table" and "persons" in classes:
            self.in_persons = True
        elif tag == "tr" and self.in_persons:
            self.row_cell = -1
        elif tag == "td" and self.in_persons:
            self.row_cell += 1
            if self.row_cell == 0:
                self.begin("name")
        if tag not in ("meta", "link", "br", "input", "img"):
            self.stack.append(tag)

    def begin(self, kind):
        self.text = kind
        self.buffer = []

    def handle_endtag(self, tag):
        if self.text == "title" and tag == "title":
            # The tooltip's first line is the name, the second starts with
            # the nominations and names the group.
            lines = "".join(self.buffer).split("\n")
            circle = self.pictures[-1]["circles"][-1]
            circle[3] = lines[0]
            figures = lines[1].split(" \u00b7 ") if len(lines) > 1 else []
            group = figures[1] if len(figures) > 1 else ""
            circle[4] = int(group[6:]) if group.startswith("group ") else 0
            self.text = None
        elif self.text == "label" and tag == "text":
            self.pictures[-1]["labels"].append("".join(self.buffer))
            self.text = None
        elif self.text == "name" and tag == "td":
            self.persons.append("".join(self.buffer))
            self.text = None
        elif tag == "table":
            self.in_persons = False
        while self.stack:
            if self.stack.pop() == tag:
                break

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        self.handle_endtag(tag)

    def handle_data(self, data):
        if self.text:
            self.buffer.append(data)


def label_fits(label, name):
    if label == name:
        return True
    return len(name) > LABEL_CODE_POINTS and label == name[:LABEL_CODE_POINTS] + "\u2026"


def box_meets_circle(box, circle):
    x, y, w, h = box
    cx, cy, r = circle[0], circle[1], circle[2]
    qx, qy = min(max(cx, x), x + w), min(max(cy, y), y + h)
    return (cx - qx) ** 2 + (cy - qy) ** 2 < r * r


def segment_distance(p, q, point):
    """The distance from point to the segment p-q."""
    (ax, ay), (bx, by), (px, py) = p, q, point
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    ex, ey = ax + t * dx - px, ay + t * dy - py
    return (ex * ex + ey * ey) ** 0.5


def segment_meets_box(p, q, box, room):
    """Whether the segment p-q comes within room of the box (x, y, w, h)."""
    x, y, w, h = box
    x0, y0, x1, y1 = x - room, y - room, x + w + room, y + h + room
    (ax, ay), (bx, by) = p, q
    # Clip the segment to the box (Liang and Barsky).
    t0, t1 = 0.0, 1.0
    for edge_p, edge_q in ((-(bx - ax), ax - x0), (bx - ax, x1 - ax),
                           (-(by - ay), ay - y0), (by - ay, y1 - ay)):
        if edge_p == 0:
            if edge_q < 0:
                return False
            continue
        t = edge_q / edge_p
        if edge_p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return False
    return True


def check_geometry(picture, number, failures):
    x0, y0, width, height = picture["viewbox"]
    circles = picture["circles"]
    if picture["labels"] and len(picture["boxes"]) != len(picture["labels"]):
        failures.append("picture %d: %d labels but %d measured" % (number, len(picture["labels"]),
                                                                   len(picture["boxes"])))
    for text, box in zip(picture["labels"], picture["boxes"]):
        x, y, w, h = box
        if x < x0 or y < y0 or x + w > x0 + width or y + h > y0 + height:
            failures.append("label %r (picture %d) leaves the view box" % (text, number))
        # Circles sorted by x would be faster; pictures are at most 150 persons.
        for circle in circles:
            if box_meets_circle(box, circle):
                failures.append("label %r touches the circle of %r (picture %d)"
                                % (text, circle[3], number))
    at = {(c[0], c[1]): c for c in circles}
    for points, between, stroke in picture["lines"]:
        a, b = at.get(points[0]), at.get(points[-1])
        if a is None or b is None:
            failures.append("a tie of picture %d does not end at circles" % number)
            continue
        crosses = a[4] != 0 and b[4] != 0 and a[4] != b[4]
        if crosses != between:
            failures.append("tie %r - %r (picture %d) is %smarked as between groups"
                            % (a[3], b[3], number, "" if between else "not "))
        segments = list(zip(points, points[1:]))
        for circle in circles:
            if circle is a or circle is b:
                continue
            for p, q in segments:
                gap = segment_distance(p, q, (circle[0], circle[1])) - circle[2]
                if gap < stroke / 2 + LINE_CLEARANCE:
                    failures.append("tie %r - %r (picture %d) passes %.1f units from the circle "
                                    "of %r" % (a[3], b[3], number, gap, circle[3]))
                    break
        # Labels are written in the order of the circles, one per person.
        group = a[4]
        if group == 0 or b[4] != group or len(picture["boxes"]) != len(circles):
            continue
        for circle, text, box in zip(circles, picture["labels"], picture["boxes"]):
            if circle[4] != group:
                continue
            if any(segment_meets_box(p, q, box, stroke / 2) for p, q in segments):
                failures.append("label %r lies on the tie %r - %r of its group (picture %d)"
                                % (text, a[3], b[3], number))
    return sum(1 for line in picture["lines"] if line[1])


def check_first_screen(dom, failures):
    """The first picture's regions within the first screen of 1000 pixels,
    the whole picture within the first two."""
    reader = DomReader()
    reader.feed(dom)
    if not reader.pictures or len(reader.pictures[0]["page"]) != 4:
        failures.append("first screen: the first picture was not measured")
        return
    first = reader.pictures[0]
    for k, frame in enumerate(first["frames"]):
        if len(frame) != 4 or frame[3] > 1000 or frame[2] > 1400:
            failures.append("first screen: group region %d ends at %r, beyond 1400 x 1000"
                            % (k + 1, frame[2:]))
    if first["page"][3] > 2000:
        failures.append("first screen: the picture ends at %.0f px, beyond two screens"
                        % first["page"][3])
    print("first picture: %.0f to %.0f px; regions end by %.0f px"
          % (first["page"][1], first["page"][3], max([f[3] for f in first["frames"]] or [0])))


def check_dom(dom, failures, least_between):
    reader = DomReader()
    reader.feed(dom)
    between = 0
    if not reader.pictures:
        failures.append("no map picture (svg.map) in the page")
    if not reader.persons:
        failures.append("no persons table in the page")
    circles_by_name = {}
    labels = []
    for number, picture in enumerate(reader.pictures):
        box = picture["viewbox"]
        if len(box) != 4:
            failures.append("picture %d has no view box" % number)
            continue
        x0, y0, width, height = box
        circles = picture["circles"]
        for cx, cy, r, name, _ in circles:
            circles_by_name[name] = circles_by_name.get(name, 0) + 1
            if cx - r < x0 or cy - r < y0 or cx + r > x0 + width or cy + r > y0 + height:
                failures.append("circle of %r (picture %d) leaves the view box" % (name, number))
        labels.extend(picture["labels"])
        between += check_geometry(picture, number, failures)
        # Sorted by left edge, so each circle meets only those that start
        # before it ends.
        order = sorted(circles, key=lambda c: c[0] - c[2])
        for i, (cx, cy, r, name, _) in enumerate(order):
            for ox, oy, orad, other, _ in order[i + 1:]:
                if ox - orad >= cx + r:
                    break
                if (cx - ox) ** 2 + (cy - oy) ** 2 < (r + orad) ** 2:
                    failures.append("circles of %r and %r overlap (picture %d)"
                                    % (name, other, number))
    expected = {}
    for name in reader.persons:
        expected[name] = expected.get(name, 0) + 1
    if circles_by_name != expected:
        missing = [n for n in expected if circles_by_name.get(n, 0) != expected[n]]
        extra = [n for n in circles_by_name if n not in expected]
        failures.append("circles do not match the persons: %d circles for %d persons; "
                        "differing %r, unknown %r"
                        % (sum(circles_by_name.values()), len(reader.persons),
                           missing[:5], extra[:5]))
    unmatched = list(labels)
    for name in reader.persons:
        for k, label in enumerate(unmatched):
            if label_fits(label, name):
                del unmatched[k]
                break
        else:
            failures.append("no label for %r" % name)
    if unmatched:
        failures.append("labels of no person: %r" % unmatched[:5])
    if between < least_between:
        failures.append("%d ties between groups, expected at least %d" % (between, least_between))
    return len(reader.persons)


class TableReader(html.parser.HTMLParser):
    """The persons table's rows (hidden or not, cell texts), its header keys,
    whether the filter box is hidden, and the contents' links and the ids."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.keys, self.rows, self.sorted = [], [], {}
        self.filter_hidden = None
        self.links, self.ids = [], set()
        self.table = None
        self.cell = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "table":
            self.table = a.get("id")
        elif tag == "p" and "filter" in (a.get("class") or "").split():
            self.filter_hidden = "hidden" in a
        elif self.table == "persons" and tag == "th":
            self.keys.append(a.get("data-key"))
            if a.get("aria-sort"):
                self.sorted[a.get("data-key")] = a["aria-sort"]
        elif self.table == "persons" and tag == "tr" and self.keys:
            self.rows.append(["hidden" in a, []])
        elif self.table == "persons" and tag == "td":
            self.cell = []
        elif self.table == "classes" and tag == "a":
            self.links.append(a.get("href", ""))

    def handle_endtag(self, tag):
        if tag == "table":
            self.table = None
        elif tag == "td" and self.cell is not None:
            self.rows[-1][1].append("".join(self.cell))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def read_tables(text):
    reader = TableReader()
    reader.feed(text)
    return reader


def check_contents(dom, classes, failures):
    tables = read_tables(dom)
    if len(tables.links) != classes:
        failures.append("%d classes in the contents, expected %d" % (len(tables.links), classes))
    for link in tables.links:
        if not link.startswith("#") or link[1:] not in tables.ids:
            failures.append("contents link %r leads nowhere" % link)


def check_sorting(page, url, folder, stem, log_path, failures):
    with open(page, "rb") as f:
        written = read_tables(f.read().decode("utf-8"))
    if not written.rows:
        failures.append("sort check: no persons table")
        return
    first = [cells[0] for _, cells in written.rows]
    query = first[0][:2].lower()
    column = written.keys.index("nominations")
    fragment = "#sort=persons:nominations:desc&filter=" + query
    scripted = run_chromium(["--dump-dom", url + fragment], log_path)
    # Chromium's switch for scripts off also stops --dump-dom, so a copy of
    # the page forbids every script by its content security policy instead:
    # the engine then runs none, as with scripts switched off.
    blocked = os.path.join(os.path.abspath(folder), stem + ".noscript.html")
    with open(page, "rb") as f:
        text = f.read()
    with open(blocked, "wb") as f:
        f.write(text.replace(b"<head>", b"<head><meta http-equiv=\"Content-Security-Policy\" "
                                        b"content=\"script-src 'none'\">", 1))
    off = run_chromium(["--dump-dom", "file://" + blocked], log_path)
    for name, result in (("sorted", scripted), ("noscript", off)):
        with open(os.path.join(folder, stem + "." + name + ".dom.html"), "wb") as f:
            f.write(result.stdout)
    tables = read_tables(scripted.stdout.decode("utf-8", "replace"))
    names = [cells[0] for _, cells in tables.rows]
    if sorted(names) != sorted(first):
        failures.append("sort check: the sorted table lost or gained rows")
        return
    shown = [name for hidden, (name, *_) in tables.rows if not hidden]
    expected_shown = [n for n in first if folded(query) in folded(n)]
    if sorted(shown) != sorted(expected_shown):
        failures.append("sort check: filter %r shows %d rows, expected %d"
                        % (query, len(shown), len(expected_shown)))
    # Descending nominations, equal counts in their first order.
    expected = sorted(range(len(first)), key=lambda i: (-int(written.rows[i][1][column]), i))
    if names != [first[i] for i in expected]:
        failures.append("sort check: rows not in descending order of nominations")
    if tables.sorted.get("nominations") != "descending":
        failures.append("sort check: the nominations header is not marked descending")
    if tables.filter_hidden is not False:
        failures.append("sort check: the filter box is hidden with scripts on")
    plain = read_tables(off.stdout.decode("utf-8", "replace"))
    if [cells[0] for _, cells in plain.rows] != first or any(h for h, _ in plain.rows):
        failures.append("sort check: with scripts off the rows are not as written")
    if plain.filter_hidden is not True:
        failures.append("sort check: the filter box shows with scripts off")


def png_pixels(path):
    """Returns (width, height, bytes per pixel, rows of raw pixel bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at, idat, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError("unsupported PNG (depth %d, colour type %d)" % (depth, colour))
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + pred) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def check_screenshot(path, failures):
    try:
        width, height, channels, rows = png_pixels(path)
    except (OSError, ValueError, zlib.error) as error:
        failures.append("screenshot unreadable: %s" % error)
        return
    colours, coloured = set(), 0
    for row in rows:
        for x in range(0, len(row), channels):
            pixel = row[x:x + min(channels, 3)]
            colours.add(pixel)
            if pixel != b"\xff\xff\xff"[:len(pixel)]:
                coloured += 1
    share = coloured / float(width * height)
    print("screenshot: %d x %d, %d colours, %.1f%% not white" % (width, height, len(colours),
                                                                 100 * share))
    if len(colours) < 16 or share < 0.01:
        failures.append("screenshot looks blank (%d colours, %.2f%% not white)"
                        % (len(colours), 100 * share))


def parse_arguments(arguments):
    """PAGE, FOLDER and the options as a dict, or None when they do not parse."""
    options = {"between": 0, "classes": None, "sort_check": False, "first_screen": False,
               "filter": None}
    positional = []
    words = list(arguments)
    try:
        while words:
            word = words.pop(0)
            if word == "--sort-check":
                options["sort_check"] = True
            elif word == "--first-screen":
                options["first_screen"] = True
            elif word in ("--between", "--classes"):
                options[word[2:]] = int(words.pop(0))
            elif word == "--filter":
                query, name = words.pop(0).split("=", 1)
                options["filter"] = (query, name)
            elif word.startswith("--"):
                return None
            else:
                positional.append(word)
    except (ValueError, IndexError):
        return None
    if len(positional) != 2:
        return None
    return positional, options


def folded(text):
    """A name as the filter compares it: without accents (Python's own
    Unicode decomposition, marks dropped), typographic quotes as ASCII ones,
    in small letters."""
    text = "".join(c for c in unicodedata.normalize("NFD", text)
                   if not unicodedata.combining(c))
    for quotes, ascii_quote in (("\u2018\u2019\u201a\u201b\u2032\u02bc\u00b4\uff07", "'"),
                                ("\u201c\u201d\u201e\u201f\u2033\uff02", '"')):
        for quote in quotes:
            text = text.replace(quote, ascii_quote)
    return text.lower()


def check_filter(url, query, name, folder, stem, log_path, failures):
    """The address's filter shows the row of name, and exactly the rows whose
    name contains the query but for case and accents."""
    result = run_chromium(["--dump-dom", url + "#filter=" + query], log_path)
    with open(os.path.join(folder, stem + ".filtered.dom.html"), "wb") as f:
        f.write(result.stdout)
    tables = read_tables(result.stdout.decode("utf-8", "replace"))
    shown = [cells[0] for hidden, cells in tables.rows if not hidden]
    expected = [cells[0] for _, cells in tables.rows if folded(query) in folded(cells[0])]
    if name not in shown or shown != expected:
        failures.append("filter %r shows %r, expected %r" % (query, shown[:5], expected[:5]))


def main():
    parsed = parse_arguments(sys.argv[1:])
    if parsed is None:
        print("usage: check_map_page.py PAGE ARTEFACT_FOLDER [--between N] [--classes N] "
              "[--sort-check] [--first-screen] [--filter QUERY=NAME]", file=sys.stderr)
        return 2
    arguments, options = parsed
    least_between, classes, sort_check = (options["between"], options["classes"],
                                          options["sort_check"])
    page, folder = os.path.abspath(arguments[0]), arguments[1]
    if not (os.path.isfile(CHROMIUM) and os.access(CHROMIUM, os.X_OK)) \
            or shutil.which("timeout") is None:
        print("skipped: no chromium at %s" % CHROMIUM)
        return 77
    os.makedirs(folder, exist_ok=True)
    stem = os.path.splitext(os.path.basename(page))[0]
    log_path = os.path.join(folder, stem + ".chromium.log")
    dom_path = os.path.join(folder, stem + ".dom.html")
    shot_path = os.path.join(folder, stem + ".png")
    for path in (log_path, shot_path):
        if os.path.exists(path):
            os.remove(path)
    failures = []
    url = "file://" + page
    measured = os.path.join(os.path.abspath(folder), stem + ".measure.html")
    with open(page, "rb") as f:
        text = f.read()
    with open(measured, "wb") as f:
        f.write(text.replace(b"</body>", MEASURE + b"</body>"))
    dumped = run_chromium(["--dump-dom", "--window-size=1400,1000", "file://" + measured],
                          log_path)
    if dumped.returncode != 0:
        failures.append("chromium --dump-dom exited with %d" % dumped.returncode)
    with open(dom_path, "wb") as f:
        f.write(dumped.stdout)
    shot = run_chromium(["--screenshot=" + shot_path, "--window-size=1400,1000",
                         "--hide-scrollbars", url], log_path)
    if shot.returncode != 0 or not os.path.exists(shot_path):
        failures.append("chromium --screenshot exited with %d" % shot.returncode)
    for result in (dumped, shot):
        for line in result.stderr.decode("utf-8", "replace").splitlines():
            if "CONSOLE" in line or "Uncaught" in line:
                failures.append("console: " + line.strip())
    dom = dumped.stdout.decode("utf-8", "replace")
    persons = check_dom(dom, failures, least_between)
    if classes is not None:
        check_contents(dom, classes, failures)
    if sort_check:
        check_sorting(page, url, folder, stem, log_path, failures)
    if options["first_screen"]:
        check_first_screen(dom, failures)
    if options["filter"]:
        check_filter(url, options["filter"][0], options["filter"][1], folder, stem, log_path,
                     failures)
    if os.path.exists(shot_path):
        check_screenshot(shot_path, failures)
    for failure in failures:
        print("FAILED: " + failure)
    print("%s: %d persons, %s" % (page, persons, "ok" if not failures else
                                  "%d failures" % len(failures)))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
