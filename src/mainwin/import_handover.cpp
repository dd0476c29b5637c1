// The hand-over every File > Insert importer ends with: the running command
// ended and the open dialog of the common shape, new preview groups, the
// reader's status lines, the import's texture paths joining the engine's list
// once each, the "moveimport" word and the texture reload (or refresh) in
// every viewport; and the guards that end Open, the Inserts, New and New
// Viewport when memory runs out.
#include <wx/filedlg.h>
#include <wx/intl.h>

#include <unordered_map>
#include <vector>

#include "engine/checked_format.h"
#include "engine/events.h"
#include "mainwin/cad_form.h"
#include "modal/modal_seam.h"
#include "model/within_memory.h"

wxString CadForm::AskImportPath(const char* filter) {
    // A waiting grip edit or array would otherwise take the word as an answer
    // and keep the import in its previews, renumbered with its own copies.
    if (commands->m_commandActive) commands->CancelEverything();
    return Modal().FilePath(this, wxEmptyString, wxEmptyString, wxEmptyString,
                            wxGetTranslation(wxString::FromUTF8(filter)), wxFD_OPEN);
}

// What the reading took is let go first, so the lines after it find the
// memory it held.
bool CadForm::ReadWithinMemory(const wxString& path, const std::function<void()>& read) {
    const size_t names = groupNames.GetCount();
    const size_t textures = commands->m_textureNames.GetCount();
    if (RanWithinMemory(read)) return true;
    stepdepth::NoteNotDone();
    TextureList& list = commands->m_textureNames;
    if (list.GetCount() > textures) list.RemoveAt(textures, list.GetCount() - textures);
    // Ended whether or not its cancel finds the memory to say so.
    if (commands->m_commandActive) RanWithinMemory([this] { commands->CancelEverything(); });
    previewLines.Empty();
    previewTriangles.Empty();
    previewTexts.Empty();
    previewGroups.AGroup.Empty();
    previewNameLinks.Empty();
    groupNames.RemoveAt(names, groupNames.GetCount() - names);
    commands->Print(FormatWithPath("Not enough memory to open %s", path.utf8_string()));
    OnRefreshViews(*nullEvent);
    return false;
}

void CadForm::FinishWithinMemory(const char* name, const std::function<void()>& step) {
    commands->RunStep(step, [&] { SayNotFinished(wxGetTranslation(name)); });
}

CadGroup& CadForm::AppendImportGroup() {
    CadGroup& group = previewGroups.AGroup.AddNew();
    group.SetId(previewGroups.FirstFreeId(300));
    return group;
}

std::function<void(const std::string&)> CadForm::ImportStatusLines() {
    return [this](const std::string& line) {
        cadevents::SendToWindow(this, EVT_CAD_PRINT_LINE, wxString::FromUTF8(line));
    };
}

TexturePaths CadForm::TexturePathsOfList() const {
    const TextureList& list = commands->m_textureNames;
    TexturePaths paths;
    paths.reserve(list.GetCount());
    for (const wxString& entry : list) paths.push_back(entry.utf8_string());
    return paths;
}

namespace {

// Calls fn with every preview triangle, loose or in a group.
template <class Fn>
void ForEachPreviewTriangle(CadForm& f, Fn fn) {
    for (size_t i = 0; i < f.previewTriangles.GetCount(); ++i) fn(f.previewTriangles[i]);
    for (size_t g = 0; g < f.previewGroups.GetCount(); ++g) {
        CadTriangleArray& triangles = f.previewGroups[g].triangles;
        for (size_t i = 0; i < triangles.GetCount(); ++i) fn(triangles[i]);
    }
}

// The paths the reader appended past the list's first `before` entries that
// the list does not hold yet (each once, in their order), and for each
// appended path the 1-based id it ends with: a path the list holds already
// keeps that entry's id (the later of two equal entries, as a native Insert
// matches its rows).
struct JoiningTextures {
    TexturePaths added;
    std::vector<int32_t> ids;
};

JoiningTextures Join(const TextureList& list, const TexturePaths& textures) {
    JoiningTextures join;
    const size_t before = list.GetCount();
    if (textures.size() <= before) return join;
    std::unordered_map<std::string, int32_t> known;
    for (size_t i = 0; i < before; ++i) known[list[i].utf8_string()] = static_cast<int32_t>(i + 1);
    for (size_t i = before; i < textures.size(); ++i) {
        const auto placed = known.emplace(textures[i], static_cast<int32_t>(before + join.added.size() + 1));
        if (placed.second) join.added.push_back(textures[i]);
        join.ids.push_back(placed.first->second);
    }
    return join;
}

}  // namespace

void CadForm::HandOverImport() { HandOverImport(TexturePathsOfList()); }

// The word goes unchanged (not through the catalogue). The textures join the
// list only after it, so the undo snapshot the word takes, and the list an
// import that places nothing leaves behind, are the list as it was.
void CadForm::HandOverImport(const TexturePaths& textures) {
    const bool nothing = previewLines.IsEmpty() && previewTriangles.IsEmpty() && previewTexts.IsEmpty() &&
                         previewGroups.AGroup.IsEmpty();
    if (nothing) {
        OnRefreshViews(*nullEvent);
        return;
    }
    TextureList& list = commands->m_textureNames;
    const size_t before = list.GetCount();
    const JoiningTextures join = Join(list, textures);
    if (!join.ids.empty()) {
        const long long last = static_cast<long long>(before + join.ids.size());
        ForEachPreviewTriangle(*this, [&](CadTriangle& t) {
            if (t.textureIndex > static_cast<long long>(before) && t.textureIndex <= last)
                t.textureIndex = join.ids[static_cast<size_t>(t.textureIndex) - before - 1];
        });
    }
    // A move import that has no memory to start lets the previews go, and
    // the Insert ends as ReadWithinMemory ends it.
    commands->RunWordForStep("moveimport");
    if (join.added.empty() || !commands->m_commandActive) {
        OnRefreshViews(*nullEvent);
        return;
    }
    std::vector<wxString> added;
    for (const std::string& path : join.added) added.push_back(wxString::FromUTF8(path));
    AppendEntries(list, added);
    commands->HoldImportTextures(before);
    ReloadViewportTextures();
}
