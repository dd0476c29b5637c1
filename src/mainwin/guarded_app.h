// The application class the program's own derives from: every event handler
// runs under the guard every step of the user's runs under, so that running
// out of memory anywhere ends in a line of the history rather than in the
// toolkit's frames or the unexpected-error box.
#pragma once

#include <wx/app.h>

class GuardedApp : public wxApp {
public:
    // A handler that no step of the program's runs around (a click in a
    // viewport, a window's own event, a dialog's button) runs as a step of
    // its own: memory running out in a dialog's handler ends the dialog as
    // cancelled and the step that showed it says so; elsewhere the running
    // command ends as the dispatcher ends it and the history says so. A
    // handler of a dialog that ran out runs no more.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;
    // An exception that reached the event loop: memory that ran out is
    // answered as above; any other error in the box that offers to save the
    // drawing under a new name, and the program goes on.
    bool OnExceptionInMainLoop() override;
    // The same when the error ended the loop: the program ends after the box.
    void OnUnhandledException() override;
};
