// The keyword table (keyword, lookup, code, in insertion order) and the command
// table that gives each code its handler and its undo-snapshot flag. A command
// family wires itself by filling its code's handler here.
#include "engine/cmds.h"

#include <wx/intl.h>

#include <map>

namespace {

// How a keyword becomes its run-time form.
enum Lookup { kCatalogue, kCounted0, kCounted1, kLiteral };

// One keyword as typed: the word in the source table, how it becomes its run-time form, and the
// command code it selects.
struct KeywordRow {
    const char* word;
    Lookup lookup;
    int code;
};

// Several words may share a code, and codes need not be in order. BuildKeywordTable assigns the
// rows into a map in array order, so when two rows end up with the same run-time form the later
// row's code wins; moving a row changes which command such a clash selects.
constexpr KeywordRow kKeywordRows[] = {
    {"l", kCounted0, 1}, {"line", kCatalogue, 1}, {"pl", kCatalogue, 1}, {"polyline", kCatalogue, 1},
    {"tri", kCatalogue, 2}, {"triangle", kCatalogue, 2},
    {"**Cancel**", kCatalogue, 3},
    {"MouseRButton", kLiteral, 4},
    {"rtv", kCatalogue, 7}, {"rotateview", kCatalogue, 7}, {"'rtv", kCatalogue, 7}, {"'rotateview", kCatalogue, 7},
    {"p", kCounted0, 6}, {"pan", kCatalogue, 6}, {"'p", kCatalogue, 6}, {"'pan", kCatalogue, 6},
    {"z", kCounted1, 5}, {"zoom", kCatalogue, 5}, {"'z", kCatalogue, 5}, {"'zoom", kCatalogue, 5},
    {"gripmove", kLiteral, 8},
    {"gripscale", kLiteral, 9},
    {"gripmirror", kLiteral, 10},
    {"gripstretch", kLiteral, 11},
    {"griprotate", kLiteral, 12},
    {"e", kCounted0, 13}, {"erase", kCatalogue, 13},
    {"proper", kCatalogue, 14}, {"properties", kCatalogue, 14},
    {"rotate3d", kCatalogue, 15},
    {"extrude", kCatalogue, 16},
    {"array", kCatalogue, 17},
    {"mnormals", kCatalogue, 18},
    {"slice", kCatalogue, 19},
    {"box", kCatalogue, 20},
    {"di", kCatalogue, 21}, {"dist", kCatalogue, 21},
    {"switch", kCatalogue, 22},
    {"trinormals", kCatalogue, 23},
    {"snap", kCatalogue, 24}, {"'snap", kCatalogue, 24},
    {"snapl", kCatalogue, 47},
    {"revolve", kCatalogue, 25},
    {"poly", kCatalogue, 26}, {"polygon", kCatalogue, 26},
    {"grippointcolor", kLiteral, 27},
    {"grippointtexture", kLiteral, 28},
    {"grippointnormal", kLiteral, 29},
    {"flip", kCatalogue, 30},
    {"tex", kCatalogue, 31},
    {"texsp", kCatalogue, 32}, {"sptex", kCatalogue, 32},
    {"u", kCounted0, 33}, {"undo", kCatalogue, 33},
    {"ucsicon", kCatalogue, 34},
    {"fillet", kCatalogue, 35}, {"f", kCounted0, 35},
    {"text", kCatalogue, 36},
    {"moveimport", kLiteral, 37},
    {"texyz", kCatalogue, 38},
    {"explode", kCatalogue, 39}, {"x", kCounted1, 39},
    {"xs", kCatalogue, 40},
    {"g", kCounted0, 41},
    // The apostrophe forms of rows 42 and 43 follow both plain forms, so on a
    // clash of translations they are the ones that win.
    {"str", kCatalogue, 42},
    {"sln", kCatalogue, 43},
    {"'str", kCatalogue, 42}, {"'sln", kCatalogue, 43},
    {"selid", kCatalogue, 44},
    {"selnam", kCatalogue, 45}, {"selname", kCatalogue, 45},
    {"sphere", kCatalogue, 46}, {"sph", kCatalogue, 46},
    {"dlen", kCatalogue, 50},
    {"o", kCounted1, 53}, {"offset", kCatalogue, 53},
    {"ex", kCatalogue, 54}, {"extend", kCatalogue, 54},
    {"ortho", kCatalogue, 55}, {"'ortho", kCatalogue, 55},
    {"rect", kCatalogue, 57},
    {"clear", kCatalogue, 58},
    {"area", kCatalogue, 59},
    {"oriset", kCatalogue, 60},
    {"wp", kCatalogue, 62}, {"wraptex", kCatalogue, 62},
};

// snapshot is what TakesSnapshot reports for the code; the view, query and toggle codes, such as
// zoom, distance and ortho, carry false.
struct CommandRow {
    int code;
    cmds::Handler handler;
    bool snapshot;
};

// One row per code that has a keyword.
const CommandRow kCommandRows[] = {
    {1, &cmds::CmdLine, true},
    {2, &cmds::CmdTriangle, true},
    {3, &cmds::RunCancelKeyword, false},
    {4, &cmds::RunRightButtonKeyword, false},
    {5, &cmds::CmdZoom, false},
    {6, &cmds::CmdPan, false},
    {7, &cmds::CmdRotateView, false},
    {8, &cmds::CmdGripMove, true},
    {9, &cmds::CmdGripScale, true},
    {10, &cmds::CmdGripMirror, true},
    {11, &cmds::CmdGripStretch, true},
    {12, &cmds::CmdGripRotate, true},
    {13, &cmds::CmdErase, true},
    {14, &cmds::CmdProperties, true},
    {15, &cmds::CmdRotate3d, true},
    {16, &cmds::CmdExtrude, true},
    {17, &cmds::CmdArray, true},
    {18, &cmds::CmdMeanNormals, true},
    {19, &cmds::CmdSlice, true},
    {20, &cmds::CmdBox, true},
    {21, &cmds::CmdDistance, false},
    {22, &cmds::CmdSwitch, true},
    {23, &cmds::CmdTriNormals, true},
    {24, &cmds::CmdSnap, false},
    {25, &cmds::CmdRevolve, true},
    {26, &cmds::CmdPolygon, true},
    {27, &cmds::CmdGripPointColor, true},
    {28, &cmds::CmdGripPointTexture, true},
    {29, &cmds::CmdGripPointNormal, true},
    {30, &cmds::CmdFlip, true},
    {31, &cmds::CmdTexProject, true},
    {32, &cmds::CmdTexSpherify, true},
    {33, &cmds::CmdUndo, false},
    {34, &cmds::CmdUcsIcon, false},
    {35, &cmds::CmdFillet, true},
    {36, &cmds::CmdText, true},
    {37, &cmds::CmdMoveImport, true},
    {38, &cmds::CmdTexXyzToUv, true},
    {39, &cmds::CmdExplode, true},
    {40, &cmds::CmdExplodeNoSnapLines, true},
    {41, &cmds::CmdGroup, true},
    {42, &cmds::RunToggleTrianglesKeyword, false},
    {43, &cmds::RunToggleLinesKeyword, false},
    {44, &cmds::CmdSelectGroupById, false},
    {45, &cmds::CmdSelectGroupByName, false},
    {46, &cmds::CmdSphere, true},
    {47, &cmds::CmdSnapLine, true},
    {50, &cmds::CmdDimLength, true},
    {53, &cmds::CmdOffset, true},
    {54, &cmds::CmdExtend, true},
    {55, &cmds::RunOrthoKeyword, false},
    {57, &cmds::CmdRectangle, true},
    {58, &cmds::RunClearKeyword, false},
    {59, &cmds::CmdArea, false},
    {60, &cmds::CmdOriginOffset, false},
    {62, &cmds::CmdWrapTexture, true},
};

// Linear scan that returns the first row with the code, or nullptr when the code has no row, as
// for 48, 49, 51, 52, 56 and 61.
const CommandRow* FindRow(int code) {
    for (const CommandRow& row : kCommandRows)
        if (row.code == code) return &row;
    return nullptr;
}

// Run-time replacements for handlers, keyed by code; the map is a function-local static, built on
// first call and shared by every cmds object.
std::map<int, cmds::CodeAction>& Overrides() {
    static std::map<int, cmds::CodeAction> overrides;
    return overrides;
}

// Counted rows are looked up as plural entries with count 0 or 1, so the language's plural rule
// for that count picks the form. Literal rows are never translated. Catalogue rows fall out of the
// switch to a plain lookup.
wxString RunTimeForm(const KeywordRow& row) {
    switch (row.lookup) {
        case kCounted0: return cmds::TrCount(row.word, 0);
        case kCounted1: return cmds::TrCount(row.word, 1);
        case kLiteral: return wxString::FromUTF8(row.word);
        case kCatalogue: break;
    }
    return cmds::Tr(row.word);
}

}  // namespace

