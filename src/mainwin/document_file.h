// The document's file name. It is held so that the main window can trade it
// for another without allocating: Open builds the new name beside the old one
// and hands it over among the moves that cannot fail.
#pragma once

#include <wx/filename.h>

#include <memory>

class DocumentFile {
public:
    // The name becomes path; the old one stays when there is no memory for it.
    void Assign(const wxString& path) { name_ = std::make_unique<wxFileName>(path); }
    // No file: the next Save asks for a name.
    void Clear() { name_.reset(); }
    // Empty while the document has no file.
    wxString GetFullPath() const { return name_ ? name_->GetFullPath() : wxString(); }
    wxString GetPath(int flags = wxPATH_GET_VOLUME) const { return name_ ? name_->GetPath(flags) : wxString(); }
    void swap(DocumentFile& other) noexcept { name_.swap(other.name_); }

private:
    std::unique_ptr<wxFileName> name_;
};
