// Messages of the format readers and writers with one value filled in, taken
// through the model host's catalogue and shown through its message boxes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/safe_file.h"

// The translated message with its one conversion (named by conversion without
// its "%": "s", "d" or "ld") replaced by value; "%%" stays a percent sign. A
// translation whose conversions differ from that falls back to the untranslated text.
std::string FillMessage(const std::string& untranslated, std::string_view conversion, const std::string& value);
// The same for a message with two conversions of that one kind, filled in order.
std::string FillMessage(const std::string& untranslated, std::string_view conversion, const std::string& first,
                        const std::string& second);

// The same for a counted message: the catalogue's form of singular and plural
// for count, with its one conversion filled with count; a translation whose
// conversion differs falls back to the English form.
std::string FillCountMessage(const char* singular, const char* plural, std::string_view conversion, long long count);

// Places in a file, lines or bytes, as a message names them: "19, 233, 871".
std::string PlacesText(const std::vector<size_t>& places);
// Where a file is damaged, as a reader says it: the translated one (with its
// "%d") for a single place, else several (with its "%s") filled with each of
// the places given, the first of count, followed by how many more there are.
std::string DamagedAt(const char* one, const char* several, const std::vector<size_t>& places, size_t count);

// A history line about a file: its path, then what is said of it, as the
// history tells every damage a reader meets ("PATH: The 3ds file ends early,
// ..."). Text read from memory has no path, and its line is the text alone.
std::string FileLine(const std::string& path, const std::string& text);

// A "Fatal error" box (OK button, error icon) whose message names a path.
void ShowPathError(const char* untranslated, const std::string& path);

// The messages of a save that was not simply done, each filled with the
// file's path and the system's reasons. Failed: the file is as it was. Not
// confirmed: the file holds the new content, but the system reported a failure
// when it was asked to put it on the disk. Damaged: the save failed, and so
// did putting the old content back (the second reason).
inline constexpr char kSaveFailedMessage[] = "Could not save %s: %s";
inline constexpr char kSaveNotConfirmedMessage[] =
    "%s was saved, but the system could not confirm that it is on the disk: %s";
inline constexpr char kSaveDamagedMessage[] =
    "%s may be damaged: the save failed (%s) and its old content could not be put back (%s)";
// The message of a file that Open or Insert could not open for reading: its
// path and the system's reason.
inline constexpr char kOpenFailedMessage[] = "Could not open %s: %s";
// The system's words for an error number (errno), untranslated: the English
// text of the catalogue's entry for the errors a save meets, the C library's
// own text for the rest. Translating it gives the reason in the interface's
// language whether or not the C library's translations are installed.
std::string SystemErrorText(int error);
// Which of the three messages above says how a save ended (none for a save
// that was done).
const char* SaveOutcomeMessage(const SaveOutcome& outcome);
// That message filled with the path and the translated reasons.
std::string SaveOutcomeText(const std::string& path, const SaveOutcome& outcome);

// "Texture file not found: PATH" for each path that names no file, once each
// in their order (an empty path names no texture): what an import says of the
// textures it could not find.
std::vector<std::string> TextureNotFoundLines(const std::vector<std::string>& paths);
