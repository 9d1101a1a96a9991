#include "support/fifowriter.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Gix {

namespace {

constexpr qsizetype kPieceSize = 4093;
constexpr useconds_t kReaderPollMicroseconds = 1000;

} // namespace

FifoWriter::FifoWriter(const QString& path)
    : fifoPath(path) {
    // A reader that leaves early must fail the write, not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    valid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

FifoWriter::~FifoWriter() {
    stopping = true;
    if (writer.joinable()) {
        writer.join();
    }
}

void FifoWriter::feed(const QByteArray& content) {
    writer = std::thread([this, content] {
        const QByteArray name = QFile::encodeName(fifoPath);
        // Without a reader a non-blocking open fails: asked again until one
        // comes or the test is over.
        int fd = -1;
        while (fd < 0 && !stopping) {
            fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                ::usleep(kReaderPollMicroseconds);
            }
        }
        if (fd < 0) {
            return;
        }
        ::fcntl(fd, F_SETFL, 0);
        for (qsizetype at = 0; at < content.size(); at += kPieceSize) {
            const size_t piece = static_cast<size_t>(qMin(kPieceSize, content.size() - at));
            if (::write(fd, content.constData() + at, piece) < 0) {
                break;
            }
        }
        ::close(fd);
    });
}

} // namespace Gix
