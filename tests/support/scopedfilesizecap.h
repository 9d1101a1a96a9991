#pragma once

#include <csignal>
#include <sys/resource.h>

namespace Gix {

// Caps the size of any file this process writes, all its threads included,
// for the lifetime of this object, as a full disk would stop them: a write
// past the cap takes what fits and then fails with EFBIG ("File too large")
// instead of raising SIGXFSZ.
class ScopedFileSizeCap {
public:
    explicit ScopedFileSizeCap(rlim_t bytes);
    ~ScopedFileSizeCap();

    ScopedFileSizeCap(const ScopedFileSizeCap&) = delete;
    ScopedFileSizeCap& operator=(const ScopedFileSizeCap&) = delete;

    bool isApplied() const { return applied; }

private:
    rlimit saved{};
    // SIG_DFL is a null pointer: whether it was replaced is kept apart.
    void (*previousHandler)(int) = SIG_DFL;
    bool handlerReplaced = false;
    bool applied = false;
};

} // namespace Gix
