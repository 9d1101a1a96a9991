#pragma once

#include "GixCore/dbi/gixsequencedbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

// The Sequence and SequenceData tables: one metadata row per sequence and
// its bytes in contiguous chunks of at most ChunkSize bytes covering 0 to
// length. An update rewrites the chunks it touches, cut into ChunkSize
// pieces from the start of the first one, so a sequence appended to in
// small blocks keeps full chunks. A full chunk that ends where the update
// starts would be cut again exactly as it is, and stays untouched.
class SQLiteSequenceDbi : public GixSequenceDbi, public SQLiteChildDBICommon {
public:
    static constexpr qint64 ChunkSize = 1048576;

    explicit SQLiteSequenceDbi(SQLiteDbi* dbi);
    ~SQLiteSequenceDbi() override;

    void initSqlSchema(GixOpStatus& status) override;

    GixSequence getSequenceObject(const GixDataId& id, GixOpStatus& status) override;
    // Timed and counted in the counters "SQLiteSequenceDbi::getSequenceData"
    // and "SQLiteSequenceDbi::getSequenceData -> calls".
    QByteArray getSequenceData(const GixDataId& id, const GixRegion& region, GixOpStatus& status) override;
    void createSequenceObject(GixSequence& sequence, const QString& folder, GixOpStatus& status) override;
    void updateSequenceObject(GixSequence& sequence, GixOpStatus& status) override;
    void updateSequenceData(const GixDataId& id, const GixRegion& region, const QByteArray& data,
                            GixOpStatus& status) override;

private:
    QByteArray readChunks(const GixDataId& id, const GixRegion& region, GixOpStatus& status);
    // `count` bytes from `offset` of the chunk in row `rowId`; false, with the
    // error on `status`, when SQLite cannot read them. Under the connection
    // lock.
    bool readChunkBytes(qint64 rowId, qint64 offset, char* target, qint64 count, GixOpStatus& status);
    void limitScanCache();
    // updateSequenceData's work, in one transaction.
    void replaceRegion(const GixDataId& id, const GixRegion& region, const QByteArray& data, GixOpStatus& status);
};

} // namespace Gix