// Returns nullptr for a code with no row; overrides set with SetCodeAction are not consulted here.
cmds::Handler cmds::HandlerOf(int code) {
    const CommandRow* row = FindRow(code);
    return row ? row->handler : nullptr;
}

// An empty action removes the code's override, so RunCode falls back to the table handler; a
// non-empty one replaces any earlier override for that code.
void cmds::SetCodeAction(int code, CodeAction action) {
    if (action) Overrides()[code] = std::move(action);
    else Overrides().erase(code);
}

// An override, when present, takes precedence and receives this object. Otherwise the table
// handler is called as a member of this object, so without an override the code must have a row in
// kCommandRows.
void cmds::RunCode(int code) {
    const auto found = Overrides().find(code);
    if (found != Overrides().end()) {
        found->second(*this);
        return;
    }
    (this->*HandlerOf(code))();
}

// Returns false both for codes with no row and for rows flagged false; overrides do not change the
// answer.
bool cmds::TakesSnapshot(int code) {
    const CommandRow* row = FindRow(code);
    return row != nullptr && row->snapshot;
}

// Gives indexed access to the raw rows in table order; i must be below KeywordRowCount(), and the
// word returned is the untranslated one, not the run-time form.
size_t cmds::KeywordRowCount() { return sizeof(kKeywordRows) / sizeof(kKeywordRows[0]); }
const char* cmds::KeywordRowWord(size_t i) { return kKeywordRows[i].word; }
int cmds::KeywordRowCode(size_t i) { return kKeywordRows[i].code; }

wxString cmds::Tr(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

// Singular and plural are the same string, so an untranslated letter comes back unchanged for any
// count.
wxString cmds::TrCount(const char* letter, int count) {
    const wxString s = wxString::FromUTF8(letter);
    return wxGetTranslation(s, s, static_cast<unsigned>(count));
}

// Rebuilds m_keywords from scratch, mapping each row's run-time form to its code; clearing first
// drops forms from an earlier build that the current translations no longer produce.
void cmds::BuildKeywordTable() {
    m_keywords.clear();
    for (const KeywordRow& row : kKeywordRows) m_keywords[RunTimeForm(row)] = row.code;
}
