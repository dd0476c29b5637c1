// The command engine: the command history control that also holds the keyword
// table, the dispatcher state, the interaction state the viewports draw from,
// references into the main window's document, the texture list and the undo ring.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/hashmap.h>
#include <wx/textctrl.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/document_refs.h"
#include "engine/input.h"
#include "model/group.h"
#include "model/selection.h"
#include "model/text.h"
#include "model/within_memory.h"

class WriteCheckpoint;  // model/finite.h

WX_DECLARE_STRING_HASH_MAP(int, KeywordMap);

// The document's texture image paths; textureIndex i (1-based) names entry i-1.
using TextureList = wxArrayString;

// The entries of list with entries after them, in list's place. The
// toolkit's array (wx 3.2) counts the room it grows to before it allocates
// it, so a growth that runs out of memory leaves it claiming room it has
// not, and the next entry added is written past its end: a list in use is
// never grown, but takes the place of one made to size beside it, by a
// swap. On failure list is as it was.
inline void AppendEntries(TextureList& list, const std::vector<wxString>& entries) {
    TextureList grown;
    grown.Alloc(list.GetCount() + entries.size());
    for (const wxString& entry : list) grown.Add(entry);
    for (const wxString& entry : entries) grown.Add(entry);
    list.swap(grown);
}

// One slot of the undo ring: deep copies of the document's geometry, with the
// group names and the links from group ids to them, so that an undo never
// leaves a link behind for an id that only the undone command gave out, and
// the texture list, so that it takes back the paths an undone import added.
// A slot moves without allocating: the arrays hand their chunk tables over,
// and the texture list, which has no move of its own in this toolkit (its
// move would be a copy), is swapped. Taking a level back or putting one in
// its place so never runs out of memory.
struct UndoSnapshot {
    UndoSnapshot() = default;
    UndoSnapshot(const UndoSnapshot&) = default;
    UndoSnapshot& operator=(const UndoSnapshot&) = default;
    UndoSnapshot(UndoSnapshot&& other) noexcept
        : lines(std::move(other.lines)),
          triangles(std::move(other.triangles)),
          texts(std::move(other.texts)),
          groups(std::move(other.groups)),
          names(std::move(other.names)),
          links(std::move(other.links)) {
        textures.swap(other.textures);
    }
    UndoSnapshot& operator=(UndoSnapshot&& other) noexcept {
        if (this == &other) return *this;
        lines = std::move(other.lines);
        triangles = std::move(other.triangles);
        texts = std::move(other.texts);
        groups = std::move(other.groups);
        names = std::move(other.names);
        links = std::move(other.links);
        // What this slot held goes with other, which is left to be emptied.
        textures.swap(other.textures);
        return *this;
    }
    ~UndoSnapshot() = default;

    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    GroupNameArray names;
    GroupNameLinkArray links;
    TextureList textures;
};

class cmds : public wxTextCtrl, public DocumentView {
public:
    using Handler = void (cmds::*)();

    cmds(wxWindow* parent, wxWindowID id, const wxString& text, GroupNameArray* names,
         GroupNameLinkArray* links);
    ~cmds() override;

    void SetDocument(const DocumentRefs& doc);

