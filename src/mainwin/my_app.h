// The application object: reads the configuration, sets up translation, creates
// and shows the main window with a splash screen.
#pragma once

#include <wx/app.h>
#include <wx/intl.h>

class MyApp : public wxApp {
public:
    ~MyApp() override;
    bool OnInit() override;

    // Language 1 switches the locale to Spanish (Mexican); in every case the program
    // path becomes a catalogue prefix and the catalogue "lan_es" is added.
    static void SetUpTranslation(wxLocale& locale, long language, const wxString& programPath);

    wxLocale locale;
};
