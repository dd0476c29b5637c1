// The guard around every event handler, and the answer to errors that reach
// the event loop.
#include "mainwin/guarded_app.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <exception>
#include <new>

#include "mainwin/cad_form.h"
#include "mainwin/unexpected_error.h"
#include "modal/dialog_placement.h"
#include "model/memory_reserve.h"
#include "model/within_memory.h"

namespace {

// The dialog a handler's window belongs to, or null.
wxDialog* DialogOf(wxEvtHandler* handler) {
    auto* window = dynamic_cast<wxWindow*>(handler);
    if (window == nullptr) return nullptr;
    return dynamic_cast<wxDialog*>(wxGetTopLevelParent(window));
}

// The modal dialog shown last, whose loop an exception left.
wxDialog* InnermostModalDialog() {
    wxDialog* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal()) found = dialog;
    return found;
}

// Only a failed allocation is a shortage; any other error (a container asked
// to grow past its limit among them) is a fault the box tells.
bool RanOutOfMemory() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace

void GuardedApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const {
    const auto call = [&] { wxApp::CallEventHandler(handler, functor, event); };
    wxDialog* dialog = DialogOf(handler);
    if (dialog != nullptr && placement::RanOutOfMemory(*dialog)) return;
    if (stepdepth::Current() != 0) {
        call();
        return;
    }
    if (dialog != nullptr) {
        if (!RanWithinMemory(call)) placement::EndRanOutOfMemory(*dialog);
        return;
    }
    CadForm* frame = CadForm::MainFrame();
    if (frame == nullptr || frame->commands == nullptr) {
        call();
        return;
    }
    // What the user does (a click, a key, a choice) may be a step of the
    // running command, which then ends as the dispatcher ends it; a window's
    // own event (a repaint, a new size) leaves the command alone.
    if (event.GetEventCategory() == wxEVT_CATEGORY_USER_INPUT) {
        frame->commands->RunCommandStep(call, [] { return cmds::Tr("the last action"); });
        return;
    }
    frame->commands->RunStep(call, [frame] { frame->SayNotFinished(cmds::Tr("the last action")); });
}

bool GuardedApp::OnExceptionInMainLoop() {
    if (!std::current_exception() || !RanOutOfMemory()) return AnswerUnexpectedError(false);
    // A window's own event that the toolkit sent in the middle of a step
    // (a size or focus change while a window is made) cannot pass the
    // failure on through the toolkit to the step: the step goes on, and
    // says when it ends that memory ran short.
    if (stepdepth::Current() != 0) {
        memoryreserve::NoteRanShort();
        return true;
    }
    if (wxDialog* dialog = InnermostModalDialog()) {
        placement::EndRanOutOfMemory(*dialog);
        return true;
    }
    CadForm* frame = CadForm::MainFrame();
    if (frame != nullptr && frame->commands != nullptr)
        frame->commands->RunCommandStep([] { throw std::bad_alloc(); }, [] { return cmds::Tr("the last action"); });
    return true;
}

void GuardedApp::OnUnhandledException() { AnswerUnexpectedError(true); }
