#!/usr/bin/env python3
"""Checks the program-path data files: the drawn pictures, the DXF header and
trailer templates and the help page. Run by CTest; KV_DATA_DIR, when set, names
the data tree the build assembled."""
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "tools", "make_images.py")
DATA = os.path.join(ROOT, "data")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_images  # noqa: E402

MASK = (230, 230, 230)


def read_png(path):
    """Decodes the PNGs the script writes (8-bit RGB or RGBA), checking every CRC."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "bad signature"
    pos, idat, ihdr = 8, b"", None
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        (crc,) = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])
        assert zlib.crc32(tag + body) & 0xFFFFFFFF == crc, "bad CRC in %r" % tag
        if tag == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    w, h, depth, ctype = ihdr[:4]
    assert depth == 8 and ctype in (2, 6)
    ch = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    assert len(raw) == h * (w * ch + 1)
    px = []
    for y in range(h):
        row = raw[y * (w * ch + 1):(y + 1) * (w * ch + 1)]
        assert row[0] == 0, "unexpected filter"
        for x in range(w):
            p = tuple(row[1 + x * ch:1 + (x + 1) * ch])
            px.append(p if ch == 4 else p + (255,))
    return w, h, ch, px


def generate(folder):
    subprocess.run([sys.executable, SCRIPT, folder], check=True)


class Pictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = cls.tmp.name
        generate(cls.out)
        cls.pngs = {name: read_png(os.path.join(cls.out, name + ".png"))
                    for name, *_ in make_images.PICTURES}

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_every_listed_picture_is_written_at_its_size(self):
        written = sorted(os.listdir(self.out))
        self.assertEqual(written, sorted(n + ".png" for n, *_ in make_images.PICTURES))
        for name, w, h, _, _ in make_images.PICTURES:
            pw, ph, _, _ = self.pngs[name]
            self.assertEqual((pw, ph), (w, h), name)

    def test_output_is_the_same_on_every_run(self):
        with tempfile.TemporaryDirectory() as again:
            generate(again)
            for name, *_ in make_images.PICTURES:
                with open(os.path.join(self.out, name + ".png"), "rb") as a, \
                        open(os.path.join(again, name + ".png"), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)

    def icons(self):
        return [n for n, w, h, role, _ in make_images.PICTURES if (w, h) == (16, 16)]

    def test_icons_are_drawn_and_distinct(self):
        seen = {}
        for name in self.icons():
            _, _, ch, px = self.pngs[name]
            self.assertEqual(ch, 4, name)
            opaque = [p for p in px if p[3] >= 128]
            self.assertGreater(len(opaque), 256 // 8, "%s is nearly empty" % name)
            # Some strokes stand out on a light menu and some on a dark one.
            lum = [0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] for p in opaque]
            self.assertLess(min(lum), 255 - 100, "%s vanishes on white" % name)
            self.assertGreater(max(lum), 40 + 60, "%s vanishes on a dark theme" % name)
            key = tuple(px)
            self.assertNotIn(key, seen, "%s looks exactly like %s" % (name, seen.get(key)))
            seen[key] = name

    def test_icons_leave_a_transparent_background(self):
        for name in self.icons():
            _, _, _, px = self.pngs[name]
            clear = sum(1 for p in px if p[3] == 0)
            self.assertGreater(clear, 0, "%s fills the whole square" % name)

    def test_cursors_are_hard_edged_with_the_mask_colour_around(self):
        for name in ("crossi", "crosseli", "zoomi", "pani", "rotatei"):
            w, h, ch, px = self.pngs[name]
            self.assertEqual((w, h, ch), (32, 32, 4), name)
            for p in px:
                self.assertIn(p[3], (0, 255), name)
                if p[3] == 0:
                    self.assertEqual(p[:3], MASK, name)
                else:
                    self.assertNotEqual(p[:3], MASK, name)
            # Something of the cursor lies at its hot spot (16, 16).
            near = [px[y * 32 + x][3] for y in range(13, 20) for x in range(13, 20)]
            self.assertIn(255, near, name)
            # Dark strokes with a light outline: readable on any background.
            lum = [0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] for p in px if p[3]]
            self.assertLess(min(lum), 80, name)
            self.assertGreater(max(lum), 200, name)

    def test_about_picture_is_transparent_outside_its_rounded_tile(self):
        w, h, _, px = self.pngs["kelva"]
        self.assertEqual(px[0], MASK + (0,))
        self.assertEqual(px[w * h - 1], MASK + (0,))
        self.assertEqual(px[(h // 2) * w + w // 2][3], 255)
        self.assertFalse([p for p in px if p[3] == 255 and p[:3] == MASK])

    def test_splash_is_opaque(self):
        w, h, ch, _ = self.pngs["splash"]
        self.assertEqual((w, h, ch), (400, 250, 3))

    def test_the_build_tree_holds_the_pictures(self):
        tree = os.environ.get("KV_DATA_DIR")
        if not tree:
            self.skipTest("KV_DATA_DIR not set")
        for name, *_ in make_images.PICTURES:
            self.assertTrue(os.path.isfile(os.path.join(tree, "images", name + ".png")), name)
        for f in ("qref.htm", "testmin.txt", "testfin.txt"):
            self.assertTrue(os.path.isfile(os.path.join(tree, f)), f)

    def test_bad_usage_is_refused(self):
        r = subprocess.run([sys.executable, SCRIPT], capture_output=True)
        self.assertEqual(r.returncode, 2)


# ---------------------------------------------------------------------------
# The DXF templates, as the exporter uses them: header, entity records, trailer.
def read_lines(name):
    """The template's lines; it must be plain ASCII and end with a line break."""
    with open(os.path.join(DATA, name), "rb") as f:
        text = f.read().decode("ascii")
    assert text.endswith("\n"), name + " lacks a final line break"
    return text.split("\n")[:-1]


