#include "support/fifowriter.h"

#include <QFile>

#include <sys/stat.h>

namespace Gix {

namespace {

// Not a divisor of any buffer size: reads of the FIFO end inside lines.
const QString kBlockSize = QStringLiteral("4093");

} // namespace

FifoWriter::FifoWriter(const QString& path)
    : fifoPath(path) {
    valid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

FifoWriter::~FifoWriter() {
    if (writer.state() != QProcess::NotRunning) {
        writer.kill();
        writer.waitForFinished();
    }
}

void FifoWriter::feed(const QByteArray& content) {
    const QString contentPath = fifoPath + QStringLiteral(".content");
    QFile file(contentPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        return;
    }
    file.close();
    // dd waits in its open of the FIFO until the reader comes.
    writer.start(QStringLiteral("dd"), {QStringLiteral("if=") + contentPath, QStringLiteral("of=") + fifoPath,
                                        QStringLiteral("bs=") + kBlockSize, QStringLiteral("status=none")});
    writer.waitForStarted();
}

} // namespace Gix
