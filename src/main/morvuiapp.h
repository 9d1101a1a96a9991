#pragma once

namespace Gix {

// The whole life of morvui on the application object that already exists:
// the start-up, the main window with its startup wizard, the event loop and
// the teardown in their fixed order. Returns the process exit code; every
// orderly end is 0. Runs once per process.
int runMorvui();

} // namespace Gix
