// Internal: the tags of a native file in the order both writers put them, and
// how near a damaged tag must stay to the one it was to be read as it.
#pragma once

#include <iterator>
#include <string_view>

// The sections of a version 4.0 file, in the writers' order. The strings
// section stands only in binary files, and only when some string needs it.
inline constexpr std::string_view kSectionOrder[] = {"[TEXTURES]", "[GROUP]", "[LINES]", "[TRIANGLES]",
                                                    "[TEXT]",     "[UTF8]",  "[SETTINGS]"};
constexpr int kSectionCount = static_cast<int>(std::size(kSectionOrder));
// Places in that order.
constexpr int kTexturesPlace = 0, kGroupPlace = 1, kLinesPlace = 2, kTrianglesPlace = 3, kTextPlace = 4,
              kStringsPlace = 5, kSettingsPlace = 6;
// The parts of the group section and of the settings section, in order: the
// size rows, the name rows and the name links; the origin offset.
inline constexpr std::string_view kGroupParts[] = {"[SIZE]", "[NAMES]", "[ID]"};
inline constexpr std::string_view kOffsetTag = "[ORIGIN_OFFSET]";
inline constexpr std::string_view kEndTag = "[END]";

// A section's place in the writers' order, -1 for a name not among them.
int SectionPlace(std::string_view tag);
// Whether the tag is one a writer puts anywhere in a file: a section's, a
// part's, or the "[END]" that closes a section.
bool KnownTag(std::string_view tag);

// Whether got is want with at most one byte changed, deleted or inserted: what
// a single damaged byte leaves of a tag.
bool WithinOneEdit(std::string_view got, std::string_view want);
