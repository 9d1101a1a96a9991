/*
 * Starts the morv executable with the given arguments and waits for it, turning its exit status
 * and output into a MorvRun; both ways of running it end in the same wait.
 */
#include "morvrun.h"

#include <QProcess>

namespace {

MorvRun finish(QProcess& process, int timeoutMs) {
    MorvRun run;
    // The exit code keeps its initial -1 and partial output is dropped. The second wait lets the
    // killed process end before its QProcess is destroyed.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("<timeout>");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

MorvRun runMorv(const QStringList& arguments, const QString& workDir, int timeoutMs) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(QStringLiteral(MORV_PATH), arguments);
    return finish(process, timeoutMs);
}

MorvRun runMorvWithOutputTo(const QString& standardOutputFile, const QStringList& arguments, const QString& workDir,
                            int timeoutMs) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    // Append opens the file without truncating it, so what it already held stays.
    process.setStandardOutputFile(standardOutputFile, QIODevice::Append);
    process.start(QStringLiteral(MORV_PATH), arguments);
    return finish(process, timeoutMs);
}

QString sample(const char* name) {
    return QStringLiteral(MORV_SAMPLES_DIR "/") + QLatin1String(name);
}