    // The one guard every step the user asks for runs under (a word, a typed
    // answer, a menu item, tool, popup entry or key, a dialog). Runs step;
    // when memory runs out in it, ranOut puts back what the step changed and
    // says its line ("Not enough memory to finish STEP"). The outermost step
    // then says whether memory ran short while it finished (the reserve was
    // let go for it), unless a step inside it was said not done, and takes
    // the reserve back when memory allows. True when step ran to its end.
    // The guard itself needs no memory.
    template <class Step, class RanOut>
    bool RunStep(Step&& step, RanOut&& ranOut) {
        bool finished = false;
        bool outermost = false;
        {
            const stepdepth::Scope scope;
            outermost = scope.Outermost();
            if (outermost) stepdepth::TakeNotDone();
            finished = RanWithinMemory(std::forward<Step>(step));
            if (!finished) {
                stepdepth::NoteNotDone();
                // Its line may find no memory either; nothing more can be
                // done then.
                RanWithinMemory(std::forward<RanOut>(ranOut));
            }
        }
        if (outermost) AfterOutermostStep(finished);
        return finished;
    }
    // A step of the running command, or one that may start a command (a
    // typed answer): running out of memory ends the command as the
    // dispatcher ends it, its line naming the running command, else name()
    // (asked only then, once the command is taken back: taking it back
    // needs no memory, and its name may).
    template <class Step, class Name>
    void RunCommandStep(Step&& step, Name&& name) {
        RunStep(std::forward<Step>(step), [&] {
            if (m_commandActive) {
                EndOutOfMemory(m_lastCommand);
                return;
            }
            EndRanOut();
            SayNotFinished(name());
        });
    }
    // Says that memory ran short when the reserve was let go for a step that
    // finished with nothing in it said not done, and takes the reserve back
    // when memory allows.
    void AfterOutermostStep(bool finished);

    // Dispatcher and handler protocol.
    void RunWord(const wxString& word);
    // RunWord as a step of a larger command of the main window (the import
    // hand-over starting the move import): running out of memory ends the
    // command as RunWord ends it, without its line, and is thrown again to
    // the caller, which says what could not be finished.
    void RunWordForStep(const wxString& word);
    // A word typed into the input line: never one of the engine's notes.
    void RunTypedWord(const wxString& word);
    void EndCommand();
    void Print(const wxString& text);
    void SetPrompt(const wxString& text);
    void SetMouseMode(int mode);
    void SetCmdData(const CmdInput& input, const wxString& word);
    void SetSelData(const PickInput& pick, const wxString& word);

    // Services of selection, snapping, undo and display.
    void ClearSelection();
    void DeleteSelection();
    void SaveUndoSnapshot();
    // An edit of the texture list (File > Texture files) is an undo level of
    // its own, whatever waits: the snapshot of the document before it. While a
    // command runs whose level is open (a line being drawn, an import waiting
    // to be placed), that level stays as the edit's, and the command's level
    // becomes a copy of it with the same edit made (newId renumbers its
    // triangles, files is the new list less the waiting import's own paths),
    // so undo takes back the command, then the edit; an edit of the waiting
    // import's own pictures alone changes no level. Called before the
    // document takes the edit.
    void SnapshotBeforeTextureEdit(const std::vector<int32_t>& newId, const TextureList& files);
    // The import hand-over appended the entries of m_textureNames from `from`
    // on after starting the move-import command: they are the import's.
    void HoldImportTextures(size_t from);
    // Runs write, which changes or adds to the document's lines, triangles,
    // texts, groups and name links. When anything it wrote is not a finite
    // number, all of it is taken back, "Data reject" is printed and false is
    // returned: the command then stays at its step. References into the
    // document that write uses must be taken inside it.
    bool WriteDocument(const std::function<void()>& write);
    // Within write: the texts of an array that the write has finished, moved
    // and checked as it wrote them (CadGroup::Translate), are taken as
    // checked rather than read again. Outside a write it does nothing.
    void VouchWrittenTexts(const CadTextArray& texts, const TextsChecked& checked);
    // Forgets every snapshot (a new or opened document has nothing to undo).
    void ClearUndo();
    // Ends whatever runs, a transparent view command and the command under it
    // alike, as "**Cancel**" does (at idle it clears the selection). Running
    // out of memory in it ends the command all the same and is thrown again
    // to the caller, whose step it is part of.
    void CancelEverything();
    // A command whose word ran out of memory (an allocation failed) ends as
    // a cancelled one:
    // the document goes back to what it was when the command began (the undo
    // level its first word took is moved back in, which itself needs no
    // memory, before anything else), selection entries that name nothing any
    // more go, and the history says "Not enough memory to finish COMMAND".
    void EndOutOfMemory(const wxString& command);
    // "Not enough memory to finish STEP" (step already translated).
    void SayNotFinished(const wxString& step);
    // The same without the line.
    void EndRanOut();
    void SetSnapMode(int mode);
    void ToggleOrtho();
    void CmdToggleLines();
    void CmdToggleTriangles();

