// Counted history lines of the import and export commands, and what a failed
// save says.
#include "mainwin/file_messages.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <string>

#include "dialogs/texture_items.h"
#include "engine/checked_format.h"
#include "formats/message_text.h"
#include "formats/saving/file_compare.h"

namespace filemessages {

// Adds each group's triangles, lines and texts to the loose ones, so two loose triangles and one
// group of three give 5. It sets withTexts so that Written names the texts too.
Counts DocumentCounts(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                      const CadGroupArray& groups) {
    Counts counts;
    counts.withTexts = true;
    counts.triangles = static_cast<long long>(triangles.GetCount());
    counts.lines = static_cast<long long>(lines.GetCount());
    counts.texts = static_cast<long long>(texts.GetCount());
    for (size_t g = 0; g < groups.GetCount(); ++g) {
        counts.triangles += static_cast<long long>(groups[g].triangles.GetCount());
        counts.lines += static_cast<long long>(groups[g].lines.GetCount());
        counts.texts += static_cast<long long>(groups[g].texts.GetCount());
    }
    return counts;
}

namespace {

// The counts as pieces of a sentence, each in the number's own plural form.
wxString Triangles(long long n) { return FormatCount("%d triangle", "%d triangles", n); }
wxString Lines(long long n) { return FormatCount("%d line", "%d lines", n); }
wxString Texts(long long n) { return FormatCount("%d text", "%d texts", n); }

// Joins the names with ", " and marks a cut list with a trailing ", ...", so {"SPLINE", "HATCH"}
// with more gives "SPLINE, HATCH, ...".
wxString KindList(const std::vector<std::string>& kinds, bool more) {
    wxString out;
    for (const std::string& kind : kinds) {
        if (!out.empty()) out += ", ";
        out += wxString::FromUTF8(kind);
    }
    if (more) out += ", ...";
    return out;
}

}  // namespace

namespace {

// Translates the system's own text for the error number, so the reason reads in the interface's
// language.
wxString Reason(int error) { return wxGetTranslation(wxString::FromUTF8(SystemErrorText(error))); }

// The toolkit's own formatting ends the program when it runs out of memory.
wxString Decimal(long long n) { return wxString::FromUTF8(std::to_string(n)); }

}  // namespace

wxString SaveFailed(const std::string& message, const std::string& path, int error, int restoreError,
                    long long mostRecords) {
    // A record limit comes before any error number: the message then takes the path and the plain
    // decimal limit, and error is not looked at.
    if (mostRecords > 0)
        return FormatWithTexts(message, {wxString::FromUTF8(path), Decimal(mostRecords)});
    // With no error number, the message takes only the path.
    if (error == 0) return FormatWithPath(message, path);
    // Only the damaged-file message has a third "%s", which takes the reason the restore failed.
    if (message == kSaveDamagedMessage)
        return FormatWithTexts(message, {wxString::FromUTF8(path), Reason(error), Reason(restoreError)});
    return FormatWithTexts(message, {wxString::FromUTF8(path), Reason(error)});
}

wxString OpenFailed(const std::string& path, int error) {
    return FormatWithTexts(kOpenFailedMessage, {wxString::FromUTF8(path), Reason(error)});
}

wxString Written(const Counts& counts, const wxString& path) {
    // Counts is built with withTexts false, so only DocumentCounts or a caller that sets the flag
    // gets the three-count sentence.
    if (counts.withTexts)
        return FormatWithTexts("%s, %s, %s written to %s",
                               {Triangles(counts.triangles), Lines(counts.lines), Texts(counts.texts), path});
    return FormatWithTexts("%s, %s written to %s", {Triangles(counts.triangles), Lines(counts.lines), path});
}

wxString ObjLeftOut(long long looseTriangles, long long lines, long long texts, long long pictures) {
    wxString kinds;
    // The separator goes in front of every piece but the first, so the list never starts with ",
    // ".
    const auto add = [&kinds](const wxString& piece) { kinds += (kinds.empty() ? "" : ", ") + piece; };
    if (looseTriangles > 0)
        add(FormatCount("%d triangle outside groups", "%d triangles outside groups", looseTriangles));
    if (lines > 0) add(Lines(lines));
    if (texts > 0) add(Texts(texts));
    if (pictures > 0) add(FormatCount("the picture of %d triangle", "the pictures of %d triangles", pictures));
    // An empty string comes back only when all four counts are 0 or below, and it means the export
    // left nothing out.
    if (kinds.empty()) return kinds;
    // Only a nonzero picture count brings in the material library, so 6 loose triangles and 2
    // lines read "Left out: 6 triangles outside groups, 2 lines (only the triangles of groups are
    // written)".
    if (pictures > 0)
        return FormatWithTexts("Left out: %s (only the triangles of groups are written, and no material library)",
                               {kinds});
    return FormatWithTexts("Left out: %s (only the triangles of groups are written)", {kinds});
}

wxString Loaded(const Counts& counts) {
    return FormatWithTexts("%s, %s, %s loaded", {Triangles(counts.triangles), Lines(counts.lines), Texts(counts.texts)});
}

wxString NothingReadable(const std::vector<std::string>& skippedKinds, bool moreKinds) {
    // With no skipped kinds, it gives the short sentence with no list after it.
    if (skippedKinds.empty()) return wxGetTranslation("Nothing readable was found in the file");
    return FormatWithTexts("Nothing readable was found in the file; it holds only entities this program does not read: %s",
                           {KindList(skippedKinds, moreKinds)});
}

// Unlike NothingReadable, it appends the kind list whatever the list holds.
wxString SkippedKinds(const std::vector<std::string>& skippedKinds, bool moreKinds) {
    return FormatWithTexts("Entities this program does not read were skipped: %s", {KindList(skippedKinds, moreKinds)});
}

wxString MissingGlyphs(long long texts) {
    return FormatCount("%d text holds characters that its font has no glyph for; each is drawn as ?",
                       "%d texts hold characters that their font has no glyph for; each is drawn as ?", texts);
}

namespace {

// How many texts, loose and in the groups, are such that is(text) holds.
template <class Is>
long long CountTexts(const CadTextArray& texts, const CadGroupArray& groups, Is is) {
    // It counts the loose texts first, then the texts of each group in turn; a text counts once if
    // the predicate holds.
    long long count = 0;
    const auto add = [&count, &is](const CadTextArray& some) {
        for (size_t i = 0; i < some.GetCount(); ++i) count += is(some[i]) ? 1 : 0;
    };
    add(texts);
    for (size_t g = 0; g < groups.GetCount(); ++g) add(groups[g].texts);
    return count;
}

}  // namespace

// A text counts here when its missingGlyphs is above 0.
long long TextsMissingGlyphs(const CadTextArray& texts, const CadGroupArray& groups) {
    return CountTexts(texts, groups, [](const CadText& t) { return t.missingGlyphs > 0; });
}

wxString LaidOutInPart(long long texts) {
    // The assert ties the 10000 in the strings to the constant, so changing the constant stops the
    // build until the wording is changed too.
    static_assert(kMaxLaidOutCharacters == 10000);  // the message names the number
    return FormatCount("%d text is longer than 10000 characters: only its first 10000 are drawn, and the whole "
                       "text is kept",
                       "%d texts are longer than 10000 characters: only their first 10000 are drawn, and each whole "
                       "text is kept",
                       texts);
}

// A text counts here when its laidOutInPart flag is set.
long long TextsLaidOutInPart(const CadTextArray& texts, const CadGroupArray& groups) {
    return CountTexts(texts, groups, [](const CadText& t) { return t.laidOutInPart; });
}

wxString BeyondStrokeAllowance(long long texts) {
    return FormatCount("%d text is drawn only in part or not at all: the file's texts would take far more memory "
                       "than the file; the whole text is kept",
                       "%d texts are drawn only in part or not at all: the file's texts would take far more memory "
                       "than the file; each whole text is kept",
                       texts);
}

// The flag picks which noun the counted number takes, triangles or lines.
wxString ReadOfTotal(long long read, long long total, bool triangles) {
    const auto counted = [triangles](long long n) { return triangles ? Triangles(n) : Lines(n); };
    // When fewer were kept, the file's total carries the noun: read 34 of total 72 gives "34 of 72
    // triangles read".
    if (read < total) return FormatWithTexts("%s of %s read", {Decimal(read), counted(total)});
    // When the two are equal or more were kept, the read count carries the noun: 3 against 1 gives
    // "3 triangles read; the file counts 1", and 5 against 5 gives "5 triangles read; the file
    // counts 5".
    return FormatWithTexts("%s read; the file counts %s", {counted(read), Decimal(total)});
}

// Each entry gives at most one line, in list order.
std::vector<wxString> TexturesLeftOutside(const wxArrayString& textures, const wxString& modelFolder) {
    std::vector<wxString> out;
    textureitems::SameNames sameNames;
    for (const wxString& entry : textures) {
        // The last slash or backslash splits folder from name, so "C:\tex\wood.png" gives the
        // folder "C:\tex" and the name "wood.png".
        const size_t cut = entry.find_last_of("/\\");
        if (cut == wxString::npos) continue;  // a bare name is looked up in the model's folder already
        const wxString folder = entry.substr(0, cut), name = entry.substr(cut + 1);
        // An entry that ends in a separator has an empty name and is skipped. The folder test is
        // an exact string match, so a folder spelled another way is still treated as outside.
        if (name.empty() || folder == modelFolder) continue;
        // The name is joined to the model's folder with "/", whatever separator the entry used.
        const wxString inFolder = modelFolder + "/" + name;
        if (wxFileName::FileExists(inFolder)) {
            // Only another picture of the name is a change; one of the same
            // bytes, or an entry whose own picture cannot be read, is none.
            const FileComparison how = CompareFiles(entry.utf8_string(), inFolder.utf8_string());
            // Any other outcome of the comparison adds no line, and the continue below still skips
            // the other checks.
            if (how == FileComparison::kDifferent || how == FileComparison::kSecondUnreadable)
                out.push_back(FormatWithTexts(
                    "Texture %s is outside the model's folder, which holds another picture of the same name: after "
                    "Open the model will show %s instead; to keep this picture, copy it there under a name of its "
                    "own and choose that file in File > Texture files",
                    {entry, inFolder}));
            continue;
        }
        // One sameNames object serves the whole loop, so its state lasts from one entry to the
        // next. A non-empty answer names the other picture that shares this name.
        const wxString other = sameNames.OtherPicture(name, entry);
        if (!other.empty()) {
            out.push_back(textureitems::SameNameLine(entry, other, modelFolder));
            continue;
        }
        // This is reached only when the folder has no file of this name and no other picture
        // shares it.
        out.push_back(FormatWithTexts(
            "Texture %s is outside the model's folder and will not be found when the model is opened: copy it to %s",
            {entry, modelFolder}));
    }
    return out;
}

}  // namespace filemessages
