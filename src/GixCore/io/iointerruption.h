#pragma once

namespace Gix {

// Ends every wait for input from a stream (a FIFO without a writer, a pipe
// whose writer is slow) once the program is told to stop: a blocked read
// cannot see a task's cancel, and a stop that waits for the writer may wait
// forever. Once interrupted, the program stays so: a stream read after that
// fails at once.
namespace IOInterruption {

// Async-signal-safe: meant for a signal handler. The first signal number is
// kept.
void interrupt(int signalNumber);
// The signal that interrupted the program, 0 while none did.
int signalNumber();
bool isInterrupted();

// Waits until `descriptor` can be read (data, or its end) or the program is
// interrupted; false when interrupted, or when the wait itself fails (errno
// tells why).
bool waitReadable(int descriptor);

// Makes the program uninterrupted again, for tests that interrupt it.
void reset();

} // namespace IOInterruption

} // namespace Gix