    // Snap words inside a command, and the view navigation that runs inside one
    // (selection.cpp, snaps_undo.cpp, view_nav.cpp). Each returns 1 when it
    // consumed m_dataWord.
    int HandleSnapWord();
    int HandleTransparentWord();
    void TransparentZoom();
    void TransparentPan();
    void TransparentRotateView();
    void ZoomAll();
    void SetZoomFactor(double factor);
    // The word, then "**Secondary Command not found**": the answer to a word a
    // step does not expect.
    void NoMatch();
    bool IsSelected(int kind, int index) const;
    // Every group with this name index (0: no name) that is not selected yet
    // joins the selection; the name-list selection ends here.
    void SelectGroupsNamed(int nameIndex);

    // Command handlers named by the keyword table; each family file defines its own.
    void CmdLine();
    void CmdTriangle();
    void CmdRotateView();
    void CmdPan();
    void CmdZoom();
    void CmdGripMove();
    void CmdGripScale();
    void CmdGripMirror();
    void CmdGripStretch();
    void CmdGripRotate();
    void CmdErase();
    void CmdProperties();
    void CmdRotate3d();
    void CmdExtrude();
    void CmdArray();
    void CmdMeanNormals();
    void CmdSlice();
    void CmdBox();
    void CmdDistance();
    void CmdSwitch();
    void CmdTriNormals();
    void CmdSnap();
    void CmdSnapLine();
    void CmdRevolve();
    void CmdPolygon();
    void CmdGripPointColor();
    void CmdGripPointTexture();
    void CmdGripPointNormal();
    void CmdFlip();
    void CmdTexProject();
    void CmdTexSpherify();
    void CmdUndo();
    void CmdUcsIcon();
    void CmdFillet();
    void CmdText();
    void CmdMoveImport();
    void CmdTexXyzToUv();
    void CmdExplode();
    void CmdExplodeNoSnapLines();
    void CmdGroup();
    void CmdSelectGroupById();
    void CmdSelectGroupByName();
    void CmdSphere();
    void CmdDimLength();
    void CmdOffset();
    void CmdExtend();
    void CmdRectangle();
    void CmdArea();
    void CmdOriginOffset();
    void CmdWrapTexture();

