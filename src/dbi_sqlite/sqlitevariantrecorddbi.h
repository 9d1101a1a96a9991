#pragma once

#include <QMutex>

#include "GixCore/dbi/variantrecorddbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

// The VariantFile, VariantRecord and VariantRecordLink tables. A record's id
// is its Variant row's; a row copied into a filter's results has a link row
// naming the record it refers to. The tables are made by the first addFile(),
// never with the schema, so that a database made without them keeps exactly
// the shape it had.
class SQLiteVariantRecordDbi : public VariantRecordDbi, public SQLiteChildDBICommon {
public:
    explicit SQLiteVariantRecordDbi(SQLiteDbi* dbi);
    ~SQLiteVariantRecordDbi() override;

    // Makes nothing: see the class comment.
    void initSqlSchema(GixOpStatus& status) override;
    void shutdown(GixOpStatus& status) override;

    // Asks the file once and keeps the answer, except while a transaction is
    // open on the connection: its tables may yet be rolled back.
    bool hasRecords(GixOpStatus& status) override;
    // In the caller's transaction, if any.
    void addFile(GixVariantFile& file, GixOpStatus& status) override;
    void updateFile(const GixVariantFile& file, GixOpStatus& status) override;
    QList<GixVariantFile> getFiles(GixOpStatus& status) override;
    QHash<GixDataId, qint64> getTrackFiles(const QList<GixDataId>& tracks, GixOpStatus& status) override;
    // Refuses to write records into a database without the tables.
    void addVariantsWithRecords(const GixVariantTrack& track, const QList<GixVariant>& variants,
                                QList<GixVariantRecord>& records, GixOpStatus& status) override;
    QList<GixVariantRecord> getRecords(const QList<qint64>& ids, bool withSamples, GixOpStatus& status) override;
    QHash<int, qint64> countKinds(const QList<GixDataId>& tracks, GixOpStatus& status) override;

    // hasRecords() for the variant child's reads, which have no status to
    // spare: an error answers false.
    bool recordTablesExist();

private:
    enum class Tables { Unknown, Absent, Present };
    QMutex tablesLock;
    Tables tables = Tables::Unknown;
    // Counts the creations of the tables, so that an answer read before one
    // is not kept after it.
    quint64 tablesGeneration = 0;
};

} // namespace Gix
