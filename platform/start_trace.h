// How long the steps of the start take, printed to the standard error when
// VELTRA_START_TRACE=1: the start is spread over the controller, the
// settings object and the window set, each of which marks its own steps.
#pragma once

namespace veltra {

// Milliseconds since the process began, the step's name and the time of day
// in seconds since 1970.
void StartMark(const char *step);

} // namespace veltra
