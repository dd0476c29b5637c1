#!/usr/bin/env python3
"""Draws every picture of the program path's images folder (menu, tool and popup
icons, the five mouse cursors, the splash screen and the about picture).

Usage: make_images.py OUTDIR   writes every picture into OUTDIR
       make_images.py --list   prints the picture table below

Standard library only: a small anti-aliased rasteriser (polygons sampled on a
supersampled grid), a bitmap font and a zlib PNG writer. The output is the same
byte for byte on every run.
"""
import math
import os
import struct
import sys
import zlib

# Every picture the program loads, with its size and where it appears.
# role: menu = menu item, tool = toolbar tool, popup = item of a toolbar popup,
# cursor = mouse cursor (mask colour 230,230,230, hot spot 16,16), and the two
# start-up/about pictures.
PICTURES = [
    # name, width, height, role, what it shows
    ("doclose", 16, 16, "menu File > New", "blank page with a star"),
    ("fileopen", 16, 16, "menu File > Open, tool Open", "open folder"),
    ("filesave", 16, 16, "menu File > Save, tool Save", "floppy disk"),
    ("filesaveas", 16, 16, "menu File > Save As", "floppy disk with a pencil"),
    ("texdocs", 16, 16, "menu File > Texture files", "page holding a checker texture"),
    ("fileclose", 16, 16, "menu File > Quit", "open door with an arrow leaving"),
    ("trails", 16, 16, "menu Draw > Line, tool Line", "line between two end grips"),
    ("triangles", 16, 16, "menu Draw > Triangle, tool Triangle", "strip of three triangles"),
    ("polygon", 16, 16, "menu Draw > Polygon, tool Polygon", "hexagon outline with vertices"),
    ("rectang", 16, 16, "menu Draw > Rectangle", "rectangle with two corner grips"),
    ("box", 16, 16, "menu Draw > Box, tool Box", "shaded cube"),
    ("sphere", 16, 16, "menu Draw > Sphere", "shaded sphere with wire rings"),
    ("text", 16, 16, "menu Draw > Text", "stroke letter A on its insertion point"),
    ("array", 16, 16, "menu Draw > Array, tool Array", "3 x 3 grid of copies"),
    ("revolve", 16, 16, "menu Draw > Revolve, tool Revolve", "solid of revolution round its axis"),
    ("extrude", 16, 16, "menu Draw > Extrude, tool Extrude", "base face pushed up into a prism"),
    ("viewmag2", 16, 16, "menu View > Zoom, tool Zoom", "magnifying glass"),
    ("pan", 16, 16, "menu View > Pan, tool Pan", "four-way arrows"),
    ("rotateview", 16, 16, "menu View > Rotate View, tool Rotate View", "circular arrow round a cube"),
    ("dist", 16, 16, "menu View > Distance, tool Distance", "dimension line with arrows"),
    ("area", 16, 16, "menu View > Area", "hatched closed outline"),
    ("vtop", 16, 16, "menu View > Predefined Views > Top, views popup", "cube, top face lit"),
    ("vright", 16, 16, "menu View > Predefined Views > Right, views popup", "cube, right face lit"),
    ("vfront", 16, 16, "menu View > Predefined Views > Front, views popup", "cube, front face lit"),
    ("visometric", 16, 16, "menu View > Predefined Views > Isometric, views popup",
     "cube, three faces lit"),
    ("filenew", 16, 16, "menu Viewport > New Viewport, tool New Viewport", "window with a plus"),
    ("vwprop", 16, 16, "menu Viewport > Viewport Properties, tool Viewport Properties",
     "window with slider controls"),
    ("viclose", 16, 16, "menu Viewport > Close Viewport", "window with a red cross"),
    ("oriset", 16, 16, "menu Viewport > Origin Offset", "axes moved away from the old origin"),
    ("ucsicon", 16, 16, "menu Viewport > Ucsicon", "red, green and blue axes"),
    ("undo", 16, 16, "menu Modify > Undo, tool Undo", "arrow turning back"),
    ("vopts", 16, 16, "menu Modify > Properties, tool Properties", "property sheet with rows"),
    ("erase", 16, 16, "menu Modify > Erase, tool Erase", "eraser over a line"),
    ("rotate3d", 16, 16, "menu Modify > Rotate 3d", "cube with a turning arrow"),
    ("snap", 16, 16, "menu Modify > Snap and Modify > SnapLine", "horseshoe magnet"),
    ("fillet", 16, 16, "menu Modify > Fillet", "two lines extended to meet in a corner"),
    ("offset", 16, 16, "menu Modify > Offset", "line and its parallel copy"),
    ("extend", 16, 16, "menu Modify > Extend", "line stretched to a boundary"),
    ("explode", 16, 16, "menu Modify > Explode", "burst with flying pieces"),
    ("slice", 16, 16, "menu Modify > Slice, tool Slice", "cube cut by a red plane"),
    ("ortho", 16, 16, "menu Modify > Ortho", "right angle with its square mark"),
    ("plxy", 16, 16, "menu Modify > Select Plane > XY, plane tool (plane XY)",
     "flat plane labelled XY"),
    ("plyz", 16, 16, "menu Modify > Select Plane > YZ, plane tool (plane YZ)",
     "side plane labelled YZ"),
    ("plxz", 16, 16, "menu Modify > Select Plane > XZ, plane tool (plane XZ)",
     "front plane labelled XZ"),
    ("texxyz", 16, 16, "menu Modify > Texture UV > Project", "texture projected onto a face"),
    ("spherical", 16, 16, "menu Modify > Texture UV > Spherical", "sphere wrapped in a checker"),
    ("texxyzuv", 16, 16, "menu Modify > Texture UV > XYZ to UV", "XYZ arrow UV"),
    ("texwrap", 16, 16, "menu Modify > Texture UV > Wrap", "cylinder wrapped in a checker"),
    ("flip", 16, 16, "menu Modify > Flip, normals popup", "triangle with its normal reversed"),
    ("switch", 16, 16, "menu Modify > Switch, normals popup", "triangle with turning corners"),
    ("trinorm", 16, 16, "menu Modify > Normals Triangle, normals popup", "triangle with a face normal"),
    ("mnormals", 16, 16, "menu Modify > Mean normals, normals popup", "smooth surface with normals"),
    ("group", 16, 16, "menu Group > Group", "dashed frame round two shapes"),
    ("names", 16, 16, "menu Group > Names", "name tag"),
    ("selid", 16, 16, "menu Group > Select by ID", "selection frame with ID and a pointer"),
    ("selname", 16, 16, "menu Group > Select by Name", "selection frame with a tag and a pointer"),
    ("snapche", 16, 16, "tool Snap (opens the snap popup)", "snap marker on a crosshair"),
    ("norms", 16, 16, "tool Normals (opens the normals popup)", "face with three normals"),
    ("views", 16, 16, "tool Views (opens the views popup)", "wire cube with an eye"),
    ("snapend", 16, 16, "snap popup EndPoint", "square marker on a line end"),
    ("snapmid", 16, 16, "snap popup MidPoint", "triangle marker on a line middle"),
    ("snapnea", 16, 16, "snap popup Nearest", "hourglass marker on a curve"),
    ("crossi", 32, 32, "cursor, mouse mode 4 pick point", "crosshair"),
    ("crosseli", 32, 32, "cursor, mouse mode 3 select", "crosshair with a pick box"),
    ("zoomi", 32, 32, "cursor, mouse mode 1 zoom drag", "magnifying glass centred on the hot spot"),
    ("pani", 32, 32, "cursor, mouse mode 5 pan drag", "four-way arrows"),
    ("rotatei", 32, 32, "cursor, mouse mode 2 rotate-view drag", "two turning arrows"),
    ("splash", 400, 250, "splash screen at start-up", "title over a wire sphere"),
    ("kelva", 160, 120, "about box picture (mask colour 230,230,230)", "wire sphere and title"),
]

