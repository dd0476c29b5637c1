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
# widget names, internal words (the system memory figures read too) and the DXF records and comment the exporter writes; and the
# texts the program shows in English in every language: the about notice, the
# caption of the group id notes, the picker's pixel captions, and the history's
# save marker and texture trace.
NOT_SHOWN = {
    "Kelvaromesh", "Kelvaro", "TestGLCanvas", "AcDbEntity", "AcDbLine", "AcDbFace", "AcDbText",
    "MouseRButton", "BlankCommand", "setCmdData", "setSelData", "/MainWindow/ProgramPath",
    "/MainWindow/Language", "/usr/share/Kelvaromesh", "/images/splash.png", "/images/", "map_Kd",
    "MemAvailable", "SwapFree", "Max address space",
    "Message", "PxU", "PxV", "\\n--Save--", "\\n------ntexid--i=", ",ntexid.Item(i)=",
    "Kelvaromesh: the next ", " TEXT records are the lines of one text",
}
ABOUT_NOTICE = "Kelvaromesh 3.50"


def po_entries(path):
    """msgid -> msgstr of a .po file; a plural entry gives its first form, under its
    msgid and under its msgid_plural."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    entries = {}
    pattern = re.compile(r'msgid ((?:".*"\n)+)(?:msgid_plural ((?:".*"\n)+))?msgstr(?:\[0\])? ((?:".*"\n)+)')
    for match in pattern.finditer(text):
        msgid = "".join(re.findall(r'"(.*)"', match.group(1)))
        entries[msgid] = "".join(re.findall(r'"(.*)"', match.group(3)))
        if match.group(2):  # the English plural is a text of the program too
            entries.setdefault("".join(re.findall(r'"(.*)"', match.group(2))), entries[msgid])
    return entries


def plural_entries(text):
    """msgid -> (msgid_plural, [msgstr[0], msgstr[1], ...]) of the plural entries of a .po text."""
    pattern = re.compile(r'msgid ((?:".*"\n)+)msgid_plural ((?:".*"\n)+)((?:msgstr\[\d+\] (?:".*"\n)+)+)')
    join = lambda block: "".join(re.findall(r'"(.*)"', block))
    entries = {}
    for match in pattern.finditer(text):
        forms = [join(f) for f in re.findall(r'msgstr\[\d+\] ((?:".*"\n)+)', match.group(3))]
        entries[join(match.group(1))] = (join(match.group(2)), forms)
    return entries


def source_files():
    files = []
    for folder in SOURCES:
        for base, _, names in os.walk(os.path.join(ROOT, folder)):
            files += [os.path.join(base, n) for n in sorted(names) if n.endswith((".cpp", ".h"))]
    return files


def counted_literals():
    """(singular, plural) of every counted message of the sources: the two English
    forms given to Counted, FormatCount and FillCountMessage."""
    with tempfile.TemporaryDirectory() as tmp:
        pot = os.path.join(tmp, "counted.pot")
        subprocess.run(["xgettext", "--from-code=UTF-8", "-C", "-k", "-kCounted:1,2", "-kFormatCount:1,2",
                        "-kFillCountMessage:1,2", "--no-wrap", "-o", pot] + source_files(),
                       check=True, capture_output=True)
        if not os.path.exists(pot):
            return []
        with open(pot, encoding="utf-8") as f:
            return [(k, v[0]) for k, v in plural_entries(f.read()).items()]


def literals():
    """Every string literal of the application sources, as xgettext spells them."""
    files = source_files()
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

    def test_counted_messages_take_the_plural_forms_of_the_catalogue(self):
        with open(PO, encoding="utf-8") as f:
            text = f.read()
        self.assertRegex(text, r'"Plural-Forms: nplurals=2; plural=\(n != 1\);\\n"')
        plurals = plural_entries(text)
        counted = counted_literals()
        self.assertGreaterEqual(len(counted), 10)
        faults = []
        for singular, plural in counted:
            entry = plurals.get(singular)
            if entry is None:
                faults.append(f"{singular!r}: no plural entry")
            elif entry[0] != plural:
                faults.append(f"{singular!r}: msgid_plural {entry[0]!r}, the program says {plural!r}")
            elif len(entry[1]) != 2 or not all(entry[1]) or entry[1][0] == entry[1][1]:
                faults.append(f"{singular!r}: needs two different forms, has {entry[1]!r}")
        self.assertEqual(faults, [])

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
