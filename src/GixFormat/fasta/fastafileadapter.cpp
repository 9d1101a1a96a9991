#include "GixFormat/fasta/fastafileadapter.h"

#include <QByteArray>
#include <QCoreApplication>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/ioadapter.h"
#include "GixFormat/fasta/fastaparsercallback.h"

namespace Gix {

namespace {

constexpr int kLineBufferSize = 4096;
constexpr int kMaxReadBytes = kLineBufferSize - 1;

const TerminatorSet& headerStart() {
    static const TerminatorSet set = [] {
        TerminatorSet result;
        result.set(static_cast<unsigned char>('>'));
        return result;
    }();
    return set;
}

const TerminatorSet& nonWhitespace() {
    static const TerminatorSet set = ~TerminatorSets::whitespace();
    return set;
}

bool isWhitespace(char c) {
    return TerminatorSets::whitespace().test(static_cast<unsigned char>(c));
}

// A read error is no end of the input: the rest of the file is missing.
bool failedRead(IOAdapter* adapter, GixOpStatus& os) {
    if (!adapter->hasReadError()) {
        return false;
    }
    os.setError(adapter->getReadError());
    return true;
}

// Reads the sequence bytes of one record, handing on full chunks as they fill.
void readSequence(IOAdapter* adapter, FastaParserCallback* callback, int chunkSize, char* line, GixOpStatus& os) {
    QByteArray chunk;
    chunk.reserve(chunkSize);
    qint64 chunkPosition = adapter->position();
    while (true) {
        const qint64 pieceLength = adapter->readUntil(line, kMaxReadBytes, headerStart(), TerminatorMode::Exclude);
        if (failedRead(adapter, os)) {
            return;
        }
        if (pieceLength == 0) {
            if (!chunk.isEmpty()) {
                callback->onFastaData(chunkPosition, true, chunk.constData(), chunk.size(), os);
            }
            return;
        }
        if (chunk.size() + pieceLength < chunkSize) {
            for (qint64 i = 0; i < pieceLength; i++) {
                if (!isWhitespace(line[i])) {
                    chunk.append(line[i]);
                }
            }
        } else {
            qint64 examined = 0;
            while (examined < pieceLength && chunk.size() < chunkSize) {
                if (!isWhitespace(line[examined])) {
                    chunk.append(line[examined]);
                }
                examined++;
            }
            if (examined < pieceLength) {
                adapter->skip(examined - pieceLength);
            }
            if (chunk.size() == chunkSize) {
                callback->onFastaData(chunkPosition, true, chunk.constData(), chunk.size(), os);
                chunk.clear();
                chunkPosition = adapter->position();
            }
        }
        if (os.isCanceledOrFailed()) {
            return;
        }
    }
}

} // namespace

void parseFasta(IOAdapter* adapter, FastaParserCallback* callback, const FastaParserSettings& settings, GixOpStatus& os) {
    RECOVERY_CHECK(adapter != nullptr, QStringLiteral("IO adapter is NULL!"), );
    RECOVERY_CHECK(adapter->isOpen(), QStringLiteral("IO adapter is not open %1").arg(adapter->urlText()), );
    RECOVERY_CHECK(callback != nullptr, QStringLiteral("FastaParserCallback is NULL!"), );
    char line[kLineBufferSize];
    while (true) {
        adapter->readUntil(line, kMaxReadBytes, nonWhitespace(), TerminatorMode::Exclude);
        const qint64 headerPosition = adapter->position();
        bool lineBreakFound = false;
        const qint64 headerLength =
            adapter->readUntil(line, kMaxReadBytes, TerminatorSets::lineBreaks(), TerminatorMode::Include, &lineBreakFound);
        if (failedRead(adapter, os)) {
            return;
        }
        if (headerLength == 0) {
            return;
        }
        if (!lineBreakFound) {
            os.setError(QCoreApplication::translate("Format10N", "Line is too long"));
            return;
        }
        callback->onFastaData(headerPosition, false, line, static_cast<int>(headerLength), os);
        RECOVERY_CHECK(!os.hasError(), os.getError(), );
        readSequence(adapter, callback, settings.chunkSize, line, os);
        if (os.isCanceledOrFailed() || adapter->atEnd()) {
            return;
        }
    }
}

} // namespace Gix
