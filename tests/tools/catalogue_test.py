#!/usr/bin/env python3
"""The Spanish catalogue: it compiles with every entry translated and none fuzzy, and
every text the program shows (labels, help strings, titles, prompts, messages) has
an entry.

The texts are found by extracting every string literal of the application sources
with xgettext and keeping those that read like text for people: with a space, or a
capital followed by small letters, or a trailing colon. Command keywords and option
letters stay English in every language (the catalogue lists none of them), and a
short list below names the remaining literals that are not shown to users.
"""
import os
import re
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PO = os.path.join(ROOT, "data", "po", "lan_es.po")
SOURCES = ("src/commands", "src/engine", "src/mainwin", "src/dialogs", "src/view", "src/modal", "src/formats")

# Literals that read like text but are no text of the interface: names, file tags,
# widget names, internal words and the DXF records the exporter writes; and the
# texts the program shows in English in every language: the about notice, the
# caption of the group id notes, the picker's pixel captions, and the history's
# save marker and texture trace.
NOT_SHOWN = {
    "Kelvaromesh", "Kelvaro", "TestGLCanvas", "AcDbEntity", "AcDbLine", "AcDbFace", "AcDbText",
    "MouseRButton", "BlankCommand", "setCmdData", "setSelData", "/MainWindow/ProgramPath",
    "/MainWindow/Language", "/usr/share/Kelvaromesh", "/images/splash.png", "/images/", "map_Kd",
    "Message", "PxU", "PxV", "\\n--Save--", "\\n------ntexid--i=%d,ntexid.Item(i)=%d",
}
ABOUT_NOTICE = "Kelvaromesh 3.50"


def po_entries(path):
    """msgid -> msgstr (the first plural form for plural entries) of a .po file."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    entries = {}
    pattern = re.compile(r'msgid ((?:".*"\n)+)(?:msgid_plural (?:".*"\n)+)?msgstr(?:\[0\])? ((?:".*"\n)+)')
    for match in pattern.finditer(text):
        msgid = "".join(re.findall(r'"(.*)"', match.group(1)))
        entries[msgid] = "".join(re.findall(r'"(.*)"', match.group(2)))
    return entries


def literals():
    """Every string literal of the application sources, as xgettext spells them."""
    files = []
    for folder in SOURCES:
        for base, _, names in os.walk(os.path.join(ROOT, folder)):
            files += [os.path.join(base, n) for n in sorted(names) if n.endswith((".cpp", ".h"))]
    with tempfile.TemporaryDirectory() as tmp:
        pot = os.path.join(tmp, "all.pot")
        subprocess.run(["xgettext", "--from-code=UTF-8", "-C", "-a", "--no-wrap", "-o", pot] + files,
                       check=True, capture_output=True)
        return po_entries(pot).keys()


def keywords():
    """The command keywords and the internal words of the command table."""
    with open(os.path.join(ROOT, "src", "engine", "command_table.cpp"), encoding="utf-8") as f:
        table = f.read()
    return set(re.findall(r'\{"([^"]+)", k(?:Catalogue|Counted0|Counted1|Literal), \d+\}', table))


def reads_as_text(literal):
    if literal.startswith("\\n"):
        literal = literal[2:]
    if re.fullmatch(r"[a-z]+[A-Z]\w*", literal) or not re.search(r"[A-Za-z]{2}", literal):
        return False  # a widget name, an internal word or no word at all
    return (" " in literal.strip() or re.search(r"[A-Z][a-z]", literal) is not None
            or (literal.endswith(":") and len(literal) > 2))


class CatalogueTest(unittest.TestCase):
    def test_every_entry_is_translated(self):
        run = subprocess.run(["msgfmt", "--check-format", "--statistics", "-o", os.devnull, PO],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertRegex(run.stderr.strip(), r"^\d+ translated messages?\.$")
        empty = [k for k, v in po_entries(PO).items() if k and not v]
        self.assertEqual(empty, [])

    def test_every_shown_text_has_an_entry(self):
        catalogue = po_entries(PO)
        skip = keywords() | NOT_SHOWN
        missing = sorted(t for t in literals()
                         if t and t not in skip and not t.startswith(ABOUT_NOTICE) and reads_as_text(t)
                         and t not in catalogue
                         and not (t.startswith("\\n") and t[2:] in catalogue))
        self.assertEqual(missing, [], "texts shown to users with no Spanish entry in data/po/lan_es.po")


if __name__ == "__main__":
    unittest.main()
