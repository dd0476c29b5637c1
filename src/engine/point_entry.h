// The typed-input grammar of the command line: cutting typed text into pieces at
// spaces, and telling a piece apart as a point, a number or a word. Pure functions,
// numbers read in the C locale whatever the UI language.
#pragma once

#include <string>
#include <vector>

#include "engine/input.h"

namespace pointentry {

// The pieces that typed text sends: each space ends one; text after the last space
// waits for more typing; a leading or doubled space sends an empty piece and stops.
std::vector<std::string> SpacePieces(const std::string& text);

// Result of reading one piece.
struct Piece {
    bool isData = false;  // false: the piece is a word for the dispatcher
    CmdInput input;
};

// Reads one piece against the working plane (1 XZ, 2 XY, anything else YZ).
Piece ParsePiece(const std::string& text, int workPlane);

// The number read from a part: its longest leading numeric text, 0 when none.
double ReadNumber(const std::string& part);
// True when the whole part is one number within the range of a double.
bool IsCompleteNumber(const std::string& part, double& value);

}  // namespace pointentry
