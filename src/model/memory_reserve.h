// A reserve of memory the program holds for the moment an allocation fails.
// The new-handler lets it go at the first failure, so that the allocation is
// made after all: a step that runs out inside code that cannot pass the
// failure on (the toolkit's own frames) ends as it would have. The step's
// guard then says that memory ran short and takes the reserve back once
// memory returns. With the reserve gone, the handler fails the allocation as
// if there were none, and the step is taken back by its guard.
#pragma once

#include <cstddef>

namespace memoryreserve {

// The reserve's size: room for the toolkit to finish a step's windows and
// lines after memory ran out.
constexpr size_t kReserveBytes = size_t{8} << 20;

// Takes the reserve (when memory allows) and installs the new-handler that
// lets it go. Called once at start-up; calling it again only takes back a
// reserve that is gone.
void Install(size_t bytes = kReserveBytes);

// Whether the reserve is held now.
bool Held();

// Whether memory ran short since the last call (the new-handler let the
// reserve go, or a failure was noted); the question clears the answer.
bool TakeRanShort();
// Notes that memory ran short where the failure could not be answered.
void NoteRanShort();

// Takes the reserve back when it is gone and memory allows; false when it
// stays gone.
bool TakeBack();

// Lets the reserve go without a failed allocation, as if memory had run
// short earlier (tests of a program whose reserve is spent).
void Spend();

}  // namespace memoryreserve
