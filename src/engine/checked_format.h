// Checked formatting of translated messages: numbers and paths go into a
// printf-style format only when its conversions are the ones expected, so a
// faulty translation falls back to the untranslated text instead of misreading
// its arguments.
#pragma once

#include <wx/string.h>

#include <initializer_list>
#include <string>

// How a number fills a %f conversion.
enum class NumberForm {
    kAsFormat,  // with the decimals the conversion asks for, however long
    // The same while that stays short (a prompt's remembered value must not fill
    // the command row): at most 15 significant digits, fewer decimals when the
    // whole part is long, and exponent form for a value of 1e15 or more or one
    // too small for the decimals to show.
    kShort,
};

// Formats one number into a printf-style format with exactly one conversion
// (%f, %lf, %.Nf, %0.Nf or %d, with "%%" for a percent sign), always in the C
// locale. A format whose conversions are not exactly one of the expected kind
// (a faulty translation) falls back to the untranslated fallback format.
wxString FormatNumber(const wxString& format, const char* fallback, double value,
                      NumberForm form = NumberForm::kAsFormat);
// The same with one value per conversion, in order; a translation whose
// conversions differ from the fallback's in number or kind falls back to it.
wxString FormatNumbers(const wxString& format, const char* fallback, std::initializer_list<double> values,
                       NumberForm form = NumberForm::kAsFormat);

// A counted message: the catalogue's form for count (Spanish has one for 1 and
// one for the rest; English takes singular for 1 and plural otherwise), with
// its one number conversion filled with count. A translation whose conversion
// differs falls back to the English form.
wxString FormatCount(const char* singular, const char* plural, long long count);
// The same for a counted message that names things too: each form holds one
// "%d" for count and one "%s" per text, in the order the English forms give
// them. A translation whose conversions differ falls back to the English form.
wxString FormatCount(const char* singular, const char* plural, long long count,
                     std::initializer_list<wxString> texts);

// The two English forms of a counted message as a table keeps them; the
// catalogue check finds the forms by this name.
struct CountedText {
    const char* singular;
    const char* plural;
};
constexpr CountedText Counted(const char* singular, const char* plural) { return {singular, plural}; }
inline wxString FormatCount(const CountedText& text, long long count) {
    return FormatCount(text.singular, text.plural, count);
}

// The translated message with its one "%s" replaced by the argument. A
// translation whose conversions differ from the original's falls back to the
// original text, and so does an original without exactly one "%s".
wxString FormatWithPath(const std::string& untranslated, const std::string& argument);
// The same with one text per "%s", in order: a translation with another number
// of conversions, or other kinds, falls back to the original.
wxString FormatWithTexts(const std::string& untranslated, std::initializer_list<wxString> arguments);