    // The modelling command frame (commands/frame.cpp), shared by every
    // modelling command. An option letter is matched in its lower- and
    // upper-case form through the counted lookup.
    struct OptionLetter {
        const char* lower;
        const char* upper;
        int count;
    };
    // What a step accepts besides its inputs: which words cancel it, whether it
    // offers the transparent and the snap words, and its option letters.
    struct StepRules {
        bool enterCancels = false;
        bool rightCancels = false;
        bool snapWords = true;
        bool transparent = true;
        const OptionLetter* options = nullptr;
        size_t optionCount = 0;
    };
    // kAnswerDone: the frame dealt with the word (cancelled, or a transparent or
    // snap word); the step returns at once.
    enum AnswerKind {
        kAnswerDone, kAnswerOption, kAnswerPoint, kAnswerNumber, kAnswerPick,
        kAnswerEnter, kAnswerRightButton, kAnswerOther
    };
    struct Answer {
        AnswerKind kind = kAnswerDone;
        int option = -1;
    };
    Answer ReadAnswer(const StepRules& rules);
    bool IsOption(const OptionLetter& option) const;
    void BeginCommand(const wxString& prompt, int mouseMode);
    void ShowPrompt(const wxString& prompt);
    void CancelCommand();
    static wxString FormatTr(const char* format, double value);
    static wxString FormatTr(const char* format, std::initializer_list<double> values);
    // A prompt with remembered values: each in the short form, so a huge or
    // tiny one never fills the command row.
    static wxString PromptTr(const char* format, double value);
    static wxString PromptTr(const char* format, std::initializer_list<double> values);
    Point3 InputPoint(const Point3* last) const;
    Point3 CurrentColour() const;
    // The working plane, by the index of its normal axis.
    int CurrentPlane() const;
    void StartBand(const Point3& anchor, int kind);
    // Step 1 of a command whose band starts at its first point: the band starts
    // at the input point, nextPrompt shows and step 2 follows; a typed distance
    // is refused ("Data reject") and false returned.
    bool StartBandAtInput(AnswerKind kind, int bandKind, const wxString& nextPrompt);
    CadGroup& BeginNewGroup();
    void FinishNewGroup(CadGroup& group);
    // A step that takes only a point: Enter and the right button cancel, a typed
    // distance is refused ("Data reject"), a pick is left to the viewports and
    // any other word answered. True when a point arrived.
    bool ReadPointOnly();
    // The Undo letter of the commands that pick their points along rubber bands.
    static const OptionLetter kUndoLetter;
    // The rules of a step that picks points: Enter and the right button cancel,
    // and the Undo letter is offered when undo is true.
    static StepRules PointRules(bool undo);
    // Undo in a command that picks its points along rubber bands: the word is
    // echoed and the command steps back once. Back at the first point (from
    // step 2) the band goes and firstPrompt shows; back at the second, the
    // second band goes, the band runs again from the first point and
    // secondPrompt shows.
    void StepBackPoint(const wxString& firstPrompt, const wxString& secondPrompt = wxString());
    // The base-point step of a command with a Base point option: a typed
    // distance is refused ("Data reject") and false returned; a point becomes
    // the base point (absolute, or added to it) and true is returned.
    bool TakeBasePoint(AnswerKind kind);
    // The stored main prompt shown again, back to step 1.
    void BackToMainPrompt();
    // A length measured between two points that a command keeps for later (a
    // text height, an offset distance, a reference length) must be a number:
    // between points at opposite ends of the range of doubles it is not, and
    // "Data reject" answers (false).
    bool AcceptLength(double length);

    // Actions the dispatcher runs for the codes that end at once.
    void RunCancelKeyword();
    void RunRightButtonKeyword();
    void RunToggleTrianglesKeyword();
    void RunToggleLinesKeyword();
    void RunOrthoKeyword();
    void RunClearKeyword();

    // The handler and snapshot flag of a command code; null handler for a code
    // that no keyword gives. Codes run 0..kMaxCommandCode.
    static constexpr int kMaxCommandCode = 62;
    static Handler HandlerOf(int code);
    // Replaces the action of a code by a free function (tests put probes here);
    // an empty function restores the table's handler.
    using CodeAction = std::function<void(cmds&)>;
    static void SetCodeAction(int code, CodeAction action);
    static bool TakesSnapshot(int code);
    // The keyword table's rows without translation: (keyword, code) in insertion order.
    static size_t KeywordRowCount();
    static const char* KeywordRowWord(size_t i);
    static int KeywordRowCode(size_t i);

    // Translation helpers: the catalogue's plain and counted lookups.
    static wxString Tr(const char* text);
    static wxString TrCount(const char* letter, int count);

    // 1. Engine state.
    KeywordMap m_keywords;
    wxString m_lastCommand;
    wxString m_dataWord = "BlankCommand";
    int m_commandActive = 0;
    int m_step = 0;
    wxString m_prompt;
    CmdInput m_cmdInput;
    // The same input before the origin offset was taken off an absolute
    // point: what the user typed, which is what a typed direction means.
    CmdInput m_typedInput;
    PickInput m_pickInput;
    int m_transparentMode = kTransparentNone;
    int m_transparentStep = 0;
    int m_savedPreviewMode = 0;
    int m_savedMouseMode = 0;