def pairs(lines):
    assert len(lines) % 2 == 0, "odd number of lines"
    return [(int(lines[i]), lines[i + 1]) for i in range(0, len(lines), 2)]


def entity_records():
    """One record of each kind in the exporter's formats, handles E5, E6, E7, 100, 101."""
    f = "%f"
    line = ("0\nLINE\n5\n%s\n330\n1F\n100\nAcDbEntity\n8\n0\n62\n%d\n100\nAcDbLine\n10\n" + f + "\n20\n" + f +
            "\n30\n" + f + "\n11\n" + f + "\n21\n" + f + "\n31\n" + f) % ("E5", 1, 0, 0, 0, 1, 1, 0)
    gline = ("0\nLINE\n5\n%s\n330\n1F\n100\nAcDbEntity\n8\n0\n 62\n%d\n100\nAcDbLine\n10\n" + f + "\n20\n" + f +
             "\n30\n" + f + "\n11\n" + f + "\n21\n" + f + "\n31\n" + f) % ("E6", 7, 0, 0, 0, 2, 0, 0)
    face = ("0\n3DFACE\n5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n%d\n100\nAcDbFace\n" +
            "\n".join("%d\n%%f\n%d\n%%f\n%d\n%%f" % (10 + k, 20 + k, 30 + k) for k in range(4))) % (
        "E7", 5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0)
    text = ("0\nTEXT\n5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n%d\n100\nAcDbText\n10\n%f\n20\n%f\n30\n%f\n"
            "40\n%f\n  1\n%s\n50\n%f\n71\n%d\n100\nAcDbText") % ("100", 3, 0, 0, 0, 1, "abc", 0, 0)
    ltext = ("0\nTEXT\n5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n%d\n100\nAcDbText\n10\n%f\n20\n%f\n30\n%f\n"
             "40\n%f\n  1\n%s\n50\n%f\n71\n%d\n72\n%d\n11\n%f\n21\n%f\n31\n%f\n100\nAcDbText") % (
        "101", 3, 0, 0, 0, 1, "x", 90, 2, 1, 0, 0, 0)
    out = []
    for rec in (line, gline, face, text, ltext):
        out += rec.split("\n")
    return out


