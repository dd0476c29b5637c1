// The application object: reads the configuration, sets up translation, creates
// and shows the main window with a splash screen.
#pragma once

#include <wx/app.h>
#include <wx/intl.h>

class MyApp : public wxApp {
public:
    ~MyApp() override;
    bool OnInit() override;
    // An exception that reached the event loop is said in a box that offers to
    // save the drawing under a new name; then the program goes on, or, when
    // it left the loop, ends.
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;

    // Language 1 switches the locale to Spanish (Mexican); in every case the program
    // path becomes a catalogue prefix and the catalogue "lan_es" is added.
    static void SetUpTranslation(wxLocale& locale, long language, const wxString& programPath);

    wxLocale locale;
};
