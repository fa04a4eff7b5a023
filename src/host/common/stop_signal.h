// Ctrl+C, SIGTERM and SIGHUP ask a run to stop rather than kill it: the
// signal is noted, and the host ends the run at its next look, through
// the program's own shutdown, so that every way out cleans up after
// itself (a replay's folder, a save in progress).
#pragma once

namespace common {

// From now on, for the rest of the process; a signal ignored when the
// process started stays ignored.
void catch_stop_signals();

// The signal that asked to stop; 0 while none has.
int stop_signal();

} // namespace common