class DxfTemplates(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.head = read_lines("testmin.txt")
        cls.tail = read_lines("testfin.txt")
        cls.file = pairs(cls.head + entity_records() + cls.tail)

    def test_lines_are_plain_code_value_pairs(self):
        for name, lines in (("testmin.txt", self.head), ("testfin.txt", self.tail)):
            self.assertEqual(len(lines) % 2, 0, name)
            for i, line in enumerate(lines):
                self.assertTrue(line.strip(), "%s line %d is empty" % (name, i + 1))
                self.assertEqual(line, line.rstrip(), "%s line %d has trailing blanks" % (name, i + 1))
                self.assertNotIn("\r", line, name)
                if i % 2 == 0:
                    self.assertRegex(line, r"^\d{1,4}$", "%s line %d is no group code" % (name, i + 1))

    def test_header_ends_where_entities_start_and_trailer_closes_the_file(self):
        self.assertEqual(pairs(self.head)[:2], [(0, "SECTION"), (2, "HEADER")])
        self.assertEqual(pairs(self.head)[-2:], [(0, "SECTION"), (2, "ENTITIES")])
        self.assertEqual(pairs(self.tail)[0], (0, "ENDSEC"))
        self.assertEqual(pairs(self.tail)[-1], (0, "EOF"))

    def test_sections_tables_and_blocks_are_balanced(self):
        depth, sections, tables = 0, [], 0
        for i, (code, value) in enumerate(self.file):
            if code != 0:
                continue
            if value == "SECTION":
                self.assertEqual(depth, 0)
                depth = 1
                sections.append(self.file[i + 1][1])
            elif value == "ENDSEC":
                self.assertEqual(depth, 1)
                self.assertEqual(tables, 0)
                depth = 0
            elif value == "TABLE":
                tables += 1
            elif value == "ENDTAB":
                tables -= 1
        self.assertEqual(depth, 0)
        self.assertEqual(sections, ["HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"])

    def handles(self, which):
        """Object handles; the header's $HANDSEED also uses code 5 but names no object."""
        out, in_header = [], False
        for c, v in which:
            if c == 2 and v == "HEADER":
                in_header = True
            elif c == 0 and v == "ENDSEC":
                in_header = False
            elif c in (5, 105) and not in_header:
                out.append(v)
        return out

    def test_template_handles_stay_clear_of_the_entity_handles(self):
        hs = self.handles(pairs(self.head)) + self.handles(pairs(self.tail))
        self.assertEqual(len(hs), len(set(hs)), "a handle is used twice")
        for h in hs:
            n = int(h, 16)
            self.assertFalse(0xE5 <= n <= 0xE7 or n >= 0x100, "template handle %s collides" % h)
        seed = dict((self.file[i][1], self.file[i + 1][1]) for i in range(len(self.file) - 1)
                    if self.file[i][0] == 9)["$HANDSEED"]
        self.assertGreater(int(seed, 16), 0xFFFFFF)

    def test_owners_exist_and_model_space_is_1F(self):
        hs = set(self.handles(self.file))
        for c, v in self.file:
            if c == 330 and v != "0":
                self.assertIn(v, hs, "owner %s has no object" % v)
        records = []
        cur = None
        for c, v in self.file:
            if c == 0:
                cur = {"kind": v}
                records.append(cur)
            elif cur is not None:
                cur.setdefault(c, v)
        model = [r for r in records if r["kind"] == "BLOCK_RECORD" and r.get(2) == "*Model_Space"]
        self.assertEqual([r.get(5) for r in model], ["1F"])
        names = {(r["kind"], r.get(2)) for r in records}
        for need in (("LAYER", "0"), ("STYLE", "Standard"), ("LTYPE", "Continuous"), ("LTYPE", "ByLayer"),
                     ("LTYPE", "ByBlock"), ("APPID", "ACAD")):
            self.assertIn(need, names)


    def test_a_dxf_library_reads_the_result_without_complaint(self):
        """Debian's ezdxf, when present, reads header + records + trailer and audits it clean."""
        # Debian's interpreter, whatever python3 comes first on PATH.
        probe = "/usr/bin/python3"
        if not os.path.exists(probe) or subprocess.run([probe, "-c", "import ezdxf"],
                                                       capture_output=True).returncode != 0:
            self.skipTest("ezdxf not installed")
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "sample.dxf")
            with open(path, "w", newline="") as f:
                f.write("\r\n".join(self.head + entity_records() + self.tail) + "\r\n")
            script = ("import ezdxf,sys\n"
                      "doc = ezdxf.readfile(sys.argv[1])\n"
                      "a = doc.audit()\n"
                      "kinds = [e.dxftype() + '/' + e.dxf.owner for e in doc.modelspace()]\n"
                      "print(len(a.errors), len(a.fixes), ' '.join(kinds))\n")
            r = subprocess.run([probe, "-c", script, path], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stdout.split(), ["0", "0", "LINE/1F", "LINE/1F", "3DFACE/1F", "TEXT/1F", "TEXT/1F"])


# ---------------------------------------------------------------------------
# The help page against the keyword table of the engine's source.
TABLE = os.path.join(ROOT, "src", "engine", "command_table.cpp")


def table_keywords():
    """The words of kKeywordRows, as the source spells them (C escapes undone)."""
    with open(TABLE, encoding="utf-8") as f:
        source = f.read()
    rows = re.search(r"kKeywordRows\[\]\s*=\s*\{(.*?)\n\};", source, re.S).group(1)
    rows = re.sub(r"//[^\n]*", "", rows)
    return [w.encode().decode("unicode_escape") for w in re.findall(r'\{\s*"((?:[^"\\]|\\.)*)"\s*,', rows)]


