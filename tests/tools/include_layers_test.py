#!/usr/bin/env python3
"""Checks that the folders of src/ stay layered: the folder table of
docs/developers.md lists them lowest first, and a file includes only from its own folder or from a folder
listed before it, so no include runs back up and no two folders include each
other. The model and the formats include no toolkit header. Run by CTest."""
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

ROW = re.compile(r"^\|\s*`src/([A-Za-z0-9_]+)`")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
TOOLKIT = ("wx/", "GL/")
TOOLKIT_FREE = ("model", "formats")
TOP = "src"  # files directly in src/ (the program's entry) stand above every folder
TABLE = os.path.join("docs", "developers.md")  # the folder table, beside the other developers' notes


def folder_order(table_path):
    """The src/ folders of the folder table, in table order."""
    order = []
    with open(table_path, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m and m.group(1) not in order:
                order.append(m.group(1))
    return order


def includes(path):
    """(line number, bracket, name) of every include of a source file."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                found.append((number, m.group(1), m.group(2)))
    return found


def check(root):
    """Every fault of the tree under root, one line each; empty when it is layered."""
    src = os.path.join(root, "src")
    order = folder_order(os.path.join(root, TABLE))
    rank = {name: i for i, name in enumerate(order)}
    rank[TOP] = len(order)
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    faults = [f"src/{d}: not in the folder table" for d in folders if d not in rank]
    faults += [f"src/{d}: in the folder table but not in src/" for d in order if d not in folders]
    arrows = set()
    for dirpath, _, files in os.walk(src):
        here = os.path.relpath(dirpath, src).split(os.sep)[0]
        here = TOP if here == "." else here
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            shown = os.path.relpath(path, root)
            for number, bracket, target in includes(path):
                if bracket == "<":
                    if here in TOOLKIT_FREE and target.startswith(TOOLKIT):
                        faults.append(f"{shown}:{number}: {here} includes the toolkit header {target}")
                    continue
                first = target.split("/")[0]
                if "/" not in target or first not in folders:
                    continue  # beside the file, or not one of ours
                arrows.add((here, first))
                if here in rank and first in rank and rank[first] > rank[here]:
                    faults.append(f"{shown}:{number}: {here} includes {target} from the higher folder {first}")
    for a, b in sorted(arrows):
        if a < b and (b, a) in arrows:
            faults.append(f"src/{a} and src/{b} include each other")
    return faults


class IncludeLayers(unittest.TestCase):
    def test_the_table_names_the_order(self):
        order = folder_order(os.path.join(ROOT, TABLE))
        self.assertEqual(order[:2], ["model", "formats"])

    def test_src_is_layered(self):
        faults = check(ROOT)
        self.assertEqual(faults, [], "\n" + "\n".join(faults))


class TheCheckItself(unittest.TestCase):
    """A small tree with known faults, so a check that finds nothing proves something."""

    def tree(self, files, table=("model", "formats", "engine", "view")):
        root = tempfile.mkdtemp()
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, TABLE), "w") as f:
            f.write("| folder | what |\n|---|---|\n")
            for name in table:
                f.write(f"| `src/{name}` | x |\n")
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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
