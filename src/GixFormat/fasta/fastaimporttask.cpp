/*
 * Streams a FASTA input into a database. run() opens the input and the connection, then passes the
 * task itself to parseFasta, which calls back with header lines and sequence chunks. A header
 * creates a sequence object and leaves its id in currentSequenceId; the chunks that follow are
 * appended to that object, so a record's header has to be stored before its data.
 */
#include "GixFormat/fasta/fastaimporttask.h"

#include <QByteArray>

#include "GixCore/dbi/gixattributedbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixFormat/fasta/fastafileadapter.h"

namespace Gix {

FastaImportTask::FastaImportTask(const GUrl& fastaUrl, const QString& dbiFactoryId, const QString& dbiUrl,
                                 bool createIfMissing, const QString& name)
    : Task(name.isEmpty() ? tr("Fasta import") : name, TaskFlag::None),
      fastaUrl(fastaUrl),
      dbiRef(dbiFactoryId, dbiUrl),
      createIfMissing(createIfMissing) {
}

FastaImportTask::~FastaImportTask() = default;

void FastaImportTask::run() {
    std::unique_ptr<IOAdapter> input(IOAdapterUtils::openAdapter(fastaUrl, stateInfo));
    if (input == nullptr) {
        return;
    }
    // The input is opened first, so a file that cannot be opened ends the task before the database
    // is connected to or, with createIfMissing, created.
    connection = std::make_unique<GixDbiConnection>(dbiRef, createIfMissing, stateInfo);
    if (!stateInfo.isCanceledOrFailed()) {
        FastaParserSettings settings;
        settings.chunkSize = kChunkSize;
        adapter = input.get();
        parseFasta(input.get(), this, settings, stateInfo);
        // The adapter is destroyed when run() returns, so the member must not keep pointing at it.
        // finishImport already gets null from getAdapter().
        adapter = nullptr;
        if (!stateInfo.isCanceledOrFailed()) {
            finishImport(stateInfo);
        }
    }
    connection.reset();
}

void FastaImportTask::finishImport(GixOpStatus& os) {
    Q_UNUSED(os);
}

void FastaImportTask::onFastaData(qint64 position, bool isSequence, const char* data, int length, GixOpStatus& os) {
    Q_UNUSED(position);
    FileNamingStatus stored = storageStatus(os);
    if (isSequence) {
        appendSequenceData(data, length, stored);
    } else {
        storeHeader(data, length, stored);
    }
}

void FastaImportTask::storeHeader(const char* data, int length, GixOpStatus& os) {
    currentHeader = QString::fromUtf8(data, length);
    GixSequence sequence;
    sequence.name = currentHeader;
    connection->dbi->getSequenceDbi()->createSequenceObject(sequence, QString(), os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    GixAttributeDbi* attributeDbi = connection->dbi->getAttributeDbi();
    GixStringAttribute header(sequence.id, QLatin1String(kHeaderAttribute), currentHeader);
    attributeDbi->createStringAttribute(header, os);
    GixStringAttribute file(sequence.id, QLatin1String(kFileAttribute), fastaUrl.getURLString());
    attributeDbi->createStringAttribute(file, os);
    currentSequenceId = sequence.id;
}

void FastaImportTask::appendSequenceData(const char* data, int length, GixOpStatus& os) {
    GixSequenceDbi* sequenceDbi = connection->dbi->getSequenceDbi();
    const GixSequence sequence = sequenceDbi->getSequenceObject(currentSequenceId, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    // The empty region at the current end makes this an append. A record of 2500000 bytes arrives
    // as chunks of 1048576, 1048576 and 402848 bytes, written at 0, 1048576 and 2097152. The
    // position comes from the stored length, read anew for each chunk.
    sequenceDbi->updateSequenceData(currentSequenceId, GixRegion(sequence.length, 0), QByteArray(data, length), os);
    // A chunk is a mebibyte: asking the file for its size costs nothing beside it.
    if (adapter != nullptr) {
        os.setProgress(adapter->progressPercent());
    }
}

} // namespace Gix
