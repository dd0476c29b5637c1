// Messages that name a file, for the "Fatal error" boxes of the file commands.
#pragma once

#include <wx/string.h>

#include <string>

// The translated message with its one "%s" replaced by the argument. A
// translation whose conversions differ from the original's falls back to the
// original text, and so does an original without exactly one "%s".
wxString FormatWithPath(const std::string& untranslated, const std::string& argument);
