// Messages of the viewports whose translated form carries numbers: the
// translation is used only when its conversions match the original's.
#pragma once

#include <wx/string.h>

#include <initializer_list>

namespace viewtext {

// Translates a format whose only conversions are %d (and %%), then fills it
// with the values; a translation with other or more conversions is ignored in
// favour of the original, so a bad catalogue cannot misuse the arguments.
wxString FormatInts(const char* format, std::initializer_list<int> values);

// "X%lf,Y%lf,Z%lf" with six decimals in the C locale, whatever the UI language.
wxString Coordinates(double x, double y, double z);

}  // namespace viewtext
