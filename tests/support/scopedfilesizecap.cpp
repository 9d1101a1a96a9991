/*
 * Lowers the soft file-size limit while SIGXFSZ is ignored, then restores both.
 */
#include "support/scopedfilesizecap.h"

#include <csignal>

namespace Gix {

ScopedFileSizeCap::ScopedFileSizeCap(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) {
        return;
    }
    handlerReplaced = true;
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved;
    capped.rlim_cur = bytes;
    applied = ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
}

ScopedFileSizeCap::~ScopedFileSizeCap() {
    if (!handlerReplaced) {
        return;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Comes after the limit, so no write meets the cap with the old handler back.
    std::signal(SIGXFSZ, previousHandler);
}

} // namespace Gix
