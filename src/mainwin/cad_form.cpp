// Construction of the main window and its layout handlers.
#include "mainwin/cad_form.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>

#include "dialogs/dialog_common.h"
#include "engine/events.h"

wxBEGIN_EVENT_TABLE(CadForm, wxMDIParentFrame)
    EVT_SIZE(CadForm::OnSize)
    EVT_CLOSE(CadForm::OnCloseWindow)
    EVT_SASH_DRAGGED(CadForm::kPaneId, CadForm::OnSashDragged)
    EVT_COMMAND(wxID_ANY, EVT_CAD_COMMAND_LINE, CadForm::OnCommandLine)
    EVT_COMMAND(wxID_ANY, EVT_CAD_PRINT_LINE, CadForm::OnPrintLine)
    EVT_COMMAND(wxID_ANY, EVT_CAD_SET_MOUSE_MODE, CadForm::OnSetMouseMode)
    EVT_COMMAND(wxID_ANY, EVT_CAD_SET_PROMPT, CadForm::OnSetPrompt)
    EVT_COMMAND(wxID_ANY, EVT_CAD_ZOOM_FACTOR, CadForm::OnZoomFactor)
    EVT_COMMAND(wxID_ANY, EVT_CAD_ZOOM_ALL, CadForm::OnZoomAll)
    EVT_COMMAND(wxID_ANY, EVT_CAD_VIEW_WORD, CadForm::OnViewWord)
    EVT_COMMAND(wxID_ANY, EVT_CAD_STATUS_TEXT, CadForm::OnStatusText)
    EVT_COMMAND(wxID_ANY, EVT_CAD_REFRESH_VIEWS, CadForm::OnRefreshViews)
    EVT_COMMAND(wxID_ANY, EVT_CAD_FOCUS_INPUT, CadForm::OnFocusInput)
    EVT_COMMAND(wxID_ANY, EVT_CAD_TOGGLE_ORTHO, CadForm::OnToggleOrtho)
    // Menu, tool, accelerator and popup ids are bound from the item table
    // (BindItems), and so is id 14 (kExportTextId).
wxEND_EVENT_TABLE()

CadForm::CadForm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style)
    : wxMDIParentFrame(parent, id, title, pos, size, style | wxMINIMIZE_BOX, "frame") {
    // The group-name list gets one new entry before the command pane hands its address to the
    // engine.
    groupNames.AddNew();
    programPath = dialogs::ProgramPathSetting();
    // The placeholder event must exist before OpenFirstViewport, which passes it to a handler; the
    // destructor deletes it.
    nullEvent = new wxCommandEvent(wxEVT_NULL, 0);
    wxMenuBar* menuBar = BuildMenuBar();
    BuildCommandPane();
    LoadCursors();
    // Needs commandInput, so it must come after BuildCommandPane.
    commandInput->SetFocus();
    SetMenuBar(menuBar);
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, "status_line");
    InstallAccelerators();
    BuildToolbar();
    BindItems();
    OpenFirstViewport();
    LayoutFrame();
    // Runs last, so the starting document, with its first viewport, is what later changes are
    // compared against.
    MarkDocumentUnchanged();
}

// The windows that point into the document (viewports, the command pane) go
// before the document itself.
CadForm::~CadForm() {
    // From here on MainFrame skips this frame, so code running while the children go cannot reach
    // a half-destroyed window.
    destroying_ = true;
    DestroyChildren();
    delete nullEvent;
}

CadForm* CadForm::MainFrame() {
    // Returns the first top-level window that is a CadForm not being destroyed.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<CadForm*>(window); frame != nullptr && !frame->destroying_) return frame;
    return nullptr;
}

