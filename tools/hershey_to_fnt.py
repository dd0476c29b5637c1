#!/usr/bin/env python3
"""Converts a Hershey font (".jhf", as shipped by Debian's hershey-fonts-data)
into the program's ".fnt" stroke-font format.

    python3 tools/hershey_to_fnt.py /usr/share/hershey-fonts/rowmans.jhf data/stdtext.fnt

The ".jhf" file lists the glyphs of ASCII 32..126 in order. Each record is a
5-digit glyph number, a 3-digit count of coordinate pairs, then that many pairs
of characters (a record may run over several lines). The first pair holds the
left and right side bearings; " R" lifts the pen; every coordinate is its
character minus "R", with y growing downwards. Glyphs are scaled so that a
capital letter is one unit tall with its baseline at 0, as a text's height
means cap height. The up arrow at "^" becomes a caret. A few Latin-1 letters that imported MTEXT produces (vowels
with acute accent, n with tilde, superscript two and three) are composed from
the ASCII glyphs.
"""
import sys

BASELINE = 9     # Hershey y of the baseline (y grows downwards)
CAP_HEIGHT = 21  # baseline minus the top of the capitals (y = -12)

ACKNOWLEDGEMENT = """\
Stroke glyphs converted from the Hershey fonts by tools/hershey_to_fnt.py.
The Hershey Fonts were originally created by Dr. A. V. Hershey while working
at the U. S. National Bureau of Standards.
The format of the Font data in this distribution was originally created by
James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821
(mit-eddie!ci-dandelion!hurt)."""


def read_records(path):
    """Yields the coordinate string of every glyph record, in file order."""
    with open(path, encoding="ascii") as f:
        lines = [line.rstrip("\r\n") for line in f]
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        pairs = int(line[5:8])
        body = line[8:]
        while len(body) < 2 * pairs and i < len(lines):
            body += lines[i]
            i += 1
        yield body[:2 * pairs]


def parse_glyph(body):
    """Returns (segments, advance) in glyph units for one record."""
    left = ord(body[0]) - ord("R")
    right = ord(body[1]) - ord("R")
    segments, last = [], None
    for k in range(2, len(body), 2):
        pair = body[k:k + 2]
        if pair == " R":
            last = None
            continue
        x = (ord(pair[0]) - ord("R") - left) / CAP_HEIGHT
        y = (BASELINE - (ord(pair[1]) - ord("R"))) / CAP_HEIGHT
        if last is not None:
            segments.append((last[0], last[1], x, y))
        last = (x, y)
    return segments, (right - left) / CAP_HEIGHT


def top_of(segments):
    return max(max(s[1], s[3]) for s in segments)


def centre_of(segments):
    xs = [s[0] for s in segments] + [s[2] for s in segments]
    return (min(xs) + max(xs)) / 2


def acute(cx, y):
    return [(cx - 0.05, y, cx + 0.1, y + 0.2)]


def tilde(cx, y):
    pts = [(cx - 0.2, y), (cx - 0.1, y + 0.08), (cx + 0.05, y + 0.02), (cx + 0.2, y + 0.1)]
    return [(a[0], a[1], b[0], b[1]) for a, b in zip(pts, pts[1:])]


def compose(glyphs):
    """Adds the Latin-1 letters that converted MTEXT can hold."""
    x_height = top_of(glyphs[ord("x")][0])
    accented = {
        0xC1: ("A", acute), 0xC9: ("E", acute), 0xCD: ("I", acute), 0xD3: ("O", acute),
        0xDA: ("U", acute), 0xD1: ("N", tilde), 0xE1: ("a", acute), 0xE9: ("e", acute),
        0xED: ("i", acute), 0xF3: ("o", acute), 0xFA: ("u", acute), 0xF1: ("n", tilde),
    }
    for code, (base, mark) in accented.items():
        segments, advance = glyphs[ord(base)]
        if base == "i":  # dotless stem: the accent takes the dot's place
            segments = [s for s in segments if max(s[1], s[3]) <= x_height + 1e-9]
        top = 1.0 if base.isupper() else x_height
        glyphs[code] = (segments + mark(centre_of(segments), top + 0.1), advance)
    for code, digit in ((0xB2, "2"), (0xB3, "3")):
        segments, advance = glyphs[ord(digit)]
        scale, lift = 0.55, 0.45
        glyphs[code] = ([(a * scale, b * scale + lift, c * scale, d * scale + lift) for a, b, c, d in segments],
                        advance * scale + 0.05)


def fix_ascii(glyphs):
    """The Hershey table draws "^" as an up arrow; a modeller's texts want a caret."""
    _, advance = glyphs[ord("^")]
    mid = advance / 2
    glyphs[ord("^")] = ([(mid - 0.19, 0.62, mid, 0.9), (mid, 0.9, mid + 0.19, 0.62)], advance)


def number(v):
    text = f"{v:.6f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def write_font(glyphs, out):
    lines = ["ver3data=4.0"]
    lines += ACKNOWLEDGEMENT.splitlines()
    lines.append("[LINES]")
    for code in sorted(glyphs):
        for x0, y0, x1, y1 in glyphs[code][0]:
            lines.append(",".join([number(x0), number(y0), "0", number(x1), number(y1), "0",
                                   "1,1,1,1,1,1", "0", str(code)]))
    lines.append("[END]")
    lines.append("[SPACE]")
    for code in sorted(glyphs):
        lines.append(f"{number(glyphs[code][1])},{code}")
    lines.append("[END]")
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: hershey_to_fnt.py FONT.jhf OUT.fnt")
    records = list(read_records(sys.argv[1]))
    if len(records) < 95:
        sys.exit(f"expected 95 glyphs for ASCII 32..126, found {len(records)}")
    glyphs = {32 + i: parse_glyph(body) for i, body in enumerate(records[:95])}
    fix_ascii(glyphs)
    compose(glyphs)
    write_font(glyphs, sys.argv[2])


if __name__ == "__main__":
    main()
