#pragma once

#include <memory>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/task.h"
#include "GixCore/util/filenamingstatus.h"
#include "GixFormat/fasta/fastaparsercallback.h"

namespace Gix {

class GixDbiConnection;
class IOAdapter;

// Stores every record of a FASTA file as a sequence object named by its
// header line, with the raw header (UTF-8 text) in a "fasta-header"
// attribute and the file's URL in a "fasta-file" attribute. Sequence data
// reaches the database in appended 1 MiB chunks, so memory stays flat
// whatever the chromosome's length.
class FastaImportTask : public Task, public FastaParserCallback {
    Q_OBJECT
public:
    static constexpr int kChunkSize = 1048576;
    static constexpr const char* kHeaderAttribute = "fasta-header";
    // Where a chromosome came from, for messages about a later one.
    static constexpr const char* kFileAttribute = "fasta-file";

    FastaImportTask(const GUrl& fastaUrl, const QString& dbiFactoryId, const QString& dbiUrl, bool createIfMissing,
                    const QString& name = QString());
    ~FastaImportTask() override;

    void run() override;
    void onFastaData(qint64 position, bool isSequence, const char* data, int length, GixOpStatus& os) override;

protected:
    // Once every record is stored without an error, while the connection is
    // still open.
    virtual void finishImport(GixOpStatus& os);

    const GUrl& getFastaUrl() const { return fastaUrl; }
    GixDbiConnection* getConnection() const { return connection.get(); }
    const GixDataId& getCurrentSequenceId() const { return currentSequenceId; }
    // The input being parsed; null outside run().
    IOAdapter* getAdapter() const { return adapter; }
    // For the storage calls: their errors name the database, not the
    // FASTA file that the task's name gives.
    FileNamingStatus storageStatus(GixOpStatus& os) const { return FileNamingStatus(os, dbiRef.dbiId); }

private:
    void storeHeader(const char* data, int length, GixOpStatus& os);
    void appendSequenceData(const char* data, int length, GixOpStatus& os);

    GUrl fastaUrl;
    GixDbiRef dbiRef;
    bool createIfMissing;
    std::unique_ptr<GixDbiConnection> connection;
    IOAdapter* adapter = nullptr;
    QString currentHeader;
    GixDataId currentSequenceId;
};

} // namespace Gix
