#!/usr/bin/env python3
"""Checks that the folders of src/ stay layered: the folder table of
docs/developers.md lists them lowest first, and a file includes only from its own folder or from a folder
listed before it, so no include runs back up and no two folders include each
other. Folders named in one row of the table stand side by side (the formats'
own folders under src/formats): none of them includes another. Every folder
under src/, sub-folders too, has its row. The model and the formats include no
toolkit header. Run by CTest."""
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

FOLDER = re.compile(r"`src/([A-Za-z0-9_]+(?:/[A-Za-z0-9_]+)*)/?`")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
TOOLKIT = ("wx/", "GL/")
TOOLKIT_FREE = ("model", "formats")  # with every folder under them
TOP = "src"  # files directly in src/ (the program's entry) stand above every folder
TABLE = os.path.join("docs", "developers.md")  # the folder table, beside the other developers' notes


def folder_rows(table_path):
    """The src/ folders of the folder table, a list per row in table order
    (a row may name several folders side by side), each folder once."""
    rows, seen = [], set()
    with open(table_path, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("|"):
                continue
            row = [name for name in FOLDER.findall(line.split("|")[1]) if name not in seen]
            if row:
                rows.append(row)
                seen.update(row)
    return rows


def folder_order(table_path):
    """The src/ folders of the folder table, in table order."""
    return [name for row in folder_rows(table_path) for name in row]


def includes(path):
    """(line number, bracket, name) of every include of a source file."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                found.append((number, m.group(1), m.group(2)))
    return found


def src_folders(src):
    """Every folder under src/, sub-folders too, as its path below src/."""
    found = []
    for dirpath, dirnames, _ in os.walk(src):
        dirnames.sort()
        found += [os.path.relpath(os.path.join(dirpath, d), src).replace(os.sep, "/") for d in dirnames]
    return sorted(found)


def included_folder(src, dirpath, target, tops):
    """The folder below src/ of the file an include names, as the compiler
    finds it (beside the including file first, then from src/), or None for a
    file that is not one of ours. A name not found is taken from src/ when its
    first part names one of src/'s folders."""
    beside = os.path.normpath(os.path.join(dirpath, target))
    if os.path.isfile(beside):
        found = beside
    elif "/" in target and target.split("/")[0] in tops:
        found = os.path.normpath(os.path.join(src, target))
    else:
        return None
    folder = os.path.relpath(os.path.dirname(found), src).replace(os.sep, "/")
    if folder.startswith(".."):
        return None
    return TOP if folder == "." else folder


def check(root):
    """Every fault of the tree under root, one line each; empty when it is layered."""
    src = os.path.join(root, "src")
    rows = folder_rows(os.path.join(root, TABLE))
    rank = {name: i for i, row in enumerate(rows) for name in row}
    rank[TOP] = len(rows)
    folders = src_folders(src)
    tops = {d for d in folders if "/" not in d}
    faults = [f"src/{d}: not in the folder table" for d in folders if d not in rank]
    faults += [f"src/{d}: in the folder table but not in src/" for row in rows for d in row if d not in folders]
    arrows = set()
    for dirpath, dirnames, files in os.walk(src):
        dirnames.sort()
        here = os.path.relpath(dirpath, src).replace(os.sep, "/")
        here = TOP if here == "." else here
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            shown = os.path.relpath(path, root)
            for number, bracket, target in includes(path):
                if bracket == "<":
                    if here.split("/")[0] in TOOLKIT_FREE and target.startswith(TOOLKIT):
                        faults.append(f"{shown}:{number}: {here} includes the toolkit header {target}")
                    continue
                there = included_folder(src, dirpath, target, tops)
                if there is None or there == here:
                    continue
                arrows.add((here, there))
                if here not in rank or there not in rank:
                    continue
                if rank[there] > rank[here]:
                    faults.append(f"{shown}:{number}: {here} includes {target} from the higher folder {there}")
                elif rank[there] == rank[here]:
                    faults.append(f"{shown}:{number}: {here} includes {target} from {there}, which stands beside it")
    for a, b in sorted(arrows):
        if a < b and (b, a) in arrows:
            faults.append(f"src/{a} and src/{b} include each other")
    return faults


class IncludeLayers(unittest.TestCase):
    def test_the_table_names_the_order(self):
        rows = folder_rows(os.path.join(ROOT, TABLE))
        self.assertEqual(rows[:4], [
            ["model"], ["formats"], ["formats/saving"],
            ["formats/native", "formats/dxf", "formats/obj", "formats/3ds", "formats/md2"],
        ])

    def test_src_is_layered(self):
        faults = check(ROOT)
        self.assertEqual(faults, [], "\n" + "\n".join(faults))


class TheCheckItself(unittest.TestCase):
    """A small tree with known faults, so a check that finds nothing proves something."""

    FORMATS_TABLE = ("model", "formats", "formats/saving", ("formats/native", "formats/dxf"), "engine", "view")

    def tree(self, files, table=("model", "formats", "engine", "view")):
        root = tempfile.mkdtemp()
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, TABLE), "w") as f:
            f.write("| folder | what |\n|---|---|\n")
            for row in table:
                names = (row,) if isinstance(row, str) else row
                f.write("| " + ", ".join(f"`src/{name}`" for name in names) + " | x |\n")
        for rel, text in files.items():
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return root

    def test_a_downward_tree_passes(self):
        root = self.tree({
            "model/a.h": "#include <vector>\n",
            "formats/b.cpp": '#include "formats/b.h"\n#include "model/a.h"\n#include "local.h"\n',
            "formats/b.h": "",
            "engine/c.cpp": '#include <wx/string.h>\n#include "formats/b.h"\n',
            "view/d.cpp": '#include "engine/c.h"\n#include "model/a.h"\n',
            "main.cpp": '#include "view/d.h"\n',
        })
        self.assertEqual(check(root), [])

    def test_an_upward_include_a_circle_and_a_toolkit_header_are_found(self):
        root = self.tree({
            "model/a.cpp": '#include <wx/string.h>\n',
            "engine/c.cpp": '#include "view/d.h"\n',
            "view/d.cpp": '#include "engine/c.h"\n',
            "extra/e.cpp": "",
        })
        faults = check(root)
        self.assertIn("src/model/a.cpp:1: model includes the toolkit header wx/string.h", faults)
        self.assertIn("src/engine/c.cpp:1: engine includes view/d.h from the higher folder view", faults)
        self.assertIn("src/engine and src/view include each other", faults)
        self.assertIn("src/extra: not in the folder table", faults)
        self.assertIn("src/formats: in the folder table but not in src/", faults)

    def formats_tree(self, extra=None):
        """The shared pieces at the top of formats, the saving route and two
        formats, each including what it may; extra files added or replaced."""
        files = {
            "model/a.h": "",
            "formats/byte_io.h": '#include "model/a.h"\n',
            "formats/safe_file.h": '#include "formats/byte_io.h"\n',
            "formats/saving/save.cpp": '#include "formats/saving/calls.h"\n#include "formats/safe_file.h"\n',
            "formats/saving/calls.h": "",
            "formats/native/read.h": '#include "formats/byte_io.h"\n',
            "formats/native/read.cpp": ('#include "formats/native/read.h"\n#include "formats/saving/calls.h"\n'
                                        '#include "formats/safe_file.h"\n#include "read.h"\n#include <vector>\n'),
            "formats/dxf/import.cpp": '#include "formats/dxf/pairs.h"\n#include "formats/byte_io.h"\n',
            "formats/dxf/pairs.h": '#include "model/a.h"\n',
            "engine/c.cpp": '#include <wx/string.h>\n#include "formats/native/read.h"\n#include "formats/dxf/pairs.h"\n',
            "view/d.cpp": '#include "engine/c.h"\n',
        }
        files.update(extra or {})
        return self.tree(files, self.FORMATS_TABLE)

    def test_formats_in_folders_of_their_own_pass(self):
        self.assertEqual(check(self.formats_tree()), [])

    def test_a_format_including_another_format_is_found(self):
        faults = check(self.formats_tree({
            "formats/dxf/import.cpp": '#include "formats/native/read.h"\n#include "../native/read.h"\n',
            "formats/native/read.cpp": '#include "formats/dxf/pairs.h"\n',
        }))
        self.assertIn("src/formats/dxf/import.cpp:1: formats/dxf includes formats/native/read.h "
                      "from formats/native, which stands beside it", faults)
        self.assertIn("src/formats/dxf/import.cpp:2: formats/dxf includes ../native/read.h "
                      "from formats/native, which stands beside it", faults)
        self.assertIn("src/formats/dxf and src/formats/native include each other", faults)

    def test_the_shared_pieces_or_the_saving_route_including_a_format_is_found(self):
        faults = check(self.formats_tree({
            "formats/byte_io.h": '#include "formats/native/read.h"\n#include "formats/saving/calls.h"\n',
            "formats/saving/save.cpp": '#include "formats/dxf/pairs.h"\n',
        }))
        self.assertEqual(sorted(faults), [
            "src/formats and src/formats/native include each other",
            "src/formats/byte_io.h:1: formats includes formats/native/read.h from the higher folder formats/native",
            "src/formats/byte_io.h:2: formats includes formats/saving/calls.h from the higher folder formats/saving",
            "src/formats/saving/save.cpp:1: formats/saving includes formats/dxf/pairs.h "
            "from the higher folder formats/dxf",
        ])

    def test_a_higher_layer_a_toolkit_header_and_an_unlisted_folder_under_formats_are_found(self):
        faults = check(self.formats_tree({
            "formats/dxf/import.cpp": '#include <GL/gl.h>\n#include "engine/c.h"\n',
            "formats/obj/read.cpp": "",
        }))
        self.assertEqual(sorted(faults), [
            "src/engine and src/formats/dxf include each other",
            "src/formats/dxf/import.cpp:1: formats/dxf includes the toolkit header GL/gl.h",
            "src/formats/dxf/import.cpp:2: formats/dxf includes engine/c.h from the higher folder engine",
            "src/formats/obj: not in the folder table",
        ])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
