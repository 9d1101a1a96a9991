#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace Gix {

// An input that cannot seek (a FIFO, the pipe behind /dev/stdin or
// /dev/fd/N, a terminal) yields its bytes once: what one reader took is gone
// for the next, and a FIFO whose last reader closes it loses its writer. So
// each such stream is opened once and kept open while the program runs,
// together with the bytes its readers took from it as long as a reader's
// buffer held them all: a second reader (the import after a look at the
// format) starts again at the first byte. One reader at a time. Thread-safe.
class InputStreams {
public:
    struct Claim {
        dev_t device = 0;
        ino_t inode = 0;
        // -1 once the stream has ended: `head` is all of it then.
        int descriptor = -1;
        // The bytes earlier readers took, to be read before the descriptor.
        QByteArray head;
    };

    // True for a path that names such a stream (not a regular file, a
    // directory or a block device).
    static bool isStream(const QString& path);

    // Opens the stream at `path`, never waiting for a writer, or takes it
    // over from its last reader. False, with a reason in `error`, when it
    // cannot be opened, when another reader has it, or when an earlier
    // reader took more of it than it kept.
    static bool claim(const QString& path, Claim& claim, QString& error);

    // Hands the stream back. `readFromStart` is every byte of the stream so
    // far, when the reader kept them all (`keptAll`); otherwise later
    // readers are refused. `ended`: the descriptor has given its last byte.
    static void release(const Claim& claim, const QByteArray& readFromStart, bool keptAll, bool ended);
};

} // namespace Gix
