// The main window: a multiple-document parent frame that owns the document and
// the interaction state shared by the engine and the viewports, builds the command
// pane (history, prompt, input line), the cursors and the status bar, and relays
// the engine's events.
#pragma once

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/menu.h>
#include <wx/filename.h>
#include <wx/defs.h>
#include <wx/sashwin.h>
#include <wx/laywin.h>
#include <wx/mdi.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <array>
#include <functional>
#include <list>
#include <string>

#include "engine/cmds.h"
#include "engine/document_refs.h"
#include "engine/input.h"
#include "formats/native_format.h"
#include "mainwin/document_file.h"
#include "mainwin/edit_cmd.h"

class GLApp;
class GLAppArea;
namespace menus {
struct Item;
}

class CadForm : public wxMDIParentFrame {
public:
    // Window ids of the command pane.
    enum { kPaneId = 73, kInputLineId = 74, kHistoryId = 75 };
    static constexpr int kCursorCount = 7;

    CadForm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
            long style);
    ~CadForm() override;
    // The program's main window, or null (none yet, or it is being destroyed).
    static CadForm* MainFrame();

    // Layout.
    void OnSize(wxSizeEvent& event);
    void OnSashDragged(wxSashEvent& event);
    void LayoutFrame();

    // Relays of the custom command events.
    void OnCommandLine(wxCommandEvent& event);
    void OnPrintLine(wxCommandEvent& event);
    void OnSetMouseMode(wxCommandEvent& event);
    void OnSetPrompt(wxCommandEvent& event);
    void OnZoomFactor(wxCommandEvent& event);
    void OnZoomAll(wxCommandEvent& event);
    void OnViewWord(wxCommandEvent& event);
    void OnStatusText(wxCommandEvent& event);
    void OnRefreshViews(wxCommandEvent& event);
    void OnFocusInput(wxCommandEvent& event);
    void OnToggleOrtho(wxCommandEvent& event);

    // Frame commands.
    void OnCancel(wxCommandEvent& event);
    void OnSnapEndpoint(wxCommandEvent& event);
    void OnSnapMidpoint(wxCommandEvent& event);
    void OnSnapNearest(wxCommandEvent& event);

    // Viewports (viewports.cpp): opening, closing, the active canvas, the
    // predefined views and the working plane.
    void OnNewViewport(wxCommandEvent& event);
    void OnCloseViewport(wxCommandEvent& event);
    void OnViewTop(wxCommandEvent& event);
    void OnViewRight(wxCommandEvent& event);
    void OnViewFront(wxCommandEvent& event);
    void OnViewIsometric(wxCommandEvent& event);
    void OnPlaneCycle(wxCommandEvent& event);
    void OnPlaneYZ(wxCommandEvent& event);
    void OnPlaneXZ(wxCommandEvent& event);
    void OnPlaneXY(wxCommandEvent& event);
    // The canvas of the active viewport, or null when there is none.
    GLAppArea* ActiveCanvas();

    // Menus, toolbar, accelerators and the frame commands they reach
    // (menus.cpp, toolbar.cpp, frame_commands.cpp; the items are in menu_items.cpp).
    void OnQuit(wxCommandEvent& event);
    void OnProgramSettings(wxCommandEvent& event);
    void OnGroupNames(wxCommandEvent& event);
    void OnHelpOnline(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnTextureFiles(wxCommandEvent& event);
    void OnColor(wxCommandEvent& event);
    void OnNormalsPopup(wxCommandEvent& event);
    void OnSnapPopup(wxCommandEvent& event);
    void OnViewsPopup(wxCommandEvent& event);
    void OnViewportProperties(wxCommandEvent& event);
    // The word family: the translated keyword to the engine, then every viewport repaints.
    void RunMenuWord(const char* word);
    // What every id of the item table is bound to (and id 14, which exports
    // the text encoding like File > Export > KVR but has no item of its
    // own): the row that carries the id's action, run by RunItem.
    static constexpr int kExportTextId = 14;
    void OnItem(wxCommandEvent& event);
    // A menu item, tool, popup entry or key of the item table, run under the
    // engine's guard: memory running out in it says "Not enough memory to
    // finish STEP", STEP the item's name (ItemStepName).
    void RunItem(const menus::Item& item, wxCommandEvent& event);
    static wxString ItemStepName(const menus::Item& item);
    // "Not enough memory to finish STEP" (step already translated), and the
    // viewports drawn again.
    void SayNotFinished(const wxString& step);
    // The plane tool at its fixed position shows the current working plane.
    void ShowWorkPlaneTool();
    // The colour tool at its fixed position shows this colour.
    void ShowColorSwatch(const wxColour& colour);
    // A picture of the images folder as a bitmap; an invalid bitmap when missing.
    wxBitmap LoadPicture(const char* name) const;

    // Native model files (file_commands.cpp): New, Open, Save, Save As, Export
    // and Insert, with their dialogs behind the modal seam.
    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    // Save and Save As as steps of other commands: true when the file was written.
    bool SaveDocument();
    bool SaveDocumentAs();
    // Before a command writes the file the user named (its extension added):
    // true when no file is there, or when the user chose to replace it.
    bool MayWriteOver(const std::string& path);
    // A write the user asked for that failed, or was not confirmed, says which
    // file and what happened (the system's reasons when error is not 0; the
    // most records of a section for a model the binary encoding cannot hold),
    // in the history and in its box.
    void TellSaveFailed(const std::string& message, const std::string& path, int error, int restoreError = 0,
                        long long mostRecords = 0);
    void OnExportNative(wxCommandEvent& event);
    void SaveNativeText(wxCommandEvent& event);
    void OnInsertNative(wxCommandEvent& event);
    // DXF drawings (dxf_commands.cpp).
    void OnInsertDxf(wxCommandEvent& event);
    void OnExportDxf(wxCommandEvent& event);
    // OBJ models (obj_commands.cpp).
    void OnInsertObj(wxCommandEvent& event);
    void OnExportObj(wxCommandEvent& event);
    // The history lines of an OBJ export written to the file named.
    wxString ObjWrittenLines(const wxString& written) const;
    // Insert of 3DS and MD2 models (insert_3ds_md2.cpp).
    void OnInsert3ds(wxCommandEvent& event);
    void OnInsertMd2(wxCommandEvent& event);

    // The hand-over every importer ends with (import_handover.cpp).
    // Ends a running command first, as Open and New do (nothing of it is
    // renumbered or copied by the import, and the previews hold this import
    // alone), then shows the open dialog of the File > Insert items (translated
    // filter); empty on Cancel, and then nothing more happens. The Insert
    // then says a chosen file that cannot be opened for reading as
    // SayIfUnreadable says it, within ReadWithinMemory.
    wxString AskImportPath(const char* filter);
    // A chosen file that Open or Insert cannot open for reading: "Could not
    // open PATH: REASON" in the history, the system's reason in the
    // interface's language; the reader then shows its own box
    // (file_commands.cpp).
    void SayIfUnreadable(const wxString& path);
    // When the previews hold nothing to place (a failed or empty read), nothing
    // starts. Else the paths the import appended past the engine's list join it
    // once each (a path the list holds already is reused, and the preview
    // triangles are renumbered to it), "moveimport" starts (its undo snapshot
    // taken before they join) and every viewport reloads its textures, or only
    // refreshes when none joined. A move import that has no memory to start
    // throws, for ReadWithinMemory to end the Insert.
    void HandOverImport(const TexturePaths& textures);
    // The same for an import that brings no textures.
    void HandOverImport();
    // Runs read, the reading of path by Open or an Insert with all that follows
    // it. Running out of memory in it (an allocation that fails) ends it
    // with the document as it was before:
    // whatever the previews took goes, and so do the group names and texture
    // paths it added (a move import it started is cancelled); the history says
    // "Not enough memory to open PATH" and false is returned.
    bool ReadWithinMemory(const wxString& path, const std::function<void()>& read);
    // Runs step, File > New or Viewport > New Viewport (name, untranslated).
    // Running out of memory in it leaves the document and its viewports as
    // they were before it (each builds what may fail first and then changes
    // them by moves that cannot); the history says "Not enough memory to
    // finish NAME".
    void FinishWithinMemory(const char* name, const std::function<void()>& step);
    // Runs write, a save or export to path that returns whether it wrote the
    // file. Running out of memory in it fails it as a save that changed
    // nothing: "Could not save PATH: Cannot allocate memory", in the history
    // and in its box (the saves produce their content before the file takes
    // its place).
    bool WriteWithinMemory(const std::string& path, const std::function<bool()>& write);
    // A new preview group of a foreign-format importer: appended, then given the
    // first free id from 300 among the preview groups.
    CadGroup& AppendImportGroup();
    // A reader's status lines (3DS, OBJ), each sent to this window as a history line.
    std::function<void(const std::string&)> ImportStatusLines();
    // The engine's texture list as the readers and writers take it: UTF-8 paths.
    TexturePaths TexturePathsOfList() const;
    // The keyboard focus to the command input line, asked of the toolkit only
    // when it is elsewhere.
    void FocusInputLine();
    // A "Fatal error" box with the error icon for an already translated message.
    void ShowFatalBox(const wxString& message);

    // Unsaved changes and quitting (unsaved_changes.cpp). The document changed
    // when what a save would keep of it differs from when it was last saved,
    // opened or made new.
    uint64_t DocumentFingerprint() const;
    // The same of a document not (yet) on screen.
    static uint64_t FingerprintOf(const NativeDocument& document);
    void MarkDocumentUnchanged();
    bool DocumentChanged() const;
    // Before a changed document is replaced or left: asks whether to save it.
    // True when the caller may go on; Cancel is offered when canCancel.
    bool SaveChangesFirst(bool canCancel);
    void OnCloseWindow(wxCloseEvent& event);
    // "Kelvaro" while the document has no file, else "Kelvaro--" and its path.
    void ShowFileInTitle();

    // The cursor of a mouse mode; a mode outside the table gets the default cursor.
    const wxCursor& CursorFor(int mode) const;

    // The path of an image of the program path's "images" folder.
    wxString ImagePath(const wxString& name) const;

    wxString programPath;
    cmds* commands = nullptr;
    EditCmd* commandInput = nullptr;
    wxStaticText* promptLabel = nullptr;
    wxSashLayoutWindow* commandPane = nullptr;
    int32_t mouseMode = kMouseSelect;
    int32_t orthoMode = 0;
    int32_t gripDragActive = 0;
    std::array<wxCursor, kCursorCount> cursors;
    DocumentFile fileName;
    std::list<GLApp*> viewports;
    CadLineArray lines;
    CadTriangleArray triangles;
    GroupNameArray groupNames;
    GroupNameLinkArray groupNameLinks;
    Point3 originOffset{0, 0, 0};
    CadTextArray texts;
    CadGroupArray groups;
    CadGroupArray previewGroups;
    // The names an Insert gives its preview groups (preview id to a name entry).
    GroupNameLinkArray previewNameLinks;
    int32_t displayFlags = kShowAll;
    SelItemArray selection;
    CadLineArray previewLines;
    CadTriangleArray previewTriangles;
    CadTextArray previewTexts;
    wxCommandEvent* nullEvent = nullptr;
    Point3 currentColor{0.5, 0.5, 1.0};
    int32_t workPlane = kPlaneXY;
    int32_t ucsIconMode = kUcsOrigin;
    wxBoxSizer* inputRowSizer = nullptr;
    CmdInput pointInput;
    PickInput pickInput;
    double zoomFactor = 1.0;

private:
    // A new viewport built whole (BuildViewport), before it joins the list of
    // viewports: Join puts it at the end, which needs no memory. A viewport
    // that never joined is destroyed with this object, and the viewport
    // active before it came is active again.
    class PendingViewport {
    public:
        explicit PendingViewport(CadForm& form);
        ~PendingViewport();
        PendingViewport(const PendingViewport&) = delete;
        PendingViewport& operator=(const PendingViewport&) = delete;
        void Join(std::list<GLApp*>& viewports) noexcept;

    private:
        friend class CadForm;
        std::list<GLApp*> node_;
        wxMDIChildFrame* activeBefore_;
    };

    void BuildCommandPane();
    void HandEngineItsReferences();
    void LoadCursors();
    void OpenFirstViewport();
    // The frame, its canvas wired to the document, shown; titled with number,
    // the count of viewports once it joins.
    void BuildViewport(PendingViewport& viewport, int number);
    // A step that makes a viewport's GL context asks for its room first: the
    // driver ends the program when its own memory runs out. Throws
    // std::bad_alloc, for the step's guard, when the room is not there.
    static void NeedRoomForContext();
    // Destroys the frames at once and empties the list that held them.
    void DestroyViewports(std::list<GLApp*>& frames);
    void ClearInputLine();
    void WireCanvas(GLAppArea& canvas);
    void ShowPredefinedView(int view);
    void SetWorkPlane(int plane);

    wxMenuBar* BuildMenuBar();
    void BuildToolbar();
    void InstallAccelerators();
    void BindItems();
    void ShowPopup(int place);
    // Closes a menu of the menu bar, or a popup menu, that is open; false when
    // none is.
    bool CloseOpenMenu();
    void ReloadViewportTextures();
    // What the drawing takes from a save once the file holds it (it counts
    // as unchanged, and a Save As or an Export binds it to the file), made
    // before the file is written (the new title is shown then) and put in
    // place by Commit, which needs no memory; left uncommitted, the old
    // title comes back.
    class SavedDrawing {
    public:
        SavedDrawing() = default;
        ~SavedDrawing();
        SavedDrawing(const SavedDrawing&) = delete;
        SavedDrawing& operator=(const SavedDrawing&) = delete;
        void Prepare(CadForm& form, const NativeDocument& doc, const wxString& path, bool bind);
        void Commit() noexcept;

    private:
        CadForm* form_ = nullptr;
        uint64_t fingerprint_ = 0;
        DocumentFile name_;
        wxString oldTitle_;
        bool titleShown_ = false;
    };
    // Writes the binary or the text encoding to path; true when the file was
    // written. bindName: path becomes the document's file (the text export
    // always makes it so).
    bool WriteNative(const wxString& path, bool binary, bool bindName);
    // What a step says once it is done: running out of memory there leaves
    // it unsaid, and the step is never said not done.
    template <class Say>
    void SayOnceDone(Say&& say) {
        RanWithinMemory(std::forward<Say>(say));
    }
    // File > New after its question, run within FinishWithinMemory.
    void NewDocument();
    // The title of a document whose file is name.
    wxString TitleOf(const DocumentFile& name) const;
    // The last steps that may fail before another document takes the place
    // of the one on screen: the title names its file and the history takes
    // its lines. When they run out of memory the old title comes back.
    void ShowNextDocument(const DocumentFile& name, const wxString& lines);
    // Another document takes the place of the one on screen, by moves and
    // swaps that need no memory: next's arrays become the document's, name
    // becomes its file (name takes the old one), it has no selection and no
    // undo level, and fingerprint (FingerprintOf) is what it is unchanged
    // from. The texture list and the origin offset are the caller's.
    void TakeDocument(UndoSnapshot& next, DocumentFile& name, uint64_t fingerprint);
    // The reading of a chosen file by Open and the Inserts, each run within
    // ReadWithinMemory.
    void OpenFile(const wxString& path);
    void InsertNative(const wxString& path);
    void InsertObj(const wxString& path);
    void InsertDxf(const wxString& path);
    void Insert3ds(const wxString& path);
    void InsertMd2(const wxString& path);

    // The document as the engine and every viewport refer to it.
    const DocumentRefs documentRefs{&groups, &previewGroups, &lines, &triangles, &texts, &previewLines,
                                    &previewTriangles, &previewTexts, &selection, &displayFlags, &mouseMode};
    uint64_t unchangedFingerprint_ = 0;
    bool destroying_ = false;

    wxDECLARE_EVENT_TABLE();
};
