// Program start-up: image handlers, names, configuration, translation, the main
// window with its icon, and the splash screen when its picture loads.
#include "mainwin/my_app.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/splash.h>

#include "dialogs/dialog_common.h"
#include "mainwin/app_host.h"
#include "mainwin/app_icon.xpm"
#include "mainwin/cad_form.h"
#include "model/memory_reserve.h"

namespace {
AppModelHost g_host;
}  // namespace

// The locale member goes with the object, unloading its catalogues, before the
// application base.
MyApp::~MyApp() { SetModelHost(nullptr); }

void MyApp::SetUpTranslation(wxLocale& locale, long language, const wxString& programPath) {
    if (language == 1) {
        wxLogNull quiet;  // a system without the Spanish locale still gets the catalogue
        locale.Init(wxLANGUAGE_SPANISH_MEXICAN, wxLOCALE_DONT_LOAD_DEFAULT);
    }
    wxLocale::AddCatalogLookupPathPrefix(programPath);
    wxLogNull quiet;
    locale.AddCatalog("lan_es");
}

bool MyApp::OnInit() {
    memoryreserve::Install();
    wxInitAllImageHandlers();
    SetVendorName("Kelvaromesh");
    SetAppName("Kelvaromesh");
    wxConfigBase* config = wxConfigBase::Get();
    const long language = config->ReadLong(dialogs::kLanguageKey, 0);
    const wxString programPath = dialogs::ProgramPathSetting();
    SetUpTranslation(locale, language, programPath);
    SetModelHost(&g_host);

    auto* frame = new CadForm(nullptr, wxID_ANY, "Kelvaro", wxDefaultPosition, wxSize(500, 400),
                              wxDEFAULT_FRAME_STYLE | wxHSCROLL | wxVSCROLL);
    frame->SetIcon(wxIcon(kelvaromesh_icon_xpm));

    const wxString splashPath = programPath + "/images/splash.png";
    wxBitmap splash;
    {
        wxLogNull quiet;
        if (wxFileName::FileExists(splashPath)) splash.LoadFile(splashPath, wxBITMAP_TYPE_PNG);
    }
    if (splash.IsOk()) {
        new wxSplashScreen(splash, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, 3000, frame, wxID_ANY,
                           wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER | wxSTAY_ON_TOP);
    }
    wxYield();
    frame->Show(true);
    return true;
}
