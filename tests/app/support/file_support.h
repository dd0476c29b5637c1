// Helpers of the file command tests: the interface's language, a temporary
// folder, writing fixture bytes, drawing a line to change the document,
// searching the history and listing group ids.
#pragma once

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <wx/intl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mainwin/my_app.h"
#include "support/driver.h"
#include "support/scripted_modal.h"

namespace kvtest {

// The Spanish interface while the locale lives; none for English.
inline std::unique_ptr<wxLocale> Interface(bool spanish) {
    if (!spanish) return nullptr;
    auto locale = std::make_unique<wxLocale>();
    MyApp::SetUpTranslation(*locale, 1, KV_DATA_DIR);
    return locale;
}

struct TempDir {
    wxString path;
    TempDir() {
        path = wxFileName::CreateTempFileName("kvfile");
        wxRemoveFile(path);
        wxMkdir(path);
    }
    ~TempDir() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
    wxString File(const wxString& name) const { return path + "/" + name; }
};

// Opens path in one new window, then inserts it (File > Insert > KVR) into
// another; neither shows a box. check(driver, insert) looks at each.
template <class Check>
void OpenAndInsert(const wxString& path, Check check) {
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insert" : "open");
        Driver d;
        CadForm& f = d.Frame();
        Script().paths.push_back(path);
        if (insert) f.OnInsertNative(*f.nullEvent);
        else f.OnOpen(*f.nullEvent);
        EXPECT_TRUE(Script().shown.empty());
        check(d, insert);
    }
}

inline void WriteBytes(const wxString& path, const std::string& bytes) {
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
}

inline std::string ReadBytes(const wxString& path) {
    wxFFile file(path, "rb");
    std::string bytes;
    if (!file.IsOpened()) return bytes;
    bytes.resize(static_cast<size_t>(file.Length()));
    if (!bytes.empty()) file.Read(&bytes[0], bytes.size());
    return bytes;
}

// A line from the origin to (x, 2, 3), drawn with the line command.
inline void DrawLine(Driver& d, double x = 1) {
    d.Word("line");
    d.Point(0, 0, 0);
    d.Point(x, 2, 3);
    d.Word("");
}

inline size_t CountLines(const Driver& d, const wxString& line) {
    const std::vector<wxString> h = d.History();
    return static_cast<size_t>(std::count(h.begin(), h.end(), line));
}

// The ids of the groups in order, to compare in one expectation.
inline std::vector<int> GroupIds(const CadGroupArray& groups) {
    std::vector<int> ids;
    for (size_t i = 0; i < groups.GetCount(); ++i) ids.push_back(groups[i].id);
    return ids;
}

}  // namespace kvtest
