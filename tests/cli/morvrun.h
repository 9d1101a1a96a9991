#pragma once

#include <QString>
#include <QStringList>

// What a run of the morv executable left: its exit code (-1 when it crashed
// or timed out) and its output.
struct MorvRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the morv executable to its end in `workDir`, at most `timeoutMs`.
MorvRun runMorv(const QStringList& arguments, const QString& workDir, int timeoutMs = 300000);

// As runMorv, with standard output written to `standardOutputFile` (a
// device such as /dev/full, say); MorvRun::out stays empty.
MorvRun runMorvWithOutputTo(const QString& standardOutputFile, const QStringList& arguments, const QString& workDir,
                            int timeoutMs = 300000);

// A file of samples/.
QString sample(const char* name);