def unescape(text):
    for entity, char in (("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&#39;", "'"), ("&amp;", "&")):
        text = text.replace(entity, char)
    return text


class HelpPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(DATA, "qref.htm"), "rb") as f:
            cls.raw = f.read()
        cls.page = cls.raw.decode("ascii")

    def listed(self):
        block = re.search(r"<!-- keyword table: begin -->(.*?)<!-- keyword table: end -->", self.page, re.S)
        self.assertIsNotNone(block, "the keyword table is not marked")
        return [unescape(w) for w in re.findall(r"<tt>(.*?)</tt>", block.group(1), re.S)]

    def test_the_keyword_table_lists_every_keyword_once_and_nothing_else(self):
        table = table_keywords()
        # The parse found the rows (the table opens with the line words), each word once.
        self.assertEqual(table[:2], ["l", "line"])
        self.assertEqual(len(set(table)), len(table))
        listed = self.listed()
        for kw in table:
            self.assertEqual(listed.count(kw), 1, kw)
        self.assertEqual(sorted(set(listed) - set(table)), [])

    def test_every_option_prompt_is_explained(self):
        # The prompts that carry options, as the commands show them.
        for prompt in ("Next point or [Close/Undo]:", "Array [Rectangular/Polar]&lt;Polar&gt;:",
                       "Revolve Segments [Angle&lt;360.000&gt;/Basepoint/X/Y/Z]&lt;Z&gt;:&lt;8.0&gt;",
                       "Rotate 3d Angle [Base point/Copy/X/Y/Z]&lt;Z&gt;:", "Extrude [Height&lt;1.000000&gt;]",
                       "Texture Proyect Plane [X/Y/Z]&lt;Z&gt;:", "Texture Scale [Plane&lt;Z&gt;/U&lt;1.00&gt;/V&lt;1.00&gt;]:",
                       "Texture Spherify [Scale&lt;1.000000&gt;]:", "Texture [X/Y/Z/U/V]&lt;X-&gt;U&gt;:",
                       "Warp texture [Scale&lt;1.000000&gt;/Rotation&lt;0.000000&gt;] select triangle:",
                       "UCS icon [On/oFf/orIgin]&lt;orIgin&gt;:", "Move [Base point/Copy]:", "Scale [Copy/Reference/X/Y/Z/All](All):",
                       "Rotate [Base point/Copy/Reference]:", "Stretch [Copy]:", "Mirror [Base point/Copy]:",
                       "Array Segments [Angle&lt;360.00&gt;/Basepoint]:&lt;8.00&gt;",
                       "Array Rectangular [Base point/Items&lt;4&gt;]:", "Distance pickpoint 2 or [Undo]:",
                       "Zoom [All]:", "&lt;&lt;Zoom [All]:&gt;&gt;"):
            self.assertTrue("<tt>%s</tt>" % prompt in self.page, prompt)

    def test_shortcuts_and_point_forms_are_listed(self):
        for key in ("Esc", "Delete", "F8", "F9", "F12", "Ctrl+T", "Ctrl+L", "Ctrl+G", "Ctrl+Q"):
            self.assertTrue("<b>%s</b>" % key in self.page, key)
        for form in ("@dx,dy,dz", "d&lt;angle", "12d30'36\"", "end", "mid", "nea"):
            self.assertTrue("<tt>%s</tt>" % form in self.page, form)

    def test_markup_is_simple_and_balanced(self):
        self.assertNotIn("<style", self.page.lower())
        self.assertNotIn("<script", self.page.lower())
        markup = re.sub(r"<!--.*?-->", "", self.page, flags=re.S)
        for tag in ("html", "head", "body", "table", "tr", "ul", "a", "tt", "b", "i", "h2", "h3"):
            opened = len(re.findall(r"<%s[\s>]" % tag, markup))
            closed = markup.count("</%s>" % tag)
            self.assertEqual(opened, closed, tag)
        for target in re.findall(r'href="#([^"]+)"', self.page):
            self.assertIn('name="%s"' % target, self.page)
        # Every "<" and "&" of the text is escaped.
        self.assertEqual(re.findall(r"<(?![a-z/!])", markup), [])
        self.assertEqual(re.findall(r"&(?!(lt|gt|amp|quot|times|minus|#39);)", markup), [])


if __name__ == "__main__":
    unittest.main()
