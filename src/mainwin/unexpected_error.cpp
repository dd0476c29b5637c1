// What the program does with an exception that reached the event loop: the
// box that says so and offers to save the drawing under a new name.
#include "mainwin/unexpected_error.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <exception>
#include <new>

#include "engine/checked_format.h"
#include "mainwin/cad_form.h"
#include "modal/modal_seam.h"

namespace {

wxString Tr(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

// The words for the exception being handled.
wxString CurrentErrorText() {
    if (!std::current_exception()) return Tr("an error of an unknown kind");
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return Tr("not enough memory");
    } catch (const std::exception& e) {
        return wxString::FromUTF8(e.what());
    } catch (...) {
    }
    return Tr("an error of an unknown kind");
}

}  // namespace

bool AnswerUnexpectedError(bool ending) {
    try {
        const wxString what = CurrentErrorText();
        CadForm* frame = CadForm::MainFrame();
        if (frame == nullptr) return !ending;
        // The command the error broke off leaves the engine waiting no more.
        if (frame->commands != nullptr && frame->commands->m_commandActive) frame->commands->CancelEverything();
        const char* format = ending ? "The program met an error it did not expect (%s) and has to end. Do you want "
                                      "to save the drawing under a new name first?"
                                    : "The program met an error it did not expect (%s) and stopped what it was "
                                      "doing. Do you want to save the drawing under a new name before going on?";
        const int answer = Modal().MessageBox(FormatWithTexts(format, {what}), Tr("Fatal error"),
                                              wxYES_NO | wxYES_DEFAULT | wxICON_ERROR, frame);
        if (answer == wxYES) frame->SaveDocumentAs();
        if (!ending) frame->OnRefreshViews(*frame->nullEvent);
    } catch (...) {
        // Nothing more can be done for the drawing here.
    }
    return !ending;
}