MASK = (230, 230, 230)   # the colour the program makes transparent in cursors and kelva.png

# Colours.
OUT = (34, 38, 58)
BLUE = (56, 108, 212)
LBLUE = (160, 192, 246)
DBLUE = (30, 58, 140)
RED = (214, 44, 38)
GREEN = (36, 156, 58)
LGREEN = (170, 226, 170)
YELLOW = (246, 204, 40)
ORANGE = (242, 138, 28)
GREY = (128, 130, 142)
LGREY = (214, 216, 224)
WHITE = (255, 255, 255)
PAPER = (252, 252, 246)
FOLDER = (238, 192, 72)
DFOLDER = (184, 132, 32)
BROWN = (142, 88, 42)
PINK = (240, 140, 160)

# ---------------------------------------------------------------------------
# Bitmap fonts: 5 x 7 for titles, 3 x 5 for labels inside icons.
FONT5 = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "F": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    "G": [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "J": ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    "X": ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    "Y": ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    "Z": ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    "a": ["     ", "     ", " ### ", "    #", " ####", "#   #", " ####"],
    "b": ["#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#### "],
    "c": ["     ", "     ", " ### ", "#    ", "#    ", "#   #", " ### "],
    "d": ["    #", "    #", " ## #", "#  ##", "#   #", "#   #", " ####"],
    "e": ["     ", "     ", " ### ", "#   #", "#####", "#    ", " ### "],
    "f": ["  ## ", " #  #", " #   ", "###  ", " #   ", " #   ", " #   "],
    "g": ["     ", " ####", "#   #", "#   #", " ####", "    #", " ### "],
    "h": ["#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#   #"],
    "i": ["  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "],
    "j": ["   # ", "     ", "  ## ", "   # ", "   # ", "#  # ", " ##  "],
    "k": ["#    ", "#    ", "#  # ", "# #  ", "##   ", "# #  ", "#  # "],
    "l": [" ##  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "m": ["     ", "     ", "## # ", "# # #", "# # #", "#   #", "#   #"],
    "n": ["     ", "     ", "# ## ", "##  #", "#   #", "#   #", "#   #"],
    "o": ["     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "],
    "p": ["     ", "     ", "#### ", "#   #", "#### ", "#    ", "#    "],
    "q": ["     ", "     ", " ## #", "#  ##", " ####", "    #", "    #"],
    "r": ["     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "],
    "s": ["     ", "     ", " ### ", "#    ", " ### ", "    #", "#### "],
    "t": [" #   ", " #   ", "###  ", " #   ", " #   ", " #  #", "  ## "],
    "u": ["     ", "     ", "#   #", "#   #", "#   #", "#  ##", " ## #"],
    "v": ["     ", "     ", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "w": ["     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # "],
    "x": ["     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #"],
    "y": ["     ", "     ", "#   #", "#   #", " ####", "    #", " ### "],
    "z": ["     ", "     ", "#####", "   # ", "  #  ", " #   ", "#####"],
    "0": [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    "1": ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "2": [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    "3": ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    "4": ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    "5": ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    "6": ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    "7": ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    "8": [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    "9": [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
    ".": ["     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "],
    "-": ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
    ":": ["     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "],
    "/": ["     ", "    #", "   # ", "  #  ", " #   ", "#    ", "     "],
    " ": ["     "] * 7,
}

FONT3 = {
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"],
    "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "Y": ["#.#", "#.#", ".#.", ".#.", ".#."],
    "Z": ["###", "..#", ".#.", "#..", "###"],
}


# ---------------------------------------------------------------------------
# Rasteriser. Coordinates are in output pixels (x right, y down); shapes are
# sampled ss x ss times per pixel and averaged, which gives the anti-aliasing.
class Canvas:
    def __init__(self, width, height, ss=4):
        self.w, self.h, self.ss = width, height, ss
        self.sw, self.sh = width * ss, height * ss
        n = self.sw * self.sh
        # Premultiplied samples.
        self.r = [0.0] * n
        self.g = [0.0] * n
        self.b = [0.0] * n
        self.a = [0.0] * n

    def _span(self, sy, x0, x1, paint, alpha):
        row = sy * self.sw
        ss = self.ss
        r, g, b, a = self.r, self.g, self.b, self.a
        if callable(paint):
            y = (sy + 0.5) / ss
            for sx in range(x0, x1 + 1):
                c = paint((sx + 0.5) / ss, y)
                pa = alpha if len(c) == 3 else alpha * c[3]
                i = row + sx
                k = 1.0 - pa
                r[i] = c[0] * pa + r[i] * k
                g[i] = c[1] * pa + g[i] * k
                b[i] = c[2] * pa + b[i] * k
                a[i] = pa + a[i] * k
        else:
            cr, cg, cb = paint[0] * alpha, paint[1] * alpha, paint[2] * alpha
            k = 1.0 - alpha
            for i in range(row + x0, row + x1 + 1):
                r[i] = cr + r[i] * k
                g[i] = cg + g[i] * k
                b[i] = cb + b[i] * k
                a[i] = alpha + a[i] * k

    def fill(self, contours, paint, alpha=1.0):
        """Fills one or more closed contours with the even-odd rule."""
        ss = self.ss
        edges = []
        for pts in contours:
            n = len(pts)
            for i in range(n):
                x0, y0 = pts[i]
                x1, y1 = pts[(i + 1) % n]
                if y0 != y1:
                    edges.append((x0 * ss, y0 * ss, x1 * ss, y1 * ss))
        if not edges:
            return
        ylo = min(min(e[1], e[3]) for e in edges)
        yhi = max(max(e[1], e[3]) for e in edges)
        sy0 = max(0, int(math.floor(ylo - 0.5)))
        sy1 = min(self.sh - 1, int(math.ceil(yhi)))
        for sy in range(sy0, sy1 + 1):
            yc = sy + 0.5
            xs = []
            for x0, y0, x1, y1 in edges:
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                a = max(0, int(math.ceil(xs[k] - 0.5)))
                b = min(self.sw - 1, int(math.ceil(xs[k + 1] - 0.5)) - 1)
                if a <= b:
                    self._span(sy, a, b, paint, alpha)

    # -- shapes built on fill --------------------------------------------
    def poly(self, pts, paint, alpha=1.0):
        self.fill([pts], paint, alpha)

    def rect(self, x0, y0, x1, y1, paint, alpha=1.0):
        self.fill([[(x0, y0), (x1, y0), (x1, y1), (x0, y1)]], paint, alpha)

    def frame(self, x0, y0, x1, y1, width, paint):
        """Rectangle outline whose outer edge is the given box."""
        w = width
        self.fill([[(x0, y0), (x1, y0), (x1, y1), (x0, y1)],
                   [(x0 + w, y0 + w), (x1 - w, y0 + w), (x1 - w, y1 - w), (x0 + w, y1 - w)]], paint)

    def circle(self, cx, cy, r, paint, alpha=1.0):
        self.fill([circle_pts(cx, cy, r, r)], paint, alpha)

    def ellipse(self, cx, cy, rx, ry, paint, alpha=1.0):
        self.fill([circle_pts(cx, cy, rx, ry)], paint, alpha)

    def ring(self, cx, cy, r, width, paint):
        self.fill([circle_pts(cx, cy, r + width / 2, r + width / 2),
                   circle_pts(cx, cy, r - width / 2, r - width / 2)], paint)

    def line(self, p0, p1, width, paint, cap="round", alpha=1.0):
        (x0, y0), (x1, y1) = p0, p1
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        if length == 0:
            return
        ux, uy = dx / length, dy / length
        nx, ny = -uy * width / 2, ux * width / 2
        ext = width / 2 if cap == "square" else 0.0
        ax, ay = x0 - ux * ext, y0 - uy * ext
        bx, by = x1 + ux * ext, y1 + uy * ext
        self.fill([[(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]],
                  paint, alpha)
        if cap == "round":
            self.circle(x0, y0, width / 2, paint, alpha)
            self.circle(x1, y1, width / 2, paint, alpha)

    def polyline(self, pts, width, paint, closed=False, cap="round"):
        seq = list(pts) + ([pts[0]] if closed else [])
        for i in range(len(seq) - 1):
            self.line(seq[i], seq[i + 1], width, paint, cap="butt")
        joints = seq if cap == "round" or closed else seq[1:-1]
        for x, y in joints:
            self.circle(x, y, width / 2, paint)
        if cap == "square" and not closed:
            self.line(seq[0], seq[1], width, paint, cap="square")
            self.line(seq[-2], seq[-1], width, paint, cap="square")

    def dashed(self, p0, p1, width, paint, dash=2.0, gap=1.5):
        (x0, y0), (x1, y1) = p0, p1
        length = math.hypot(x1 - x0, y1 - y0)
        t = 0.0
        while t < length:
            t1 = min(length, t + dash)
            a, b = t / length, t1 / length
            self.line((x0 + (x1 - x0) * a, y0 + (y1 - y0) * a),
                      (x0 + (x1 - x0) * b, y0 + (y1 - y0) * b), width, paint, cap="butt")
            t = t1 + gap

    def arc(self, cx, cy, r, a0, a1, width, paint, steps=24):
        """Arc from angle a0 to a1 in degrees (0 = right, 90 = up)."""
        self.polyline(arc_pts(cx, cy, r, r, a0, a1, steps), width, paint)

    def arrow_head(self, tip, direction, length, half_width, paint):
        dx, dy = direction
        n = math.hypot(dx, dy)
        ux, uy = dx / n, dy / n
        bx, by = tip[0] - ux * length, tip[1] - uy * length
        self.poly([tip, (bx - uy * half_width, by + ux * half_width),
                   (bx + uy * half_width, by - ux * half_width)], paint)

    def arrow(self, p0, p1, width, paint, head=3.0, half=None):
        dx, dy = p1[0] - p0[0], p1[1] - p0[1]
        n = math.hypot(dx, dy)
        back = (p1[0] - dx / n * head * 0.8, p1[1] - dy / n * head * 0.8)
        self.line(p0, back, width, paint, cap="butt")
        self.arrow_head(p1, (dx, dy), head, half if half else head * 0.75, paint)

    def text(self, x, y, s, scale, paint, font=FONT5, spacing=1):
        for ch in s:
            rows = font.get(ch, font.get(ch.upper()))
            if rows is None:
                raise ValueError("no glyph for %r" % ch)
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == "#":
                        self.rect(x + i * scale, y + j * scale, x + (i + 1) * scale,
                                  y + (j + 1) * scale, paint)
            x += (len(rows[0]) + spacing) * scale
        return x

    # -- output ----------------------------------------------------------
    def pixels(self):
        """Downsampled pixels as straight-alpha (r, g, b, a) floats 0..255 / 0..1."""
        ss, sw = self.ss, self.sw
        inv = 1.0 / (ss * ss)
        out = []
        for y in range(self.h):
            for x in range(self.w):
                r = g = b = a = 0.0
                for j in range(ss):
                    base = (y * ss + j) * sw + x * ss
                    for i in range(base, base + ss):
                        r += self.r[i]
                        g += self.g[i]
                        b += self.b[i]
                        a += self.a[i]
                a *= inv
                if a > 0.0:
                    k = inv / a
                    out.append((r * k, g * k, b * k, a))
                else:
                    out.append((0.0, 0.0, 0.0, 0.0))
        return out


def circle_pts(cx, cy, rx, ry, steps=None):
    if steps is None:
        steps = max(16, min(96, int(max(rx, ry) * 8)))
    return [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def arc_pts(cx, cy, rx, ry, a0, a1, steps=24):
    pts = []
    for i in range(steps + 1):
        t = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + rx * math.cos(t), cy - ry * math.sin(t)))
    return pts


def clamp8(v):
    return max(0, min(255, int(round(v))))


def mix(c0, c1, t):
    return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(3))


# ---------------------------------------------------------------------------
# PNG writer.
def png_bytes(width, height, rows, channels):
    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
    colour_type = 6 if channels == 4 else 2
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def encode_icon(cv):
    """RGBA with soft edges; fully transparent pixels are black."""
    px = cv.pixels()
    rows = []
    for y in range(cv.h):
        row = []
        for r, g, b, a in px[y * cv.w:(y + 1) * cv.w]:
            a8 = clamp8(a * 255)
            row += [clamp8(r), clamp8(g), clamp8(b), a8] if a8 else [0, 0, 0, 0]
        rows.append(row)
    return png_bytes(cv.w, cv.h, rows, 4)


def encode_masked(cv, hard):
    """RGBA whose transparent pixels carry the mask colour, so the picture is
    transparent whether the loader uses the alpha channel or the mask colour.
    hard: every pixel fully opaque or fully transparent (cursors)."""
    px = cv.pixels()
    rows = []
    for y in range(cv.h):
        row = []
        for r, g, b, a in px[y * cv.w:(y + 1) * cv.w]:
            if hard:
                a = 1.0 if a >= 0.5 else 0.0
            a8 = clamp8(a * 255)
            if a8 == 0:
                row += list(MASK) + [0]
                continue
            # Edge pixels are blended with the mask colour so that a loader that
            # only honours the mask still shows a smooth edge.
            c = [clamp8(r * a + MASK[i] * (1 - a)) for i, r in enumerate((r, g, b))] if a8 < 255 \
                else [clamp8(r), clamp8(g), clamp8(b)]
            if tuple(c) == MASK:
                c[2] -= 1   # never the mask colour itself in a visible pixel
            row += c + [a8 if not hard else 255]
        rows.append(row)
    return png_bytes(cv.w, cv.h, rows, 4)


def encode_opaque(cv):
    px = cv.pixels()
    rows = []
    for y in range(cv.h):
        row = []
        for r, g, b, a in px[y * cv.w:(y + 1) * cv.w]:
            row += [clamp8(r * a), clamp8(g * a), clamp8(b * a)]
        rows.append(row)
    return png_bytes(cv.w, cv.h, rows, 3)


# ---------------------------------------------------------------------------
# Shared icon parts.
def page(cv, x0, y0, x1, y1, fold=4.0, fill=PAPER):
    pts = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    cv.poly(pts, OUT)
    inner = [(x0 + 1, y0 + 1), (x1 - fold - 0.4, y0 + 1), (x1 - 1, y0 + fold + 0.4), (x1 - 1, y1 - 1),
             (x0 + 1, y1 - 1)]
    cv.poly(inner, fill)
    cv.poly([(x1 - fold, y0 + 0.5), (x1 - fold, y0 + fold), (x1 - 0.5, y0 + fold)], LGREY)
    cv.polyline([(x1 - fold, y0 + 0.5), (x1 - fold, y0 + fold), (x1 - 0.5, y0 + fold)], 0.8, OUT)


def window(cv, x0, y0, x1, y1):
    cv.rect(x0, y0, x1, y1, OUT)
    cv.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 4, BLUE)
    cv.rect(x0 + 1, y0 + 4, x1 - 1, y1 - 1, WHITE)


def cube(cv, cx, cy, s, top, left, right, edge=OUT, edge_w=0.9):
    """Isometric cube; (cx, cy) is the front vertical edge's top end."""
    h = s * 0.5
    t = [(cx, cy), (cx - s, cy - h), (cx, cy - 2 * h), (cx + s, cy - h)]
    l = [(cx, cy), (cx - s, cy - h), (cx - s, cy - h + s), (cx, cy + s)]
    r = [(cx, cy), (cx + s, cy - h), (cx + s, cy - h + s), (cx, cy + s)]
    for face, col in ((t, top), (l, left), (r, right)):
        if col is not None:
            cv.poly(face, col)
    for face in (t, l, r):
        cv.polyline(face, edge_w, edge, closed=True)


def sphere_shade(cx, cy, r, base, light=(255, 255, 255)):
    def paint(x, y):
        d = math.hypot(x - (cx - r * 0.35), y - (cy - r * 0.35)) / (r * 1.5)
        t = min(1.0, d)
        dark = tuple(c * 0.45 for c in base)
        return mix(mix(light, base, min(1.0, t * 1.6)), dark, max(0.0, t - 0.45) / 0.55)
    return paint


def checker(x0, y0, cell, c0, c1):
    def paint(x, y):
        return c0 if (int(math.floor((x - x0) / cell)) + int(math.floor((y - y0) / cell))) % 2 == 0 else c1
    return paint


def grip(cv, x, y, col=BLUE):
    cv.rect(x - 1.5, y - 1.5, x + 1.5, y + 1.5, OUT)
    cv.rect(x - 0.7, y - 0.7, x + 0.7, y + 0.7, col)


def popup_mark(cv):
    """Small down-pointing triangle: the tool opens a menu."""
    cv.poly([(9.3, 11.8), (16, 11.8), (12.65, 16)], WHITE)
    cv.poly([(10.5, 12.5), (14.8, 12.5), (12.65, 15.2)], OUT)


def label(cv, x, y, s):
    """Dark 3 x 5 letters on a white plate, legible on light and dark menus."""
    w = 4 * len(s) - 1
    cv.rect(x - 1, y - 1, x + w + 1, y + 6, WHITE, 0.92)
    cv.text(x, y, s, 1, OUT, font=FONT3)


def mouse_pointer(cv, x, y):
    pts = [(x, y), (x, y + 7), (x + 1.8, y + 5.4), (x + 3.2, y + 8), (x + 4.4, y + 7.4), (x + 3.1, y + 4.9),
           (x + 5, y + 4.9)]
    cv.poly(pts, OUT)
    inner = [(x + 0.8, y + 1.9), (x + 0.8, y + 5.2), (x + 2.0, y + 4.1), (x + 3.5, y + 6.9), (x + 3.8, y + 6.7),
             (x + 2.4, y + 4.1), (x + 3.3, y + 4.1)]
    cv.poly(inner, WHITE)


def tag(cv, x0, y0, x1, y1, col=YELLOW):
    pts = [(x0 + 3, y0), (x1, y0), (x1, y1), (x0 + 3, y1), (x0, (y0 + y1) / 2)]
    cv.poly(pts, OUT)
    inner = [(x0 + 3.3, y0 + 0.9), (x1 - 0.9, y0 + 0.9), (x1 - 0.9, y1 - 0.9), (x0 + 3.3, y1 - 0.9),
             (x0 + 1.2, (y0 + y1) / 2)]
    cv.poly(inner, col)
    cv.circle(x0 + 3.2, (y0 + y1) / 2, 0.8, OUT)


def plane_icon(cv, quad, name, lx, ly, col):
    cv.poly(quad, col, 0.85)
    cv.polyline(quad, 1.0, DBLUE, closed=True)
    label(cv, lx, ly, name)


# ---------------------------------------------------------------------------
# The 16 x 16 icons.
def icon_doclose(cv):
    page(cv, 3, 1, 14, 15)
    star = []
    for i in range(10):
        rad = 3.6 if i % 2 == 0 else 1.5
        t = math.radians(-90 + 36 * i)
        star.append((5 + rad * math.cos(t), 5 + rad * math.sin(t)))
    cv.poly(star, ORANGE)
    cv.polyline(star, 0.5, (160, 80, 0), closed=True)


def icon_fileopen(cv):
    cv.poly([(1, 3), (6, 3), (7, 5), (14, 5), (14, 14), (1, 14)], DFOLDER)
    cv.rect(3, 6, 13, 12, PAPER)
    cv.poly([(1, 14), (3.5, 8), (15.5, 8), (13.5, 14)], FOLDER)
    cv.polyline([(1, 14), (3.5, 8), (15.5, 8), (13.5, 14)], 0.8, (120, 80, 10), closed=True)


def floppy(cv, x0, y0, s):
    def p(x, y):
        return (x0 + x * s, y0 + y * s)
    cv.poly([p(0, 0), p(11, 0), p(13, 2), p(13, 13), p(0, 13)], DBLUE)
    cv.poly([p(1, 1), p(10.5, 1), p(12, 2.5), p(12, 12), p(1, 12)], BLUE)
    cv.rect(*p(3, 1), *p(10, 5.5), PAPER)
    cv.rect(*p(7.5, 1.8), *p(9, 4.8), DBLUE)
    cv.rect(*p(3, 8), *p(10, 13), LGREY)
    cv.rect(*p(4, 9), *p(6, 12), GREY)


def icon_filesave(cv):
    floppy(cv, 1.5, 1.5, 1.0)


def icon_filesaveas(cv):
    floppy(cv, 0.5, 0.5, 0.85)
    # Pencil across the lower right corner.
    body = [(7, 13), (13.5, 6.5), (15.5, 8.5), (9, 15)]
    cv.poly(body, YELLOW)
    cv.polyline(body, 0.7, (140, 100, 0), closed=True)
    cv.poly([(7, 13), (9, 15), (5.8, 16)], (240, 210, 160))
    cv.poly([(6.5, 14.7), (7.2, 15.4), (5.8, 16)], OUT)
    cv.poly([(13.5, 6.5), (14.3, 5.7), (16.3, 7.7), (15.5, 8.5)], PINK)


def icon_texdocs(cv):
    page(cv, 2, 1, 14, 15)
    cv.rect(4, 5, 12, 13, checker(4, 5, 2, ORANGE, (80, 60, 160)))
    cv.frame(4, 5, 12, 13, 0.6, OUT)


def icon_fileclose(cv):
    cv.rect(2, 1, 10, 15, OUT)
    cv.rect(3, 2, 9, 15, (60, 60, 70))
    cv.poly([(3, 2), (8, 4), (8, 15.5), (3, 15)], BROWN)
    cv.polyline([(3, 2), (8, 4), (8, 15.5), (3, 15)], 0.6, (90, 50, 20), closed=True)
    cv.circle(7, 9.5, 0.7, YELLOW)
    cv.arrow((8.5, 8.5), (15.5, 8.5), 2.0, RED, head=4.0, half=3.0)


def icon_trails(cv):
    cv.line((3, 13), (13, 3), 1.6, BLUE)
    grip(cv, 3, 13)
    grip(cv, 13, 3)


def icon_triangles(cv):
    p = [(1.5, 13.5), (4.5, 3.5), (8, 13.5), (11.5, 3.5), (14.5, 13.5)]
    fills = [LBLUE, (120, 160, 236), LBLUE]
    for k, tri in enumerate([(p[0], p[1], p[2]), (p[2], p[1], p[3]), (p[2], p[3], p[4])]):
        cv.poly(list(tri), fills[k])
    cv.polyline([p[0], p[1], p[3], p[4], p[0]], 1.1, DBLUE)
    cv.line(p[1], p[2], 1.0, DBLUE)
    cv.line(p[2], p[3], 1.0, DBLUE)


def icon_polygon(cv):
    pts = [(8 + 6.2 * math.cos(math.radians(90 + 60 * i)), 8.3 - 6.2 * math.sin(math.radians(90 + 60 * i)))
           for i in range(6)]
    cv.poly(pts, LBLUE, 0.45)
    cv.polyline(pts, 1.5, BLUE, closed=True)
    for x, y in pts:
        cv.circle(x, y, 1.2, OUT)
    cv.line((6.5, 8.3), (9.5, 8.3), 0.8, YELLOW)
    cv.line((8, 6.8), (8, 9.8), 0.8, YELLOW)


def icon_rectang(cv):
    cv.rect(2.5, 4.5, 13.5, 11.5, LBLUE, 0.45)
    cv.polyline([(2.5, 4.5), (13.5, 4.5), (13.5, 11.5), (2.5, 11.5)], 1.5, BLUE, closed=True)
    grip(cv, 2.5, 11.5)
    grip(cv, 13.5, 4.5)


def icon_box(cv):
    cube(cv, 8, 8, 6.3, LBLUE, BLUE, DBLUE)


def icon_sphere(cv):
    cv.circle(8, 8, 6.8, sphere_shade(8, 8, 6.8, BLUE))
    cv.ring(8, 8, 6.6, 0.8, DBLUE)
    cv.polyline(arc_pts(8, 8, 6.4, 2.2, 180, 360), 0.7, (200, 220, 255))
    cv.polyline(arc_pts(8, 8, 2.6, 6.4, 90, 270), 0.7, (200, 220, 255))


def icon_text(cv):
    cv.polyline([(2.8, 13.5), (8, 2.2), (13.2, 13.5)], 1.8, BLUE)
    cv.line((5.2, 9.3), (10.8, 9.3), 1.6, BLUE)
    cv.line((1, 14.8), (15, 14.8), 0.8, GREY)
    cv.circle(1.8, 14.8, 1.4, RED)


def icon_array(cv):
    for j in range(3):
        for i in range(3):
            x, y = 1.5 + i * 5, 1.5 + j * 5
            cv.rect(x, y, x + 3.5, y + 3.5, OUT)
            cv.rect(x + 0.7, y + 0.7, x + 2.8, y + 2.8, ORANGE if i == 0 and j == 2 else LBLUE)


def icon_revolve(cv):
    # Body of revolution: a bulging profile mirrored about the dashed axis.
    prof = [(3.5, 2.5), (2.5, 6), (2.2, 9.5), (4, 13.5)]
    right = [(16 - x, y) for x, y in prof]
    body = prof + list(reversed(right))

    def shade(x, y):
        t = (x - 2) / 12.0
        return mix(LBLUE, DBLUE, abs(t - 0.35) * 1.3)
    cv.poly(body, shade)
    cv.polyline(prof, 1.0, DBLUE)
    cv.polyline(right, 1.0, DBLUE)
    cv.ellipse(8, 2.5, 4.5, 1.3, (210, 226, 252))
    cv.polyline(arc_pts(8, 2.5, 4.5, 1.3, 0, 360, 24), 0.8, DBLUE)
    cv.polyline(arc_pts(8, 13.5, 4, 1.2, 180, 360, 16), 0.8, DBLUE)
    cv.polyline(arc_pts(8, 8.5, 7, 2.3, 200, 330, 16), 1.4, RED)
    end = arc_pts(8, 8.5, 7, 2.3, 330, 345, 2)
    cv.arrow_head(end[2], (end[2][0] - end[0][0], end[2][1] - end[0][1]), 3.0, 2.2, RED)


def icon_extrude(cv):
    base = [(1, 13), (9, 13), (12, 10), (4, 10)]
    top = [(x, y - 6) for x, y in base]
    cv.poly([base[0], base[1], top[1], top[0]], LBLUE, 0.7)
    cv.poly([base[1], base[2], top[2], top[1]], BLUE, 0.6)
    cv.poly(top, LBLUE, 0.55)
    for a, b in zip(base, top):
        cv.dashed(a, b, 0.7, DBLUE, 1.2, 0.9)
    cv.polyline(top, 0.8, DBLUE, closed=True)
    cv.poly(base, BLUE)
    cv.polyline(base, 1.0, DBLUE, closed=True)
    cv.arrow((13.5, 14), (13.5, 2), 1.8, GREEN, head=4.2, half=2.6)


def icon_viewmag2(cv):
    cv.line((10, 10), (14.5, 14.5), 3.0, BROWN)
    cv.circle(6.5, 6.5, 4.6, (200, 228, 255))
    cv.ring(6.5, 6.5, 4.6, 1.6, OUT)
    cv.arc(6.5, 6.5, 3.0, 100, 170, 0.9, WHITE, 8)


def four_arrows(cv, c, reach, width, head, half, col):
    cv.line((c - reach + head, c), (c + reach - head, c), width, col, cap="butt")
    cv.line((c, c - reach + head), (c, c + reach - head), width, col, cap="butt")
    for d in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        cv.arrow_head((c + d[0] * reach, c + d[1] * reach), d, head, half, col)


def icon_pan(cv):
    four_arrows(cv, 8, 7.5, 1.8, 4.0, 3.0, DBLUE)
    cv.circle(8, 8, 1.6, ORANGE)


def icon_rotateview(cv):
    cube(cv, 8, 8.2, 3.3, LBLUE, BLUE, DBLUE, edge_w=0.6)
    cv.arc(8, 8, 6.3, 120, 420, 1.6, GREEN, 32)
    end = arc_pts(8, 8, 6.3, 6.3, 100, 120, 2)
    cv.arrow_head(end[0], (end[0][0] - end[2][0], end[0][1] - end[2][1]), 3.6, 2.7, GREEN)


def icon_dist(cv):
    cv.line((2, 3), (2, 13), 1.0, OUT)
    cv.line((14, 3), (14, 13), 1.0, OUT)
    cv.line((5, 8), (11, 8), 1.2, RED, cap="butt")
    cv.arrow_head((2.5, 8), (-1, 0), 3.2, 2.4, RED)
    cv.arrow_head((13.5, 8), (1, 0), 3.2, 2.4, RED)
    grip(cv, 2, 13, YELLOW)
    grip(cv, 14, 13, YELLOW)


def icon_area(cv):
    pts = [(2, 12), (3, 4), (9, 2), (14, 6), (12, 13), (6, 14.5)]
    cv.poly(pts, LGREEN)

    def hatch(x, y):
        return (40, 130, 60) if (x + y) % 3.0 < 0.9 else (0, 0, 0, 0)
    cv.poly(pts, hatch)
    cv.polyline(pts, 1.4, GREEN, closed=True)


def icon_vtop(cv):
    cube(cv, 8, 9, 6.3, ORANGE, LGREY, (176, 180, 192))


def icon_vright(cv):
    cube(cv, 8, 9, 6.3, LGREY, (196, 200, 210), ORANGE)


def icon_vfront(cv):
    cube(cv, 8, 9, 6.3, LGREY, ORANGE, (176, 180, 192))


def icon_visometric(cv):
    cube(cv, 8, 9, 6.3, YELLOW, ORANGE, RED)


def icon_filenew(cv):
    window(cv, 0.5, 1.5, 13.5, 12.5)
    cv.rect(9, 8, 16, 15, GREEN)
    cv.rect(12, 9, 13, 14, WHITE)
    cv.rect(10, 11, 15, 12, WHITE)


def icon_vwprop(cv):
    window(cv, 0.5, 1.5, 15.5, 14.5)
    for y, knob in ((7.5, 5), (11, 10.5)):
        cv.line((3, y), (13, y), 1.0, GREY, cap="butt")
        cv.rect(knob - 1.3, y - 2, knob + 1.3, y + 2, OUT)
        cv.rect(knob - 0.5, y - 1.2, knob + 0.5, y + 1.2, ORANGE)


def icon_viclose(cv):
    window(cv, 0.5, 1.5, 13.5, 12.5)
    cv.circle(12, 12, 4.0, RED)
    cv.line((10.2, 10.2), (13.8, 13.8), 1.4, WHITE, cap="butt")
    cv.line((13.8, 10.2), (10.2, 13.8), 1.4, WHITE, cap="butt")


def axes(cv, ox, oy, lx, ly, width=1.4, z=None):
    cv.arrow((ox, oy), (ox + lx, oy), width, RED, head=3.2, half=2.2)
    cv.arrow((ox, oy), (ox, oy - ly), width, GREEN, head=3.2, half=2.2)
    if z:
        cv.arrow((ox, oy), (ox - z, oy + z), width, BLUE, head=3.2, half=2.2)


def icon_oriset(cv):
    cv.circle(2.5, 13.5, 1.5, GREY)
    cv.dashed((3.5, 12.5), (6.6, 9.4), 0.9, OUT, 1.3, 1.0)
    axes(cv, 7, 9, 8, 8)
    cv.circle(7, 9, 1.2, OUT)


def icon_ucsicon(cv):
    axes(cv, 6, 10, 9, 9, z=5.5)
    cv.circle(6, 10, 1.1, OUT)


def icon_undo(cv):
    col = (44, 132, 224)
    cv.arc(8.5, 9, 5, -40, 180, 2.0, col, 24)
    cv.arrow_head((3.5, 13.5), (0, 1), 4.5, 3.2, col)


def icon_vopts(cv):
    cv.rect(2, 1, 14, 15, OUT)
    cv.rect(3, 2, 13, 14, PAPER)
    for k, col in enumerate((RED, GREEN, BLUE)):
        y = 3.5 + k * 3.7
        cv.rect(4, y, 6.5, y + 2.5, col)
        cv.line((8, y + 1.25), (12, y + 1.25), 1.0, GREY, cap="butt")


def icon_erase(cv):
    cv.dashed((1, 14.5), (15, 14.5), 1.0, GREY, 2.0, 1.3)
    sleeve = [(6, 6), (10.5, 1.5), (15, 6), (10.5, 10.5)]
    tip = [(2, 10), (6, 6), (10.5, 10.5), (6.5, 14.5)]
    cv.poly(sleeve, BLUE)
    cv.poly(tip, PINK)
    cv.polyline([(2, 10), (10.5, 1.5), (15, 6), (6.5, 14.5)], 0.9, OUT, closed=True)
    cv.line((6, 6), (10.5, 10.5), 0.8, OUT)


def icon_rotate3d(cv):
    cube(cv, 8, 8, 4.3, LBLUE, BLUE, DBLUE, edge_w=0.7)
    cv.polyline(arc_pts(8, 9, 7.3, 3.2, 200, 340, 16), 1.5, RED)
    end = arc_pts(8, 9, 7.3, 3.2, 325, 345, 2)
    cv.arrow_head(end[2], (end[2][0] - end[0][0], end[2][1] - end[0][1]), 3.4, 2.5, RED)


def icon_snap(cv):
    cv.arc(8, 7.5, 4.6, 180, 360, 3.2, RED, 20)
    cv.rect(1.8, 2, 5, 7.5, RED)
    cv.rect(11, 2, 14.2, 7.5, RED)
    cv.rect(1.8, 1, 5, 3.4, LGREY)
    cv.rect(11, 1, 14.2, 3.4, LGREY)
    cv.polyline(arc_pts(8, 7.5, 6.2, 6.2, 180, 360, 20), 0.6, (120, 20, 20))
    cv.polyline(arc_pts(8, 7.5, 3.0, 3.0, 180, 360, 12), 0.6, (120, 20, 20))


def icon_fillet(cv):
    # Two lines trimmed and extended until they meet in a corner.
    corner = (4, 4)
    cv.dashed((4, 4), (4, 10), 1.0, GREEN, 1.3, 0.9)
    cv.line((4, 10), (4, 15), 1.6, BLUE, cap="butt")
    cv.line((9, 4), (15, 4), 1.6, BLUE, cap="butt")
    cv.dashed((4, 4), (9, 4), 1.0, GREEN, 1.3, 0.9)
    cv.dashed((1, 4), (4, 4), 0.8, GREY, 1.0, 0.8)
    cv.dashed((4, 1), (4, 4), 0.8, GREY, 1.0, 0.8)
    cv.circle(corner[0], corner[1], 1.7, RED)


def icon_offset(cv):
    cv.line((1.5, 10.5), (10.5, 1.5), 1.6, BLUE)
    cv.line((5.5, 14.5), (14.5, 5.5), 1.6, GREEN)
    cv.arrow((5.5, 7), (9.0, 10.5), 1.0, RED, head=2.6, half=1.9)
    cv.arrow((9.0, 10.5), (5.5, 7), 1.0, RED, head=2.6, half=1.9)


def icon_extend(cv):
    cv.line((14, 1), (14, 15), 2.0, OUT, cap="butt")
    cv.line((1.5, 8), (7.5, 8), 1.8, BLUE, cap="butt")
    cv.dashed((7.5, 8), (10.2, 8), 1.2, BLUE, 1.2, 0.8)
    cv.arrow_head((13, 8), (1, 0), 3.2, 2.6, RED)
    grip(cv, 1.5, 8)


def icon_explode(cv):
    star = []
    for i in range(16):
        rad = 5.6 if i % 2 == 0 else 2.6
        t = math.radians(11 + 22.5 * i)
        star.append((8 + rad * math.cos(t), 8 + rad * math.sin(t)))
    cv.poly(star, ORANGE)
    cv.circle(8, 8, 2.3, YELLOW)
    for x, y, a in ((1.5, 1.5, 0), (14.5, 2, 1), (1.8, 14.5, 2), (14.3, 14.3, 3)):
        sx = 1 if x < 8 else -1
        sy = 1 if y < 8 else -1
        cv.poly([(x, y), (x + 2.6 * sx, y + 0.6 * sy), (x + 0.6 * sx, y + 2.6 * sy)], BLUE)


def icon_slice(cv):
    cube(cv, 8, 9, 6.0, LBLUE, BLUE, DBLUE)
    plane = [(0.5, 11.5), (8.5, 7.5), (15.5, 6.5), (7.5, 10.5)]
    cv.poly(plane, RED, 0.55)
    cv.line((0.5, 11.5), (15.5, 6.5), 1.2, RED)


def icon_ortho(cv):
    cv.line((3, 1.5), (3, 13), 1.8, BLUE, cap="square")
    cv.line((3, 13), (14.5, 13), 1.8, BLUE, cap="square")
    cv.polyline([(3.9, 8.5), (8.5, 8.5), (8.5, 12.1)], 1.2, RED, cap="butt")


def icon_plxy(cv):
    plane_icon(cv, [(1, 14), (10, 14), (15, 9), (6, 9)], "XY", 2, 2, LBLUE)


def icon_plyz(cv):
    plane_icon(cv, [(9, 15), (15, 10), (15, 1), (9, 6)], "YZ", 1.5, 2, (170, 232, 180))


def icon_plxz(cv):
    plane_icon(cv, [(5, 6), (15, 6), (15, 15), (5, 15)], "XZ", 0.5, 0.5, (246, 180, 170))


def icon_texxyz(cv):
    cv.rect(1, 1, 7, 7, checker(1, 1, 2, ORANGE, (80, 60, 160)))
    cv.frame(1, 1, 7, 7, 0.6, OUT)
    face = [(2, 15), (11, 15), (15, 10), (6, 10)]
    for a, b in (((7, 1), face[2]), ((1, 7), face[0]), ((7, 7), face[1])):
        cv.line(a, b, 0.6, GREY, cap="butt")
    cv.poly(face, checker(0, 0, 2, ORANGE, (80, 60, 160)))
    cv.polyline(face, 0.8, OUT, closed=True)


def icon_spherical(cv):
    def paint(x, y):
        dx, dy = (x - 8) / 6.8, (y - 8) / 6.8
        lon = math.asin(max(-1.0, min(1.0, dx / max(1e-6, math.sqrt(max(1e-6, 1 - dy * dy))))))
        lat = math.asin(max(-1.0, min(1.0, dy)))
        cell = (int(math.floor(lon / 0.52)) + int(math.floor(lat / 0.52))) % 2
        base = ORANGE if cell == 0 else (80, 60, 160)
        shade = sphere_shade(8, 8, 6.8, base)(x, y)
        return shade
    cv.circle(8, 8, 6.8, paint)
    cv.ring(8, 8, 6.6, 0.8, OUT)


def icon_texxyzuv(cv):
    label(cv, 2.5, 1, "XYZ")
    cv.arrow((8, 6.5), (8, 10.2), 1.4, RED, head=3.0, half=2.3)
    label(cv, 4.5, 11, "UV")


def icon_texwrap(cv):
    def paint(x, y):
        u = math.asin(max(-1.0, min(1.0, (x - 8) / 5.5)))
        cell = (int(math.floor(u / 0.45)) + int(math.floor((y - 1) / 2.5))) % 2
        base = ORANGE if cell == 0 else (80, 60, 160)
        return mix(base, (0, 0, 0), abs(x - 7) / 14)
    body = [(2.5, 3)] + arc_pts(8, 13, 5.5, 1.6, 180, 360, 16) + [(13.5, 3)]
    cv.poly(body, paint)
    cv.ellipse(8, 3, 5.5, 1.6, (230, 230, 236))
    cv.polyline(arc_pts(8, 3, 5.5, 1.6, 0, 360, 24), 0.8, OUT)
    cv.line((2.5, 3), (2.5, 13), 0.8, OUT)
    cv.line((13.5, 3), (13.5, 13), 0.8, OUT)
    cv.polyline(arc_pts(8, 13, 5.5, 1.6, 180, 360, 16), 0.8, OUT)


def flat_triangle(cv, pts):
    cv.poly(pts, LBLUE)
    cv.polyline(pts, 1.0, BLUE, closed=True)


def icon_flip(cv):
    flat_triangle(cv, [(1, 11), (13, 11), (15, 7)])
    cv.arrow((8, 8.5), (8, 1), 1.2, GREY, head=3.0, half=2.2)
    cv.arrow((8, 9.5), (8, 15.5), 1.6, RED, head=3.4, half=2.6)


def icon_switch(cv):
    tri = [(1, 14.5), (15, 14.5), (8, 1.5)]
    flat_triangle(cv, tri)
    cv.arc(8, 10, 2.9, 100, 380, 1.3, RED, 20)
    end = arc_pts(8, 10, 2.9, 2.9, 80, 100, 2)
    cv.arrow_head(end[0], (end[0][0] - end[2][0], end[0][1] - end[2][1]), 2.6, 2.0, RED)
    for x, y in tri:
        cv.circle(x, y, 1.2, OUT)


def icon_trinorm(cv):
    flat_triangle(cv, [(1, 14), (12, 14), (15, 9)])
    cv.circle(9, 12.3, 1.0, RED)
    cv.arrow((9, 12.3), (9, 1), 1.6, RED, head=3.6, half=2.6)


def icon_mnormals(cv):
    curve = arc_pts(8, 20, 10, 9.5, 140, 40, 16)
    cv.poly(curve + [(15.5, 16), (0.5, 16)], LBLUE)
    cv.polyline(curve, 1.3, BLUE)
    for ang in (122, 90, 58):
        t = math.radians(ang)
        x0, y0 = 8 + 10 * math.cos(t), 20 - 9.5 * math.sin(t)
        x1, y1 = 8 + 17.5 * math.cos(t), 20 - 17.5 * math.sin(t)
        cv.arrow((x0, y0), (x1, y1), 1.2, RED, head=2.8, half=2.0)


def icon_group(cv):
    for a, b in (((1, 1), (15, 1)), ((15, 1), (15, 15)), ((15, 15), (1, 15)), ((1, 15), (1, 1))):
        cv.dashed(a, b, 1.0, OUT, 1.6, 1.2)
    cv.poly([(3, 12.5), (7, 4), (9.5, 12.5)], BLUE)
    cv.circle(11, 7, 2.6, sphere_shade(11, 7, 2.6, GREEN))


def selection_box(cv):
    for a, b in (((1, 1), (13, 1)), ((13, 1), (13, 11)), ((13, 11), (1, 11)), ((1, 11), (1, 1))):
        cv.dashed(a, b, 0.9, BLUE, 1.5, 1.0)


def icon_names(cv):
    tag(cv, 0.5, 3.5, 15.5, 12.5)
    cv.line((5.5, 6.5), (13.5, 6.5), 1.0, OUT, cap="butt")
    cv.line((5.5, 9.5), (11.5, 9.5), 1.0, OUT, cap="butt")


def icon_selid(cv):
    selection_box(cv)
    label(cv, 3.5, 3.5, "ID")
    mouse_pointer(cv, 9.5, 7.5)


def icon_selname(cv):
    selection_box(cv)
    tag(cv, 2.5, 3, 10.5, 8.5)
    mouse_pointer(cv, 9.5, 7.5)


def snap_square(cv, x, y, col=ORANGE):
    cv.frame(x - 3.2, y - 3.2, x + 3.2, y + 3.2, 1.5, col)


def icon_snapche(cv):
    cv.line((7, 0.5), (7, 13.5), 1.0, BLUE, cap="butt")
    cv.line((0.5, 7), (13.5, 7), 1.0, BLUE, cap="butt")
    snap_square(cv, 7, 7)
    popup_mark(cv)


def icon_norms(cv):
    face = [(0.5, 13.5), (10, 13.5), (13, 10.5), (3.5, 10.5)]
    cv.poly(face, LBLUE)
    cv.polyline(face, 0.9, BLUE, closed=True)
    for x in (3.5, 7, 10.5):
        cv.arrow((x, 12), (x, 2), 1.1, RED, head=2.8, half=1.9)
    popup_mark(cv)


def icon_views(cv):
    cube(cv, 7, 8, 5.4, None, None, None, edge=BLUE, edge_w=1.0)
    cv.ellipse(7, 7.3, 3.2, 1.9, WHITE)
    cv.polyline(circle_pts(7, 7.3, 3.2, 1.9), 0.8, OUT, closed=True)
    cv.circle(7, 7.3, 1.2, DBLUE)
    popup_mark(cv)


def icon_snapend(cv):
    cv.line((1.5, 14.5), (11.5, 4.5), 1.6, BLUE)
    snap_square(cv, 11.5, 4.5)


def icon_snapmid(cv):
    cv.line((1, 14), (15, 2), 1.4, BLUE)
    x, y = 8, 8
    tri = [(x, y - 4.2), (x + 4, y + 2.6), (x - 4, y + 2.6)]
    cv.fill([tri, [(x, y - 2.2), (x + 2.2, y + 1.6), (x - 2.2, y + 1.6)]], ORANGE)


def icon_snapnea(cv):
    cv.polyline(arc_pts(8, 20, 11, 14, 150, 30, 16), 1.4, BLUE)
    x, y = 8, 6
    hour = [(x - 3.2, y - 3.2), (x + 3.2, y - 3.2), (x - 3.2, y + 3.2), (x + 3.2, y + 3.2)]
    cv.polyline(hour, 1.2, ORANGE, closed=True)


# ---------------------------------------------------------------------------
# Cursors (32 x 32, hot spot 16, 16): black strokes with a white outline so
# they read on dark and light viewports alike.
def outlined(cv, draw):
    draw(cv, WHITE, 1.6)
    draw(cv, OUT, 0.0)


def cursor_crossi(cv):
    def d(c, col, grow):
        w = 1.0 + grow
        cv.line((16.5, 3.5), (16.5, 29.5), w, col, cap="square")
        cv.line((3.5, 16.5), (29.5, 16.5), w, col, cap="square")
    outlined(cv, d)


def cursor_crosseli(cv):
    def d(c, col, grow):
        w = 1.0 + grow
        for a, b in (((16.5, 3.5), (16.5, 12.5)), ((16.5, 20.5), (16.5, 29.5)),
                     ((3.5, 16.5), (12.5, 16.5)), ((20.5, 16.5), (29.5, 16.5))):
            cv.line(a, b, w, col, cap="square")
        box = [(13.5, 13.5), (19.5, 13.5), (19.5, 19.5), (13.5, 19.5)]
        cv.polyline(box, w, col, closed=True, cap="square")
    outlined(cv, d)


def cursor_zoomi(cv):
    def d(c, col, grow):
        cv.line((22.5, 22.5), (29.5, 29.5), 3.0 + grow, col)
        cv.ring(16.5, 16.5, 7.0, 1.8 + grow, col)
        cv.line((13.5, 16.5), (19.5, 16.5), 1.0 + grow, col, cap="square")
        cv.line((16.5, 13.5), (16.5, 19.5), 1.0 + grow, col, cap="square")
    outlined(cv, d)


def cursor_pani(cv):
    def d(c, col, grow):
        w = 1.4 + grow
        cv.line((6.5, 16.5), (26.5, 16.5), w, col, cap="butt")
        cv.line((16.5, 6.5), (16.5, 26.5), w, col, cap="butt")
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            tip = (16.5 + dx * (13 + grow / 2), 16.5 + dy * (13 + grow / 2))
            cv.arrow_head(tip, (dx, dy), 6 + grow, 4.2 + grow / 2, col)
    outlined(cv, d)


def cursor_rotatei(cv):
    def d(c, col, grow):
        w = 1.6 + grow
        for a0, a1 in ((30, 150), (210, 330)):
            cv.polyline(arc_pts(16.5, 16.5, 10, 10, a0, a1 - 10, 20), w, col)
            tip = arc_pts(16.5, 16.5, 10, 10, a1 - 10, a1 + 8, 2)
            cv.arrow_head(tip[2], (tip[2][0] - tip[0][0], tip[2][1] - tip[0][1]), 6 + grow, 4 + grow / 2,
                          col)
        cv.circle(16.5, 16.5, 1.5 + grow / 2, col)
    outlined(cv, d)


# ---------------------------------------------------------------------------
# Splash screen and about picture: the title over a wire icosphere, the same
# mesh the sphere command builds.
def icosphere(level):
    t = (1 + math.sqrt(5)) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    verts = [tuple(c / math.sqrt(1 + t * t) for c in v) for v in verts]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
             (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(level):
        cache = {}

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in cache:
                m = [(verts[a][i] + verts[b][i]) / 2 for i in range(3)]
                n = math.sqrt(sum(c * c for c in m))
                verts.append(tuple(c / n for c in m))
                cache[key] = len(verts) - 1
            return cache[key]
        nf = []
        for a, b, c in faces:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            nf += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = nf
    return verts, faces


def draw_wire_sphere(cv, cx, cy, radius, level, width):
    verts, faces = icosphere(level)
    ay, ax = math.radians(25), math.radians(-20)

    def turn(v):
        x, y, z = v
        x, z = x * math.cos(ay) + z * math.sin(ay), -x * math.sin(ay) + z * math.cos(ay)
        y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
        return x, y, z
    pv = [turn(v) for v in verts]
    # Shaded front faces first, then every edge, far ones dimmer.
    for a, b, c in faces:
        za = (pv[a][2] + pv[b][2] + pv[c][2]) / 3
        if za > 0:
            nx = sum(pv[k][0] for k in (a, b, c)) / 3
            ny = sum(pv[k][1] for k in (a, b, c)) / 3
            lit = max(0.0, 0.55 - 0.45 * nx + 0.45 * ny + 0.35 * za)
            col = mix((20, 40, 110), (90, 150, 240), min(1.0, lit))
            cv.poly([(cx + pv[k][0] * radius, cy - pv[k][1] * radius) for k in (a, b, c)], col, 0.55)
    edges = sorted({(min(a, b), max(a, b)) for f in faces for a, b in ((f[0], f[1]), (f[1], f[2]), (f[2], f[0]))})
    edges.sort(key=lambda e: pv[e[0]][2] + pv[e[1]][2])
    for a, b in edges:
        depth = (pv[a][2] + pv[b][2]) / 2
        col = mix((60, 90, 150), (170, 230, 255), (depth + 1) / 2)
        cv.line((cx + pv[a][0] * radius, cy - pv[a][1] * radius), (cx + pv[b][0] * radius, cy - pv[b][1] * radius),
                width, col, cap="butt")
    for v in pv:
        if v[2] > 0.2:
            cv.circle(cx + v[0] * radius, cy - v[1] * radius, width * 1.1, YELLOW)


def title_text(cv, x, y, s, scale, col, shadow=(0, 0, 0)):
    cv.text(x + max(1, scale // 2), y + max(1, scale // 2), s, scale, shadow)
    return cv.text(x, y, s, scale, col)


def make_splash():
    cv = Canvas(400, 250, ss=2)

    def bg(x, y):
        return mix((14, 20, 48), (40, 74, 150), y / 250.0)
    cv.rect(0, 0, 400, 250, bg)
    # Faint ground grid.
    for i in range(-12, 13):
        cv.line((200 + i * 24, 250), (200 + i * 9, 190), 0.7, (70, 110, 190), cap="butt", alpha=0.5)
    for y in (192, 198, 206, 216, 230, 248):
        cv.line((0, y), (400, y), 0.7, (70, 110, 190), cap="butt", alpha=0.5)
    draw_wire_sphere(cv, 296, 148, 72, 1, 1.0)
    title_text(cv, 22, 26, "Kelvaromesh", 4, WHITE)
    cv.text(24, 70, "3D polygon modeller", 2, (190, 215, 255))
    cv.text(26, 226, "Version 3.50", 1, (190, 215, 255))
    cv.frame(0, 0, 400, 250, 1, (10, 14, 30))
    return encode_opaque(cv)


def make_kelva():
    cv = Canvas(160, 120, ss=3)
    body = [(x, y) for x, y in rounded_rect(2, 2, 158, 118, 10)]

    def bg(x, y):
        return mix((20, 30, 70), (46, 84, 168), y / 120.0)
    cv.poly(body, bg)
    draw_wire_sphere(cv, 80, 48, 38, 1, 0.8)
    title_text(cv, 14, 96, "Kelvaromesh", 2, WHITE)
    cv.polyline(body, 1.2, (10, 16, 40), closed=True)
    return encode_masked(cv, hard=False)


def rounded_rect(x0, y0, x1, y1, r):
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, 0), (x0 + r, y0 + r, 90), (x0 + r, y1 - r, 180), (x1 - r, y1 - r, 270)):
        pts += arc_pts(cx, cy, r, r, a0, a0 + 90, 8)
    return pts


# ---------------------------------------------------------------------------
def render(name, width, height):
    if name == "splash":
        return make_splash()
    if name == "kelva":
        return make_kelva()
    cursor = globals().get("cursor_" + name)
    if cursor:
        cv = Canvas(width, height, ss=4)
        cursor(cv)
        return encode_masked(cv, hard=True)
    cv = Canvas(width, height, ss=4)
    globals()["icon_" + name](cv)
    return encode_icon(cv)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    if argv[1] == "--list":
        for name, w, h, role, shows in PICTURES:
            print("%-11s %3dx%-3d %s: %s" % (name + ".png", w, h, role, shows))
        return 0
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name, w, h, _, _ in PICTURES:
        data = render(name, w, h)
        path = os.path.join(out, name + ".png")
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
