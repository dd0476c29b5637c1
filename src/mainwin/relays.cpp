// The main window's relays of the custom command events, the typed-input handler,
// and the small frame commands of ortho, cancel and the snap modes.
#include "mainwin/cad_form.h"

#include "engine/point_entry.h"
#include "view/gl_app.h"
#include "view/gl_app_area.h"

// A typed piece is a step of the running command, or starts one: running out
// of memory anywhere in its relay (the copy, the echo, the cleared line, the
// hand-over) ends the command as the dispatcher ends it.
void CadForm::OnCommandLine(wxCommandEvent& event) {
    commands->RunCommandStep(
        [&] {
            const wxString typed = event.GetString();
            const pointentry::Piece piece = pointentry::ParsePiece(typed.utf8_string(), workPlane);
            // The line is cleared before the piece is handed over: nothing of
            // the relay is left to run out once the command has acted.
            if (!piece.isData) {
                ClearInputLine();
                commands->RunTypedWord(typed);
            } else {
                commands->Print(typed);
                ClearInputLine();
                commands->SetCmdData(piece.input, "setCmdData");
            }
        },
        [&] {
            ClearInputLine();
            return event.GetString();
        });
    OnRefreshViews(*nullEvent);
}

// Without a text event: an empty line holds no piece to send, and running
// out of memory in the event's dispatch would reach the unexpected-error box
// instead of the command that cleared the line.
void CadForm::ClearInputLine() {
    if (commandInput) commandInput->ChangeValue(wxEmptyString);
}

void CadForm::OnPrintLine(wxCommandEvent& event) { commands->Print(event.GetString()); }

// Stores the mode; every viewport takes the cursor of that slot.
void CadForm::OnSetMouseMode(wxCommandEvent& event) {
    mouseMode = event.GetInt();
    for (GLApp* frame : viewports) frame->m_canvas->SetCursor(CursorFor(mouseMode));
}

const wxCursor& CadForm::CursorFor(int mode) const {
    static const wxCursor kDefault;
    if (mode < 0 || mode >= kCursorCount) return kDefault;
    return cursors[static_cast<size_t>(mode)];
}

void CadForm::OnSetPrompt(wxCommandEvent& event) {
    promptLabel->SetLabel(event.GetString());
    inputRowSizer->Layout();
}

void CadForm::OnViewWord(wxCommandEvent& event) {
    commands->RunCommandStep(
        [&] {
            const wxString word = event.GetString();
            if (word == "setCmdData") commands->SetCmdData(pointInput, word);
            else if (word == "setSelData") commands->SetSelData(pickInput, word);
            else commands->RunWord(word);
        },
        [&] { return event.GetString(); });
    OnRefreshViews(*nullEvent);
}

void CadForm::OnStatusText(wxCommandEvent& event) {
    if (GetStatusBar()) SetStatusText(event.GetString(), 0);
}

void CadForm::OnFocusInput(wxCommandEvent&) { FocusInputLine(); }

// The toolkit's focus change formats a trace of the window as it goes, and
// ends the program when that runs out of memory: it is asked for only when
// the focus is elsewhere.
void CadForm::FocusInputLine() {
    if (wxWindow::FindFocus() != commandInput) commandInput->SetFocus();
}

void CadForm::OnToggleOrtho(wxCommandEvent&) {
    orthoMode = orthoMode == 0 ? 1 : 0;
    commands->Print(wxGetTranslation("'ortho"));
    OnRefreshViews(*nullEvent);
}

void CadForm::OnCancel(wxCommandEvent&) {
    if (CloseOpenMenu()) return;
    commands->RunWord(wxGetTranslation("**Cancel**"));
    ClearInputLine();
    OnRefreshViews(*nullEvent);
}

void CadForm::OnSnapEndpoint(wxCommandEvent&) { commands->SetSnapMode(kSnapEnd); }
void CadForm::OnSnapMidpoint(wxCommandEvent&) { commands->SetSnapMode(kSnapMid); }
void CadForm::OnSnapNearest(wxCommandEvent&) { commands->SetSnapMode(kSnapNearest); }