    // 2. Interaction state shared with the viewports.
    RubberBand m_rubberBand;
    Point3 m_bandColor1;
    Point3 m_bandColor2;
    FlaggedPoint m_cursorPoint;
    FlaggedPoint m_basePoint;
    FlaggedPoint m_snapPoint;
    int m_snapMode = kSnapOff;
    int m_lastSnapMode = kSnapEnd;
    int m_previewMode = kPreviewNone;
    int m_texPreview = 0;
    double m_previewScale[2] = {1.0, 1.0};
    int m_previewAxes = 7;

    // 3. References into the main window (non-owning); the rest come from
    //    DocumentView.
    CadGroupArray* DSGr = nullptr;
    GroupNameArray* AGrn = nullptr;
    GroupNameLinkArray* AGrx = nullptr;
    // Names of the preview groups: preview group id to an entry of AGrn. They
    // leave with the previews; each placed copy gets a link of its own.
    GroupNameLinkArray* m_previewNameLinks = nullptr;
    Point3* m_drawColour = nullptr;
    int32_t* m_ucsIconMode = nullptr;
    int32_t* m_workPlane = nullptr;
    int32_t* m_gripDragActive = nullptr;
    int32_t* m_ortho = nullptr;
    double* m_zoomFactor = nullptr;
    Point3* m_originOffset = nullptr;

    // 4. Data the engine owns.
    // The check of the write that runs (WriteDocument), else null.
    WriteCheckpoint* m_openWrite = nullptr;
    TextureList m_textureNames;
    // The paths the import waiting in the previews appended at the end of
    // m_textureNames; they leave with the previews when it placed nothing.
    TextureList m_importTextures;
    static constexpr int kUndoSlots = 10;
    std::array<UndoSnapshot, kUndoSlots> m_undoRing;
    int m_undoIndex = 0;
    int m_undoCount = 0;
    // The running command's snapshot, until the command ends: it is dropped
    // then when the document is what it was when the command began, so undo
    // always takes back a change. When it took the place of the oldest level
    // of a full ring, that level waits here to come back with the drop.
    bool m_snapshotOpen = false;
    bool m_displacedHeld = false;
    UndoSnapshot m_displacedSlot;
    // The selection when the open level was taken (its entries name the
    // level's records): a command taken back gets it back with them.
    SelItemArray m_levelSelection;
    // The property dialogs in creation order: line, group, triangle, text. The
    // properties command makes them (commands/properties.cpp); the engine only
    // holds them.
    enum { kLineDialog, kGroupDialog, kTriangleDialog, kTextDialog, kDialogCount };
    std::array<wxDialog*, kDialogCount> m_propertyDialogs{};

    // 5. Remembered settings of the modelling commands.
    int m_sphereDetail = 4;
    double m_polygonSides = 8.0;
    double m_revolveAngle = 360.0;
    double m_revolveSegments = 8.0;
    double m_arrayAngle = 360.0;
    double m_arrayItems = 8.0;
    int m_arrayPolar = 1;
    int m_arrayRectItems = 4;
    double m_boxLength = 1.0;
    double m_boxWidth = 1.0;
    double m_boxHeight = 1.0;
    double m_extrudeHeight = 1.0;
    double m_offsetDistance = 1.0;
    double m_textHeight = 1.0;
    double m_texScaleU = 1.0;
    double m_texScaleV = 1.0;
    double m_texSpherifyScale = 1.0;
    double m_wrapScale = 1.0;
    double m_wrapRotation = 0.0;
    int m_texyzAxis = 0;
    int m_texyzTarget = 0;

    // Whether the idle prompt and cursor were shown since the last command
    // ended.
    bool m_idleShown = true;

