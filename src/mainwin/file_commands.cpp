// The main window's model file commands: New, Open, Save, Save As, Export of the
// text encoding, and Insert of a native file into the preview arrays.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <unordered_map>

#include "engine/checked_format.h"
#include "engine/message_gathering.h"
#include "formats/native_format.h"
#include "mainwin/cad_form.h"
#include "mainwin/file_messages.h"
#include "modal/modal_seam.h"
#include "model/free_ids.h"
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

bool HasName(const wxFileName& name) { return !name.GetFullPath().empty(); }

// What a saved model will not find again: textures kept outside its folder.
void TellTexturesLeftOutside(CadForm& f) {
    for (const wxString& line : filemessages::TexturesLeftOutside(f.commands->m_textureNames, f.fileName.GetPath()))
        f.commands->Print(line);
}

// Everything the native file holds of lines, triangles and texts, top level
// and in groups (snap lines aside).
filemessages::Counts DocumentCounts(const CadForm& f) {
    filemessages::Counts counts;
    counts.withTexts = true;
    counts.triangles = static_cast<long long>(f.triangles.GetCount());
    counts.lines = static_cast<long long>(f.lines.GetCount());
    counts.texts = static_cast<long long>(f.texts.GetCount());
    for (size_t g = 0; g < f.groups.GetCount(); ++g) {
        counts.triangles += static_cast<long long>(f.groups[g].triangles.GetCount());
        counts.lines += static_cast<long long>(f.groups[g].lines.GetCount());
        counts.texts += static_cast<long long>(f.groups[g].texts.GetCount());
    }
    return counts;
}

}  // namespace

void CadForm::ShowFatalBox(const wxString& message) {
    Modal().MessageBox(message, Tr("Fatal error"), wxOK | wxICON_ERROR, this);
}

// ---- New ----

void CadForm::OnNew(wxCommandEvent&) {
    const int answer = Modal().MessageBox(Tr("Do you want to save your file?"), Tr("Warning"),
                                          wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
    if (answer == wxYES) {
        OnSaveAs(*nullEvent);
        return;
    }
    if (answer != wxNO) return;
    // A running command may still point into the arrays emptied here.
    if (commands->m_commandActive) commands->CancelEverything();
    lines.Empty();
    triangles.Empty();
    texts.Empty();
    selection.Empty();
    groupNames.Empty();
    groupNameLinks.Empty();
    groups.AGroup.Empty();
    previewGroups.AGroup.Empty();
    previewNameLinks.Empty();
    groupNames.AddNew();
    // An undo would bring the old document's geometry into the new one.
    commands->ClearUndo();
    commands->AppendText(Tr("\nNew File"));
}

// ---- Open ----

namespace {

// The history line that tells where a damaged file stopped being read, so the
// user knows that saving now keeps only what was read.
wxString DamageLine(const wxString& path, const NativeReadResult& result) {
    const char* format = result.binary ? "reading stopped at byte %d; the rest of the file is damaged and was not read"
                                       : "reading stopped at line %d; the rest of the file is damaged and was not read";
    return "\n" + path + ": " + CountLine(format, static_cast<long>(result.damagedAt));
}

}  // namespace

void CadForm::OnOpen(wxCommandEvent&) {
    commands->CancelEverything();
    ClearInputLine();
    commands->AppendText(Tr("\n--Open File--"));
    const wxString path = Modal().FilePath(this, wxEmptyString, wxEmptyString, wxEmptyString, Tr(kKvrFilter),
                                           wxFD_OPEN);
    if (path.empty()) return;

    MessageGathering gathering;
    // The file is read apart from the document on screen (into arrays shaped
    // like an undo slot) until it has shown that it is a model.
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
    // Every viewport closes as a user's close request would close it; the
    // frames go at once, so the viewport opened next counts from an empty list.
    for (GLApp* frame : std::list<GLApp*>(viewports))
        if (!frame->m_closing) frame->Close(false);
    for (GLApp* frame : std::list<GLApp*>(viewports)) frame->Destroy();
    selection.Empty();
    lines = std::move(read.lines);
    triangles = std::move(read.triangles);
    texts = std::move(read.texts);
    groups.AGroup = std::move(read.groups.AGroup);
    groupNames = std::move(read.names);
    groupNameLinks = std::move(read.links);
    originOffset = offset;
    commands->ClearUndo();
    fileName.Assign(path);
    ToList(textures, commands->m_textureNames);
    if (result.titleChanged) SetTitle(Tr("Kelvaro--") + fileName.GetFullPath());
    if (result.damaged) commands->AppendText(DamageLine(path, result));
    commands->AppendText(CountLine("\nLines Total=%d", target.lineTotal));
    commands->AppendText(CountLine("\nTriangles Total=%d", target.triangleTotal));
    OnNewViewport(*nullEvent);
}

// ---- Save, Save As, Export ----

namespace {

NativeDocument DocumentToSave(const CadForm& f, TexturePaths& textures) {
    textures = f.TexturePathsOfList();
    return NativeDocument{f.lines,      f.triangles,      f.texts,  f.groups,
                          f.groupNames, f.groupNameLinks, textures, f.originOffset};
}

// The save dialog of Save As and Export, and the name it gives the document.
wxString AskSavePath(CadForm& f) {
    const wxString path = Modal().FilePath(&f, wxEmptyString, wxEmptyString, wxEmptyString, Tr(kKvrFilter),
                                           wxFD_SAVE);
    if (path.empty()) return path;
    return wxString::FromUTF8(WithNativeExtension(path.utf8_string()));
}

}  // namespace

void CadForm::OnSave(wxCommandEvent&) {
    if (!HasName(fileName)) {
        OnSaveAs(*nullEvent);
        return;
    }
    TexturePaths textures;
    const NativeWriteResult result = SaveNativeBinaryFile(fileName.GetFullPath().utf8_string(), DocumentToSave(*this, textures));
    if (result.opened) commands->AppendText("\n--Save--");
    if (!result.message.empty()) ShowFatalBox(FormatWithPath(result.message, result.messageArgument));
    if (result.truncatedStrings > 0)
        commands->AppendText(CountLine("\nTexts cut to 255 characters: %d", result.truncatedStrings));
    if (result.opened && result.message.empty()) TellTexturesLeftOutside(*this);
}

void CadForm::OnSaveAs(wxCommandEvent&) {
    const wxString path = AskSavePath(*this);
    if (path.empty()) return;
    fileName.Assign(path);
    OnSave(*nullEvent);
}

void CadForm::OnExportNative(wxCommandEvent&) {
    const wxString path = AskSavePath(*this);
    if (path.empty()) return;
    fileName.Assign(path);
    SaveNativeText(*nullEvent);
}

void CadForm::SaveNativeText(wxCommandEvent&) {
    if (!HasName(fileName)) {
        OnExportNative(*nullEvent);
        return;
    }
    TexturePaths textures;
    const NativeWriteResult result = SaveNativeTextFile(fileName.GetFullPath().utf8_string(), DocumentToSave(*this, textures));
    if (!result.message.empty()) {
        ShowFatalBox(FormatWithPath(result.message, result.messageArgument));
        return;
    }
    SetTitle(Tr("Kelvaro--") + fileName.GetFullPath());
    commands->AppendText(Tr("\n--Save file--"));
    commands->Print(filemessages::Written(DocumentCounts(*this), fileName.GetFullPath()));
    TellTexturesLeftOutside(*this);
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
// the document's entry of the same name; the names of an earlier import that
// still waits (the first waitingGroups preview groups) follow their groups to
// the new ids. The file may use an id a waiting group bears, so each group
// takes its name only from its own import. Nothing reaches the document's
// links before a copy is placed.
void RenumberPreviewGroups(CadForm& form, const GroupNameArray& fileNames, const GroupNameLinkArray& fileLinks,
                           size_t waitingGroups) {
    std::unordered_map<std::string, int32_t> nameIndex;
    for (size_t i = form.groupNames.GetCount(); i-- > 0;) nameIndex[form.groupNames[i].name] = static_cast<int32_t>(i);
    // The first link of an id counts; file links without a name make none.
    std::unordered_map<int32_t, int32_t> waiting, fromFile;
    for (size_t i = 0; i < form.previewNameLinks.GetCount(); ++i)
        waiting.emplace(form.previewNameLinks[i].groupId, form.previewNameLinks[i].nameIndex);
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
        const auto& links = g < waitingGroups ? waiting : fromFile;
        const auto found = links.find(old);
        const int32_t name = found != links.end() ? found->second : 0;
        if (name != 0) {
            GroupNameLink& link = form.previewNameLinks.AddNew();
            link.groupId = n;
            link.nameIndex = name;
        }
        group.UpdateBasePoint();
    }
}

// The first id from 300 that neither the document's groups nor the preview
// groups of an import still waiting bear: the one group of a 2.0 file's rows
// must not merge with a waiting group, nor take its name when placed.
int FreeInBoth(const CadGroupArray& document, const CadGroupArray& waiting) {
    int id = document.FirstFreeId(300);
    for (int other = waiting.FirstFreeId(id); other != id; other = waiting.FirstFreeId(id))
        id = document.FirstFreeId(other);
    return id;
}

}  // namespace

