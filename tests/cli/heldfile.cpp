/*
 * Starts the holder process and waits for its one line "held", then ends it by closing its
 * standard input, and kills it only when it outlasts the timeout.
 */
#include "heldfile.h"

#include <QStringList>

namespace {

constexpr int kProcessTimeoutMs = 60000;

} // namespace

HeldFile::HeldFile(const QString& path, Hold hold) {
    QStringList arguments{path};
    if (hold == Hold::Writing) {
        arguments.prepend(QStringLiteral("--writing"));
    } else if (hold == Hold::Committing) {
        arguments.prepend(QStringLiteral("--committing"));
    }
    holder.start(QStringLiteral(HOLD_DATABASE_PATH), arguments);
    held = holder.waitForReadyRead(kProcessTimeoutMs) && holder.readLine() == "held\n";
}

HeldFile::~HeldFile() {
    release();
}

bool HeldFile::release() {
    if (holder.state() == QProcess::NotRunning) {
        return holder.exitStatus() == QProcess::NormalExit && holder.exitCode() == 0;
    }
    // End of input is the holder's cue to commit, so its exit code tells whether that worked.
    holder.closeWriteChannel();
    if (!holder.waitForFinished(kProcessTimeoutMs)) {
        holder.kill();
        holder.waitForFinished();
        return false;
    }
    return holder.exitStatus() == QProcess::NormalExit && holder.exitCode() == 0;
}
