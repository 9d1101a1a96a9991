#include "GixFormat/fasta/scanfastarecordstask.h"

#include <QByteArray>

#include <cstring>
#include <memory>

#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixCore/util/terminatorsets.h"
#include "GixFormat/fasta/fastafileadapter.h"

namespace Gix {

namespace {

constexpr int kFinishedProgress = 100;

bool isWhitespace(char c) {
    return TerminatorSets::whitespace().test(static_cast<unsigned char>(c));
}

bool isLineBreak(char c) {
    return TerminatorSets::lineBreaks().test(static_cast<unsigned char>(c));
}

// Collects record names from consecutive blocks of a file; a header line may
// span two blocks.
class RecordNameScanner {
public:
    explicit RecordNameScanner(QStringList& names) : names(names) {}

    // False once the data is known not to be FASTA.
    bool feed(const char* data, qint64 length);
    // Takes a last header line that has no line break.
    void finish();
    bool sawRecord() const { return state != State::BeforeFirstRecord; }

private:
    enum class State { BeforeFirstRecord, InHeader, InSequence };

    // Each returns where it stopped: the end, or the byte that changes the state.
    const char* skipLeadingWhitespace(const char* p, const char* end);
    const char* readHeader(const char* p, const char* end);
    static const char* findNextHeader(const char* p, const char* end);
    void takeHeader();

    QStringList& names;
    State state = State::BeforeFirstRecord;
    QByteArray header;
};

bool RecordNameScanner::feed(const char* data, qint64 length) {
    const char* p = data;
    const char* const end = data + length;
    while (p < end) {
        switch (state) {
            case State::BeforeFirstRecord:
                p = skipLeadingWhitespace(p, end);
                if (p < end) {
                    if (*p != '>') {
                        return false;
                    }
                    state = State::InHeader;
                }
                break;
            case State::InHeader:
                p = readHeader(p, end);
                if (p < end) {
                    takeHeader();
                    state = State::InSequence;
                }
                break;
            case State::InSequence:
                p = findNextHeader(p, end);
                if (p < end) {
                    state = State::InHeader;
                }
                break;
        }
    }
    return true;
}

void RecordNameScanner::finish() {
    if (state == State::InHeader) {
        takeHeader();
        state = State::InSequence;
    }
}

const char* RecordNameScanner::skipLeadingWhitespace(const char* p, const char* end) {
    while (p < end && isWhitespace(*p)) {
        p++;
    }
    return p;
}

const char* RecordNameScanner::readHeader(const char* p, const char* end) {
    const char* lineEnd = p;
    while (lineEnd < end && !isLineBreak(*lineEnd)) {
        lineEnd++;
    }
    // The import refuses longer header lines; no name needs more.
    const qint64 room = kMaxFastaHeaderBytes - header.size();
    header.append(p, static_cast<int>(qMin<qint64>(room, lineEnd - p)));
    return lineEnd;
}

// Any '>' is taken for the next header. The import takes only one at the
// start of a line, and refuses a file with another: the names of such a file
// are not worth the scan's speed.
const char* RecordNameScanner::findNextHeader(const char* p, const char* end) {
    const void* found = std::memchr(p, '>', static_cast<size_t>(end - p));
    return found == nullptr ? end : static_cast<const char*>(found);
}

void RecordNameScanner::takeHeader() {
    names.append(fastaRecordName(header.constData(), header.size()));
    header.clear();
}

} // namespace

ScanFastaRecordsTask::ScanFastaRecordsTask(const GUrl& fastaUrl)
    : Task(tr("Read chromosome names of %1").arg(fastaUrl.fileName()), TaskFlag::None), fastaUrl(fastaUrl) {
    setProgressMode(ProgressManual);
}

void ScanFastaRecordsTask::run() {
    const QString urlText = fastaUrl.getURLString();
    // A missing file or a directory is named as such.
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(fastaUrl, stateInfo));
    if (adapter == nullptr) {
        return;
    }
    IOAdapterUtils::skipUtf8ByteOrderMark(adapter.get());
    RecordNameScanner scanner(recordNames);
    QByteArray block(static_cast<int>(kBlockSize), Qt::Uninitialized);
    stateInfo.setProgress(0);
    while (!stateInfo.isCanceled()) {
        const qint64 length = adapter->readBlock(block.data(), kBlockSize);
        if (adapter->hasReadError() || length < 0) {
            stateInfo.setError(adapter->hasReadError() ? adapter->getReadError()
                                                        : tr("Cannot read file %1").arg(urlText));
            return;
        }
        if (length == 0) {
            break;
        }
        if (!scanner.feed(block.constData(), length)) {
            stateInfo.setError(tr("%1 is not a FASTA file: it does not begin with a '>' header line").arg(urlText));
            return;
        }
        stateInfo.setProgress(adapter->progressPercent());
    }
    if (stateInfo.isCanceled()) {
        return;
    }
    scanner.finish();
    if (!scanner.sawRecord()) {
        stateInfo.setError(tr("FASTA file contains no sequence: %1").arg(urlText));
        return;
    }
    stateInfo.setProgress(kFinishedProgress);
}

} // namespace Gix
