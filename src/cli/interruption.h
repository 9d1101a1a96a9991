#pragma once

namespace Gix {

// Ctrl+C or SIGTERM, for work that runs on the main thread outside the task
// scheduler and so outside its cancellation: such work polls requested()
// now and then and stops when it returns true.
namespace Interruption {

// Called on the main thread when the quit signal arrives.
void request();
// Lets a pending quit signal be delivered first: the signal reaches the
// program only through the event loop.
bool requested();

} // namespace Interruption

} // namespace Gix
