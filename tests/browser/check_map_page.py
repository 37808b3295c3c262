#!/usr/bin/python3
"""Checks a map page in headless Chromium.

    check_map_page.py PAGE ARTEFACT_FOLDER

Renders PAGE with Debian's chromium twice: once dumping the DOM (the page as
the browser built it), once taking a screenshot (1400 x 1000). Both, and the
browser's log, are kept in ARTEFACT_FOLDER. Checks:
  - the page loads with no console message (the page has no script, so any
    console output is an error) and the browser exits normally;
  - every person of the persons table has exactly one circle (class
    "person", the name as its title) and one label (class "label") with the
    name, shortened only as "<first 24 characters>..." ;
  - in each map picture no two circles overlap and every circle lies inside
    the view box;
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


class DomReader(html.parser.HTMLParser):
    """Collects the map pictures' circles and labels and the persons table."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.pictures = []      # dicts: viewbox, circles [(cx, cy, r, name)], labels [text]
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
            self.pictures.append({"viewbox": box, "circles": [], "labels": []})
        elif tag == "circle" and "person" in classes and self.pictures:
            self.pictures[-1]["circles"].append(
                [float(a["cx"]), float(a["cy"]), float(a["r"]), None])
        elif tag == "title" and self.pictures and self.pictures[-1]["circles"] \
                and self.pictures[-1]["circles"][-1][3] is None and "circle" in self.stack[-1:]:
            self.begin("title")
        elif tag == "text" and "label" in classes and self.pictures:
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
            self.pictures[-1]["circles"][-1][3] = "".join(self.buffer)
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


def check_dom(dom, failures):
    reader = DomReader()
    reader.feed(dom)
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
        for cx, cy, r, name in circles:
            circles_by_name[name] = circles_by_name.get(name, 0) + 1
            if cx - r < x0 or cy - r < y0 or cx + r > x0 + width or cy + r > y0 + height:
                failures.append("circle of %r (picture %d) leaves the view box" % (name, number))
        labels.extend(picture["labels"])
        # Sorted by left edge, so each circle meets only those that start
        # before it ends.
        order = sorted(circles, key=lambda c: c[0] - c[2])
        for i, (cx, cy, r, name) in enumerate(order):
            for ox, oy, orad, other in order[i + 1:]:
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
    return len(reader.persons)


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


def main():
    if len(sys.argv) != 3:
        print("usage: check_map_page.py PAGE ARTEFACT_FOLDER", file=sys.stderr)
        return 2
    page, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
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
    dumped = run_chromium(["--dump-dom", url], log_path)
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
    persons = check_dom(dumped.stdout.decode("utf-8", "replace"), failures)
    if os.path.exists(shot_path):
        check_screenshot(shot_path, failures)
    for failure in failures:
        print("FAILED: " + failure)
    print("%s: %d persons, %s" % (page, persons, "ok" if not failures else
                                  "%d failures" % len(failures)))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
