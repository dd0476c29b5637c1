// The last line against an error no command caught (an exception that
// reached the event loop): it is said in a box, and the drawing may be saved
// under a new name before the program goes on or ends.
#pragma once

// Called while the exception is being handled (inside the handler that
// caught it): ends the running command, says what went wrong (not enough
// memory, the error's own words, or an error of an unknown kind) in a "Fatal
// error" box that asks whether to save the drawing under a new name first,
// and saves it so (Save As) when the user says yes. ending says that the
// program ends after it. True when the program is to go on (not ending).
// Nothing it meets itself leaves it.
bool AnswerUnexpectedError(bool ending);