void CadForm::OnInsertNative(wxCommandEvent&) {
    const wxString path = AskImportPath(kKvrFilter);
    if (path.empty()) return;
    const wxString folder = wxFileName(path).GetPath();

    MessageGathering gathering;
    GroupNameArray fileNames;
    GroupNameLinkArray fileLinks;
    TexturePaths textures = TexturePathsOfList();
    Point3 unusedOffset;
    NativeInsertOptions options;
    options.version2GroupId = FreeInBoth(groups, previewGroups);
    const size_t waitingGroups = previewGroups.GetCount();
    NativeTarget target{previewLines, previewTriangles, previewTexts, previewGroups, fileNames, fileLinks,
                        textures, unusedOffset};
    target.insert = &options;
    const NativeReadResult result = ReadNativeFile(path.utf8_string(), folder.utf8_string(), target);
    if (!result.EndStepsRun()) {
        // Not decoded, no version, or a binary file of wider characters: the
        // Insert ends here, with nothing added and the title as it was.
        ShowFatalBox(Tr(result.message.c_str()));
        return;
    }
    if (result.titleChanged) SetTitle(Tr("Kelvaro--") + fileName.GetFullPath());
    if (result.damaged) commands->AppendText(DamageLine(path, result));
    ToList(textures, commands->m_textureNames);
    if (result.status == NativeReadStatus::kRead && result.version >= 3.0f) {
        MergeNames(fileNames, groupNames);
        RenumberPreviewGroups(*this, fileNames, fileLinks, waitingGroups);
    }
    if (result.status == NativeReadStatus::kRead && result.version == 4.0f) {
        for (size_t i = 0; i < options.textureMap.size(); ++i)
            commands->AppendText(wxString::Format("\n------ntexid--i=%d,ntexid.Item(i)=%d", static_cast<int>(i),
                                                  static_cast<int>(options.textureMap[i])));
    }
    HandOverImport(ImportTextures::kReload);
}