void CadForm::BuildCommandPane() {
    // The id kPaneId is the one the event table routes sash drags from to OnSashDragged.
    commandPane = new wxSashLayoutWindow(this, kPaneId, wxDefaultPosition, wxSize(200, 30),
                                         wxSW_3D | wxCLIP_CHILDREN | wxNO_BORDER, "layoutWindow");
    // The height of 100 is the pane's starting height; OnSashDragged replaces it.
    commandPane->SetDefaultSize(wxSize(1000, 100));
    commandPane->SetOrientation(wxLAYOUT_HORIZONTAL);
    commandPane->SetAlignment(wxLAYOUT_BOTTOM);
    commandPane->SetSashVisible(wxSASH_TOP, true);

    auto* panel = new wxPanel(commandPane, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    panel->SetBackgroundColour(wxColour(170, 170, 255));
    panel->ClearBackground();
    auto* column = new wxBoxSizer(wxVERTICAL);
    inputRowSizer = new wxBoxSizer(wxHORIZONTAL);
    commands = new cmds(panel, kHistoryId, wxEmptyString, &groupNames, &groupNameLinks);
    commandInput = new EditCmd(panel, kInputLineId, wxEmptyString);
    // The input line passes what is typed to the engine built just before it.
    commandInput->engine = commands;
    // The engine keeps pointers into this frame's members, so it must not outlive them; the
    // destructor destroys the children first.
    HandEngineItsReferences();
    commands->SetBackgroundColour(wxColour(200, 200, 255));
    commands->ClearBackground();
    column->Add(commands, 1, wxEXPAND);
    promptLabel = new wxStaticText(panel, wxID_ANY, wxGetTranslation("Command:"), wxDefaultPosition,
                                   wxDefaultSize, 0, "staticText");
    inputRowSizer->Add(promptLabel, 0, wxALIGN_CENTER_VERTICAL);
    inputRowSizer->Add(commandInput, 1, wxEXPAND);
    column->Add(inputRowSizer, 0, wxEXPAND);
    panel->SetSizer(column);
}

void CadForm::HandEngineItsReferences() {
    commands->SetDocument(documentRefs);
    commands->m_drawColour = &currentColor;
    commands->m_ucsIconMode = &ucsIconMode;
    commands->m_workPlane = &workPlane;
    commands->m_gripDragActive = &gripDragActive;
    commands->m_ortho = &orthoMode;
    commands->m_zoomFactor = &zoomFactor;
    commands->m_originOffset = &originOffset;
    commands->m_previewNameLinks = &previewNameLinks;
}

wxString CadForm::ImagePath(const wxString& name) const { return programPath + "/images/" + name + ".png"; }

// A cursor picture that is missing or unreadable leaves its slot with the
// toolkit's default cursor, silently.
void CadForm::LoadCursors() {
    static const struct {
        const char* image;
        int slot;
    } kCursorImages[] = {{"crossi", kMousePoint}, {"crosseli", kMouseSelect}, {"zoomi", kMouseZoom},
                         {"pani", kMousePan},     {"rotatei", kMouseRotate}};
    // Silences the toolkit's log for the whole loop, so a bad picture raises no error box.
    wxLogNull quiet;
    for (const auto& entry : kCursorImages) {
        const wxString path = ImagePath(entry.image);
        wxImage image;
        // The existence check comes first, so a missing file is skipped without a load attempt.
        if (!wxFileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_PNG)) continue;
        // Pixels of grey 230,230,230 become transparent, and the cursor's hot spot is set at pixel
        // (16,16).
        image.SetMaskColour(230, 230, 230);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 16);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 16);
        // Each slot must be below kCursorCount (7) to index the array.
        cursors[static_cast<size_t>(entry.slot)] = wxCursor(image);
    }
}

// The first viewport opens through the same handler as a New Viewport command, given the
// placeholder event.
void CadForm::OpenFirstViewport() { OnNewViewport(*nullEvent); }

void CadForm::LayoutFrame() {
    wxLayoutAlgorithm layout;
    layout.LayoutMDIFrame(this);
}

void CadForm::OnSize(wxSizeEvent&) { LayoutFrame(); }

void CadForm::OnSashDragged(wxSashEvent& event) {
    // A drag ending out of range changes nothing, not even the layout.
    if (event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE) return;
    if (event.GetId() == kPaneId) {
        const int dragged = event.GetDragRect().height;
        const int lineHeight = commandInput->GetSize().y;
        commandPane->SetDefaultSize(wxSize(1000, dragged > lineHeight ? dragged : lineHeight));
    }
    LayoutFrame();
    // The client window is checked first because the frame may not have one.
    if (GetClientWindow()) GetClientWindow()->Refresh(true);
}