    // 6. Working storage of the running command; each command defines its use.
    // Move import: the placements made in this run.
    int m_placementCount = 0;
    // Grip move: the point its working copies were made relative to.
    Point3 m_workingCopiesFrom;
    double m_workValues[7] = {0, 0, 0, 0, 0, 0, 0};
    int m_copyMode = 0;
    int m_pickCount = 0;
    CadLine* m_firstPick = nullptr;
    // Revolve: the axis of this run (0 X, 1 Y, 2 Z). Slice: its three points,
    // the corners of a scratch triangle that the cut also uses as its spare.
    int m_revolveAxis = 2;
    CadTriangle m_sliceTriangle;
    // The triangle strip's template: vertex0/vertex1 and color0/color1 are the
    // edge the next triangle starts from.
    CadTriangle m_stripTriangle;
    // Grip rotate and grip scale: the first reference point and the reference
    // turn (cosine, sine); rotate 3d: the axis it turns about (0 X, 1 Y, 2 Z).
    Point3 m_refPoint;
    double m_refRotation[2] = {1, 0};
    int m_rotateAxis = 2;

private:
    void CreatePropertyDialogs();
    void BuildKeywordTable();
    bool PropertyDialogIsModal() const;
    bool LookUpWord(const wxString& word);
    // RunWord's work: the word to the running command, or the command it starts.
    void DispatchWord(const wxString& word);
    void RunCode(int code);
    int32_t* StateOf(int kind, int index);
    void ShowSelectionStates();
    // Every record of the arrays in the normal state (none selected).
    static void ShowUnselected(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                               CadGroupArray& groups);
    void EmptyPreviews();
    // EndCommand's two parts: the state of an ended command, the previews
    // gone and the selection shown, which needs no memory; then the idle
    // prompt and cursor, which may. The outermost step shows them again when
    // memory ran short before they were shown.
    void EndCommandState();
    void ShowIdle();
    void CopyDisplayFlagsToGroups();

    // Selection, snap, undo and view navigation helpers.
    void AddToSelection(int kind, int index);
    void AcceptGroupId(double typed);
    int AskGroupNameRow();
    void EndTransparent();
    void RunTransparent(int family);
    void RunTransparentMode();
    void RunViewCommand(int family);
    bool ZoomWord();

    // Drawing command steps (commands/draw_*.cpp).
    bool AddChainLine();
    void StepBackChain();
    bool AddRectangle(const Point3& first);
    bool AddStripTriangle();
    bool ReadRadius(Point3& radiusVector, double& radius);
    // Polygon and sphere share their steps: a centre, a radius, then a count
    // (sides, detail level) that Enter or the right button keeps.
    struct CentredSolid {
        bool (cmds::*takeRadius)();  // keeps the radius and asks for the count; false when refused
        bool (cmds::*takeCount)();   // false (after a message) for a count out of range
        void (cmds::*build)();
    };
    void RunCentredSolid(const CentredSolid& solid);
    bool TakePolygonRadius();
    bool TakePolygonSides();
    bool TakeSphereRadius();
    bool TakeSphereDetail();
    void BuildPolygon();
    void BuildBox();
    void BuildSphere();
    double DistanceFromAnchor() const;

    // Move import (commands/move_import.cpp): one placement of the previews at
    // d; and, when the engine returns to idle, the paths held by
    // HoldImportTextures taken back if nothing was placed.
    void PlaceImport(const Point3& d);
    void TakeBackImportTextures();
    // How many of the list's last entries are the waiting import's own paths,
    // in their order (0 when it does not end with all of them).
    size_t ImportTexturesAtEnd(const TextureList& list) const;

    // Undo levels (services.cpp): a snapshot of the document into the next
    // slot; and, once the command that took one has ended, the slot given
    // back when the document is the same as the snapshot.
    void TakeSnapshot();
    void SettleSnapshot();
    void TakeBackOpenLevel();
    void DropSelectionOfNothing();
    void DropSnapshotIfSame();
    bool DocumentSameAs(const UndoSnapshot& slot) const;
};
