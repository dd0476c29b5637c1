// The application object: reads the configuration, sets up translation, creates
// and shows the main window with a splash screen.
#pragma once

#include <wx/intl.h>

#include "mainwin/guarded_app.h"

class MyApp : public GuardedApp {
public:
    ~MyApp() override;
    // Takes the memory reserve first, so that running out of memory in any
    // step has room to end it.
    bool OnInit() override;

    // Language 1 switches the locale to Spanish (Mexican); in every case the program
    // path becomes a catalogue prefix and the catalogue "lan_es" is added.
    static void SetUpTranslation(wxLocale& locale, long language, const wxString& programPath);

    wxLocale locale;
};
