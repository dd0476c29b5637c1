// The main window's model file commands: New, Open, Save, Save As, Export of the
// text encoding, and Insert of a native file into the preview arrays.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <cerrno>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/checked_format.h"
#include "engine/message_gathering.h"
#include "formats/message_text.h"
#include "formats/native_format.h"
#include "formats/safe_file.h"
#include "mainwin/cad_form.h"
#include "mainwin/file_messages.h"
#include "modal/modal_seam.h"
#include "model/free_ids.h"
#include "model/within_memory.h"
#include "view/gl_app.h"

namespace {

const char* const kKvrFilter = "3D model(*.kvr)|*.kvr";

wxString Tr(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

void ToList(const TexturePaths& paths, TextureList& list) {
    list.Clear();
    list.Alloc(paths.size());
    for (const std::string& entry : paths) list.Add(wxString::FromUTF8(entry));
}

wxString CountLine(const char* format, long value) {
    return FormatNumber(Tr(format), format, static_cast<double>(value));
}

bool HasName(const DocumentFile& name) { return !name.GetFullPath().empty(); }

// What a saved model will not find again: textures kept outside its folder,
// as history lines.
wxString TexturesLeftOutsideLines(const CadForm& f, const wxString& path) {
    wxString lines;
    for (const wxString& line : filemessages::TexturesLeftOutside(f.commands->m_textureNames, wxFileName(path).GetPath()))
        lines += "\n" + line;
    return lines;
}


}  // namespace

void CadForm::ShowFatalBox(const wxString& message) {
    Modal().MessageBox(message, Tr("Fatal error"), wxOK | wxICON_ERROR, this);
}

// The readers' boxes say only "Open failed"; the history says which file and
// why, in the system's words.
void CadForm::SayIfUnreadable(const wxString& path) {
    const int error = OpenForReadingError(path.utf8_string());
    if (error != 0) commands->Print(filemessages::OpenFailed(path.utf8_string(), error));
}

// ---- New ----

// A changed document is saved first when the user says so; the new document
// has no file, so the next Save asks for a name.
void CadForm::OnNew(wxCommandEvent&) {
    FinishWithinMemory("New", [this] { NewDocument(); });
}

// The empty document, its title and its line are made before the old
// document goes. It keeps the texture list, the origin offset and the
// previews of lines, triangles and texts.
void CadForm::NewDocument() {
    if (!SaveChangesFirst(true)) return;
    // A running command may still point into the arrays emptied here.
    if (commands->m_commandActive) commands->CancelEverything();
    UndoSnapshot empty;
    empty.names.AddNew();
    const TexturePaths textures = TexturePathsOfList();
    const uint64_t fingerprint = FingerprintOf(
        {empty.lines, empty.triangles, empty.texts, empty.groups, empty.names, empty.links, textures, originOffset});
    // The repaint asked for here comes after the document below has changed.
    OnRefreshViews(*nullEvent);
    DocumentFile none;
    ShowNextDocument(none, Tr("\nNew File"));
    TakeDocument(empty, none, fingerprint);
    previewGroups.AGroup.Empty();
    previewNameLinks.Empty();
}

void CadForm::ShowFileInTitle() { SetTitle(TitleOf(fileName)); }

wxString CadForm::TitleOf(const DocumentFile& name) const {
    return HasName(name) ? Tr("Kelvaro--") + name.GetFullPath() : wxString("Kelvaro");
}

void CadForm::ShowNextDocument(const DocumentFile& name, const wxString& lines) {
    try {
        SetTitle(TitleOf(name));
        commands->AppendText(lines);
    } catch (...) {
        ShowFileInTitle();
        throw;
    }
}

// An undo would bring the old document's geometry into the new one, and the
// selection names records of the old one.
void CadForm::TakeDocument(UndoSnapshot& next, DocumentFile& name, uint64_t fingerprint) {
    selection.Empty();
    lines = std::move(next.lines);
    triangles = std::move(next.triangles);
    texts = std::move(next.texts);
    groups.AGroup = std::move(next.groups.AGroup);
    groupNames = std::move(next.names);
    groupNameLinks = std::move(next.links);
    fileName.swap(name);
    commands->ClearUndo();
    unchangedFingerprint_ = fingerprint;
}

// ---- Open ----

namespace {

// The history line that tells where a damaged file stopped being read, so the
// user knows that saving now keeps only what was read.
wxString DamageLine(const wxString& path, const NativeReadResult& result) {
    const char* const formats[2][2] = {
        {"reading stopped at line %d; the rest of the file is damaged and was not read",
         "reading stopped at line %d, where the file ends early; the rest of the model is missing"},
        {"reading stopped at byte %d; the rest of the file is damaged and was not read",
         "reading stopped at byte %d, where the file ends early; the rest of the model is missing"}};
    const char* format = formats[result.binary][result.endedEarly];
    return "\n" + path + ": " + CountLine(format, static_cast<long>(result.damagedAt));
}

// A count, and where the one or the first of them stands in the file.
wxString CountAt(const CountedText& text, long count, const char* whereOne, const char* whereFirst, size_t at) {
    return FormatCount(text, count) + CountLine(count == 1 ? whereOne : whereFirst, static_cast<long>(at));
}

// A count of tags, lengths or sections and where they stand: each byte of a
// binary file (the first few of many), the first line of a text file.
wxString CountInFile(const NativeReadResult& result, const CountedText& text, long count, size_t at,
                     const std::vector<size_t>& places = {}) {
    if (result.binary && places.size() > 1) {
        const wxString list = wxString::FromUTF8(PlacesText(places));
        const char* format = static_cast<size_t>(count) > places.size() ? " (the first at bytes %s)" : " (at bytes %s)";
        return FormatCount(text, count) + FormatWithTexts(format, {list});
    }
    return result.binary ? CountAt(text, count, " (at byte %d)", " (the first at byte %d)", at)
                         : CountAt(text, count, " (at line %d)", " (the first at line %d)", at);
}

// A section or part of a binary file that was not read, named by what a
// writer puts where it stands, so the user knows what is missing.
const char* PassedOverFormat(NativeReadResult::Passed what) {
    using Passed = NativeReadResult::Passed;
    switch (what) {
        case Passed::kTextures: return "the textures section (at byte %d) was not read";
        case Passed::kGroups: return "the groups section (at byte %d) was not read";
        case Passed::kLines: return "the lines section (at byte %d) was not read";
        case Passed::kTriangles: return "the triangles section (at byte %d) was not read";
        case Passed::kTexts: return "the texts section (at byte %d) was not read";
        case Passed::kSettings: return "the settings section (at byte %d) was not read";
        case Passed::kSizeRows: return "the group sizes (at byte %d) were not read";
        case Passed::kNames: return "the group names (at byte %d) were not read";
        case Passed::kLinks: return "the links of groups to their names (at byte %d) were not read";
        case Passed::kOffset: return "the origin offset (at byte %d) was not read";
    }
    return "the settings section (at byte %d) was not read";
}

// What a read found damaged, one history line each added to report, naming
// the file: where reading stopped, lines outside every section, how many
// damaged records it left out and how many split rows it joined, the whole
// strings it could not use, a damaged head of their section, sections and the
// tags inside them read by their place whose tags are damaged, closing
// "[END]"s and lengths read around, sections of names it does not know,
// sections whose content fits no tag, counts that disagree with their
// records, sections of records a byte short or long, a section that held more
// rows than the header counts, and what it read against the file's own totals.
void ReportDamage(wxString& report, const wxString& path, const NativeReadResult& result) {
    const auto say = [&](const wxString& text) { report += "\n" + path + ": " + text; };
    if (result.damaged) report += DamageLine(path, result);
    if (result.strayLines > 0)
        say(CountAt(Counted("%d line outside every section was not read",
                            "%d lines outside every section were not read"),
                    result.strayLines, ", at line %d", ", the first at line %d", result.strayAt));
    if (result.skippedRecords > 0) {
        // A line left out that may have held two rows makes the count a least.
        const std::string line =
            result.skippedAtLeast
                ? FillCountMessage("at least %d damaged record was not read: a value in it is missing, malformed, out "
                                   "of range or not finite, or a line end between two rows is lost",
                                   "at least %d damaged records were not read: a value in them is missing, malformed, "
                                   "out of range or not finite, or a line end between two rows is lost",
                                   "d", result.skippedRecords)
                : FillCountMessage(
                      "%d damaged record was not read: a value in it is missing, malformed, out of range or not finite",
                      "%d damaged records were not read: a value in them is missing, malformed, out of range or not "
                      "finite",
                      "d", result.skippedRecords);
        say(wxString::FromUTF8(line));
    }
    if (result.joinedRows > 0)
        say(FormatCount("%d row that a line break had split was read whole, its parts joined",
                        "%d rows that line breaks had split were read whole, their parts joined", result.joinedRows));
    if (result.unusableStrings > 0)
        say(CountAt(Counted("%d damaged entry of the [UTF8] section was not used: its text or name keeps the form "
                            "with ? for characters beyond ISO-8859-1",
                            "%d damaged entries of the [UTF8] section were not used: their texts or names keep the "
                            "form with ? for characters beyond ISO-8859-1"),
                    result.unusableStrings, " (at byte %d)", " (the first at byte %d)", result.unusableStringsAt));
    if (result.stringsHeadDamaged)
        say(CountLine("the tag or length of the [UTF8] section is damaged (at byte %d); the section was found by its "
                      "place and its contents",
                      static_cast<long>(result.stringsAt)));
    // Tags, "[END]"s, lengths, sections and texts: how many, and where.
    const struct {
        CountedText text;
        long count;
        size_t at;
        const std::vector<size_t>& places;
    } counted[] = {
        {Counted("%d section whose tag is damaged was read as the section every file has in its place",
                 "%d sections whose tags are damaged were read as the sections every file has in their places"),
         result.damagedTags, result.damagedTagsAt, result.places.damagedTags},
        {Counted("%d tag inside a section is damaged and was read as the tag every file has in its place",
                 "%d tags inside sections are damaged and were read as the tags every file has in their places"),
         result.damagedPartTags, result.damagedPartTagsAt, result.places.damagedPartTags},
        {Counted("%d [END] that closes a section is damaged and was read as the section's end",
                 "%d [END]s that close sections are damaged and were read as their sections' ends"),
         result.damagedEnds, result.damagedEndsAt, result.places.damagedEnds},
        {Counted("%d length of a section or of a part of one is damaged; where it ends was found by what it holds",
                 "%d lengths of sections or of parts of them are damaged; where they end was found by what they "
                 "hold"),
         result.damagedLengths, result.damagedLengthsAt, result.places.damagedLengths},
        {Counted("%d section of a name this program does not know was passed over",
                 "%d sections of names this program does not know were passed over"),
         result.unknownSections, result.unknownSectionsAt, result.places.unknownSections},
        {Counted("%d section or part of one whose content fits neither its tag nor its place was not read",
                 "%d sections or parts of them whose content fits neither their tags nor their places were not "
                 "read"),
         result.unfitSections, result.unfitSectionsAt, result.places.unfitSections},
        {Counted("%d count disagrees with the records its section holds; the whole records there were read",
                 "%d counts disagree with the records their sections hold; the whole records there were read"),
         result.countMismatches, result.countMismatchesAt, result.places.countMismatches},
        {Counted("%d section of lines or triangles lost or gained a byte among its records; the records before "
                 "and after it were read",
                 "%d sections of lines or triangles lost or gained a byte among their records; the records before "
                 "and after it were read"),
         result.shiftedSections, result.shiftedSectionsAt, result.places.shiftedSections},
        {Counted("%d damaged row of the group sizes was passed over; every record keeps its group",
                 "%d damaged rows of the group sizes were passed over; every record keeps its group"),
         result.damagedSizeRows, result.damagedSizeRowsAt, result.places.damagedSizeRows},
    };
    for (const auto& c : counted) {
        if (c.count > 0) say(CountInFile(result, c.text, c.count, c.at, c.places));
        // Beside the sections passed over whose content tells nothing, those
        // their place names.
        if (&c.places == &result.places.unfitSections)
            for (const NativeReadResult::PassedOver& passed : result.passedOver)
                say(CountLine(PassedOverFormat(passed.what), static_cast<long>(passed.at)));
    }
    if (result.moreRowsThanCounted)
        say(Tr("the file holds more rows than its header counts; every sound row was read"));
    if (result.lineTotal >= 0 && result.lineTotal != result.linesRead)
        say(filemessages::ReadOfTotal(result.linesRead, result.lineTotal, false));
    if (result.triangleTotal >= 0 && result.triangleTotal != result.trianglesRead)
        say(filemessages::ReadOfTotal(result.trianglesRead, result.triangleTotal, true));
}

// Why the origin offset stored in an opened file was set to 0.
wxString OffsetDroppedLine(OffsetDropped why) {
    switch (why) {
        case OffsetDropped::kNotANumber:
            return Tr("the origin offset stored in the file is not a number; it is set to 0");
        case OffsetDropped::kOutOfRange:
            return Tr("the origin offset stored in the file would take the model's coordinates beyond the largest "
                      "number; it is set to 0");
        case OffsetDropped::kRoundsAway:
            return Tr("the origin offset stored in the file would round the model's coordinates away; it is set to 0");
        case OffsetDropped::kNo:
            break;
    }
    return wxString();
}

// Texture files a model names but its folder does not hold: the triangles
// show their plain colour, so the user is told which, once each.
void ReportTexturesNotFound(wxString& report, const TexturePaths& paths) {
    for (const std::string& line : TextureNotFoundLines(paths)) report += "\n" + wxString::FromUTF8(line);
}

// How many texts the read brought in hold characters their font cannot draw,
// and how many are too long to draw whole.
void ReportTexts(wxString& report, const wxString& path, const NativeReadResult& result, const CadTextArray& texts,
                 const CadGroupArray& groups) {
    const long long missingGlyphs = filemessages::TextsMissingGlyphs(texts, groups);
    if (missingGlyphs > 0) report += "\n" + path + ": " + filemessages::MissingGlyphs(missingGlyphs);
    const long long beyond = result.textsBeyondStrokeAllowance;
    const long long tooLong = filemessages::TextsLaidOutInPart(texts, groups) - beyond;
    if (tooLong > 0) report += "\n" + path + ": " + filemessages::LaidOutInPart(tooLong);
    if (beyond > 0) report += "\n" + path + ": " + filemessages::BeyondStrokeAllowance(beyond);
}

}  // namespace

// A cancelled question or dialog changes nothing: the running command, the
// selection and the typed text stay.
void CadForm::OnOpen(wxCommandEvent&) {
    if (!SaveChangesFirst(true)) return;
    const wxString path = Modal().FilePath(this, wxEmptyString, wxEmptyString, wxEmptyString, Tr(kKvrFilter),
                                           wxFD_OPEN);
    if (path.empty()) return;
    ReadWithinMemory(path, [&] {
        commands->CancelEverything();
        ClearInputLine();
        commands->AppendText(Tr("\n--Open File--"));
        SayIfUnreadable(path);
        OpenFile(path);
    });
}

namespace {

// The history lines of an opened file, after what its read found damaged:
// why its origin offset was set to 0, the textures its folder does not hold,
// what the document holds (a file whose own totals differ was said before),
// and the lines of the viewport it opens in, whose cancel finds the engine
// idle.
wxString OpenedLines(const wxString& path, const NativeReadResult& result, const UndoSnapshot& read,
                     const TexturePaths& textures) {
    wxString lines;
    ReportDamage(lines, path, result);
    ReportTexts(lines, path, result, read.texts, read.groups);
    if (result.offsetDropped != OffsetDropped::kNo)
        lines += "\n" + path + ": " + OffsetDroppedLine(result.offsetDropped);
    ReportTexturesNotFound(lines, textures);
    lines += CountLine("\nLines Total=%d", result.linesRead);
    lines += CountLine("\nTriangles Total=%d", result.trianglesRead);
    lines += "\n" + Tr("**Cancel**") + Tr("\n--New Viewport--");
    return lines;
}

}  // namespace

// The file is read, and everything the opened document needs (its texture
// list, file name, history lines and the viewport it shows in) is built,
// beside the document on screen; only then does it take the old document's
// place, by moves and swaps that need no memory. Until then a read that fails,
// for want of memory too, leaves the document, its file name and title, its
// undo levels and its viewports as they were.
void CadForm::OpenFile(const wxString& path) {
    MessageGathering gathering;
    // The file is read apart from the document on screen (into arrays shaped
    // like an undo slot).
    UndoSnapshot read;
    read.names.AddNew();
    TexturePaths textures = TexturePathsOfList();
    Point3 offset = originOffset;
    NativeTarget target{read.lines, read.triangles, read.texts, read.groups, read.names, read.links, textures, offset};
    const wxString folder = wxFileName(path).GetPath();
    const NativeReadResult result = ReadNativeFile(path.utf8_string(), folder.utf8_string(), target);
    if (!result.EndStepsRun()) {
        // Not a model this program reads: the document and its viewports stay.
        ShowFatalBox(Tr(result.message.c_str()));
        return;
    }
    ToList(textures, read.textures);
    DocumentFile name;
    name.Assign(path);
    const uint64_t fingerprint =
        FingerprintOf({read.lines, read.triangles, read.texts, read.groups, read.names, read.links, textures, offset});
    // Every viewport of the old document goes; the opened one shows in a new
    // viewport, the first of the list.
    NeedRoomForContext();
    PendingViewport viewport(*this);
    BuildViewport(viewport, 1);
    ShowNextDocument(name, OpenedLines(path, result, read, textures));
    // Nothing fails from here on.
    std::list<GLApp*> leaving;
    leaving.swap(viewports);
    viewport.Join(viewports);
    TakeDocument(read, name, fingerprint);
    originOffset = offset;
    commands->m_textureNames.swap(read.textures);
    DestroyViewports(leaving);
}

// ---- Save, Save As, Export ----

namespace {

NativeDocument DocumentToSave(const CadForm& f, TexturePaths& textures) {
    textures = f.TexturePathsOfList();
    return NativeDocument{f.lines,      f.triangles,      f.texts,  f.groups,
                          f.groupNames, f.groupNameLinks, textures, f.originOffset};
}

// The save dialog of Save As and Export, and the name it gives the document:
// the extension is added first, then an existing file of that name is replaced
// only when the user says so (the toolkit's own overwrite question would see
// the name without the extension). Empty when nothing is to be written.
wxString AskSavePath(CadForm& f) {
    const wxString chosen = Modal().FilePath(&f, wxEmptyString, wxEmptyString, wxEmptyString, Tr(kKvrFilter),
                                             wxFD_SAVE);
    if (chosen.empty()) return chosen;
    const std::string path = WithNativeExtension(chosen.utf8_string());
    return f.MayWriteOver(path) ? wxString::FromUTF8(path) : wxString();
}

}  // namespace

// Every command that writes a file the user named asks here, once the name
// has its extension, so the file asked about is the file written.
bool CadForm::MayWriteOver(const std::string& path) {
    if (!wxFileExists(wxString::FromUTF8(path))) return true;
    const int answer = Modal().MessageBox(FormatWithPath("The file %s already exists. Do you want to replace it?", path),
                                          Tr("Warning"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this);
    return answer == wxYES;
}

// A save that ran out of memory says its line alone, with the reserve held
// or spent: the box is for failures memory has no part in (and would want
// memory of its own). The step it is part of is then said not done.
void CadForm::TellSaveFailed(const std::string& message, const std::string& path, int error, int restoreError,
                             long long mostRecords) {
    const bool memory = error == ENOMEM && message != kSaveNotConfirmedMessage;
    if (memory) stepdepth::NoteNotDone();
    const wxString text = filemessages::SaveFailed(message, path, error, restoreError, mostRecords);
    commands->Print(text);
    if (!memory) ShowFatalBox(text);
}

void CadForm::OnSave(wxCommandEvent&) { SaveDocument(); }

void CadForm::OnSaveAs(wxCommandEvent&) { SaveDocumentAs(); }

bool CadForm::SaveDocument() {
    if (!HasName(fileName)) return SaveDocumentAs();
    return WriteNative(fileName.GetFullPath(), true, false);
}

// The document belongs to the chosen file once it is written there, not before.
bool CadForm::SaveDocumentAs() {
    const wxString path = AskSavePath(*this);
    return !path.empty() && WriteNative(path, true, true);
}

bool CadForm::WriteWithinMemory(const std::string& path, const std::function<bool()>& write) {
    bool written = false;
    if (RanWithinMemory([&] { written = write(); })) return written;
    TellSaveFailed(kSaveFailedMessage, path, ENOMEM);
    return false;
}

// The new title is shown at once: a window's title cannot be set without
// memory, so it goes first and comes back when the file is not written.
void CadForm::SavedDrawing::Prepare(CadForm& form, const NativeDocument& doc, const wxString& path, bool bind) {
    form_ = &form;
    fingerprint_ = FingerprintOf(doc);
    if (!bind) return;
    name_.Assign(path);
    const wxString title = form.TitleOf(name_);
    oldTitle_ = form.GetTitle();
    // Marked first: a title set in part comes back too.
    titleShown_ = true;
    form.SetTitle(title);
}

void CadForm::SavedDrawing::Commit() noexcept {
    form_->unchangedFingerprint_ = fingerprint_;
    if (titleShown_) form_->fileName.swap(name_);
    titleShown_ = false;
}

CadForm::SavedDrawing::~SavedDrawing() {
    if (!titleShown_) return;
    try {
        form_->SetTitle(oldTitle_);
    } catch (...) {
        // The title names the chosen file until the next change of file.
    }
}

bool CadForm::WriteNative(const wxString& path, bool binary, bool bindName) {
    const std::string target = path.utf8_string();
    TexturePaths textures;
    NativeWriteResult result;
    SavedDrawing saved;
    const wxString saveLine = binary ? wxString("\n--Save--") : Tr("\n--Save file--");
    // Every line said after the file is written is made before it is.
    wxString afterLines;
    if (!WriteWithinMemory(target, [&] {
            const NativeDocument doc = DocumentToSave(*this, textures);
            saved.Prepare(*this, doc, path, bindName);
            if (!binary)
                afterLines = "\n" + filemessages::Written(filemessages::DocumentCounts(lines, triangles, texts, groups),
                                                          path);
            afterLines += TexturesLeftOutsideLines(*this, path);
            result = binary ? SaveNativeBinaryFile(target, doc) : SaveNativeTextFile(target, doc);
            return true;
        }))
        return false;
    if (!result.ok) {
        if (binary && result.opened) commands->AppendText(saveLine);
        TellSaveFailed(result.message, result.messageArgument, result.error, result.restoreError, result.mostRecords);
        return false;
    }
    // The file holds the drawing: nothing from here on may say otherwise.
    saved.Commit();
    SayOnceDone([&] { commands->AppendText(saveLine); });
    // Saved, though the system could not confirm that it is on the disk.
    if (!result.message.empty()) SayOnceDone([&] { TellSaveFailed(result.message, result.messageArgument, result.error); });
    SayOnceDone([&] { commands->AppendText(afterLines); });
    return true;
}

void CadForm::OnExportNative(wxCommandEvent&) {
    const wxString path = AskSavePath(*this);
    if (!path.empty()) WriteNative(path, false, true);
}

// Export to the document's file, asking for one when it has none.
void CadForm::SaveNativeText(wxCommandEvent&) {
    if (!HasName(fileName)) OnExportNative(*nullEvent);
    else WriteNative(fileName.GetFullPath(), false, true);
}

// ---- Insert ----

namespace {

// The file's names join the document's table unless a name of the same text is
// there already (the placeholder entry included).
void MergeNames(const GroupNameArray& fileNames, GroupNameArray& names) {
    std::unordered_map<std::string, size_t> known;
    for (size_t i = names.GetCount(); i-- > 0;) known[names[i].name] = i;
    for (size_t i = 0; i < fileNames.GetCount(); ++i) {
        if (known.count(fileNames[i].name)) continue;
        GroupName& added = names.AddNew();
        added = fileNames[i];
        known[added.name] = names.GetCount() - 1;
    }
}

// The preview groups take successive free document ids from 300. A named group
// of the file is named through the previews' own table under its new id, to
// the document's entry of the same name; nothing reaches the document's links
// before a copy is placed. The previews hold this import alone: the command
// that ran before it has ended, and its previews with it.
void RenumberPreviewGroups(CadForm& form, const GroupNameArray& fileNames, const GroupNameLinkArray& fileLinks) {
    std::unordered_map<std::string, int32_t> nameIndex;
    for (size_t i = form.groupNames.GetCount(); i-- > 0;) nameIndex[form.groupNames[i].name] = static_cast<int32_t>(i);
    // The first link of an id counts; file links without a name make none.
    std::unordered_map<int32_t, int32_t> fromFile;
    for (size_t i = 0; i < fileLinks.GetCount(); ++i) {
        const size_t row = static_cast<size_t>(fileLinks[i].nameIndex);  // 1-based, bounded by the reader
        if (row == 0 || row > fileNames.GetCount()) continue;
        const auto found = nameIndex.find(fileNames[row - 1].name);
        fromFile.emplace(fileLinks[i].groupId, found == nameIndex.end() ? 0 : found->second);
    }
    form.previewNameLinks.Empty();
    FreeIdWalker freeIds(form.groups);
    int n = 299;
    for (size_t g = 0; g < form.previewGroups.GetCount(); ++g) {
        CadGroup& group = form.previewGroups[g];
        const int32_t old = group.id;
        n = freeIds.Next(n + 1);
        group.SetId(n);
        const auto found = fromFile.find(old);
        const int32_t name = found != fromFile.end() ? found->second : 0;
        if (name != 0) {
            GroupNameLink& link = form.previewNameLinks.AddNew();
            link.groupId = n;
            link.nameIndex = name;
        }
        group.UpdateBasePoint();
    }
}

// The texture paths the inserted file names, in its order: the entries its
// rows were merged into (versions 3.0 and 4.0), else the entries it appended.
TexturePaths FileTextures(const TexturePaths& textures, size_t before, const NativeInsertOptions& options) {
    if (options.textureMap.empty()) return TexturePaths(textures.begin() + static_cast<long>(before), textures.end());
    TexturePaths named;
    for (size_t i = 1; i < options.textureMap.size(); ++i) named.push_back(textures[options.textureMap[i] - 1]);
    return named;
}

}  // namespace

void CadForm::OnInsertNative(wxCommandEvent&) {
    const wxString path = AskImportPath(kKvrFilter);
    if (!path.empty()) ReadWithinMemory(path, [&] {
        SayIfUnreadable(path);
        InsertNative(path);
    });
}

void CadForm::InsertNative(const wxString& path) {
    const wxString folder = wxFileName(path).GetPath();

    MessageGathering gathering;
    GroupNameArray fileNames;
    GroupNameLinkArray fileLinks;
    TexturePaths textures = TexturePathsOfList();
    const size_t texturesBefore = textures.size();
    Point3 unusedOffset;
    NativeInsertOptions options;
    options.version2GroupId = groups.FirstFreeId(300);
    NativeTarget target{previewLines, previewTriangles, previewTexts, previewGroups, fileNames, fileLinks,
                        textures, unusedOffset};
    target.insert = &options;
    const NativeReadResult result = ReadNativeFile(path.utf8_string(), folder.utf8_string(), target);
    if (!result.EndStepsRun()) {
        // Not decoded, no known version, or a binary file of wider characters:
        // the Insert ends here, with nothing added.
        ShowFatalBox(Tr(result.message.c_str()));
        return;
    }
    // The title names the document's file, which an insert does not change.
    wxString lines;
    ReportDamage(lines, path, result);
    ReportTexts(lines, path, result, previewTexts, previewGroups);
    ReportTexturesNotFound(lines, FileTextures(textures, texturesBefore, options));
    if (result.status == NativeReadStatus::kRead && result.version == 4.0f) {
        for (size_t i = 0; i < options.textureMap.size(); ++i)
            lines += wxString::FromUTF8("\n------ntexid--i=" + std::to_string(i) +
                                        ",ntexid.Item(i)=" + std::to_string(options.textureMap[i]));
    }
    if (result.status == NativeReadStatus::kRead && result.version >= 3.0f) {
        MergeNames(fileNames, groupNames);
        RenumberPreviewGroups(*this, fileNames, fileLinks);
    }
    commands->AppendText(lines);
    HandOverImport(textures);
}
