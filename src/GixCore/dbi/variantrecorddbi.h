#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "GixCore/dbi/gixchilddbi.h"
#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvarianttrack.h"

namespace Gix {

class GixOpStatus;

// A file a session's variants were imported from, as the import read it.
struct GixVariantFile {
    qint64 id = 0;
    // As the import was given it.
    QString path;
    // The SNP format's id in its registry: "VCF4", "Simple SNP format".
    QString format;
    // Every header line as read, each with its LF: the "##" lines and the
    // "#CHROM" line. Empty for a format without a header.
    QByteArray header;
    QStringList samples;
    // INFO and FORMAT keys the header does not declare, in the order they
    // were first met: the record codec numbers keys by the header's, then by
    // these.
    QStringList extraInfoKeys;
    QStringList extraFormatKeys;
    // The CHROM names as the file writes them, in the order first met: a
    // record names its chromosome by its index here, so that an export
    // writes the name the file had rather than the genome's.
    QStringList chromosomes;
};

// What is kept of one imported variant beside its Variant row. Its id is
// that row's id; rows copied into a filter's results refer to it through
// GixVariant::recordId.
struct GixVariantRecord {
    qint64 id = 0;
    qint64 file = 0;
    // The VariantKinds mask of its alleles.
    int kinds = 0;
    // QUAL, FILTER, INFO and the chromosome's index, as the record codec
    // encodes them.
    QByteArray site;
    // FORMAT and every sample's values, as the record codec encodes them;
    // empty for a record without samples, and when not asked for.
    QByteArray samples;
};

// Storage of what sessions keep of each imported variant besides its place
// and alleles: the files with their headers and samples, and a record per
// variant. Sessions made before it have none of its tables; they are made at
// the first addFile(), so such a session opens and reads unchanged, with no
// records. Operations handed a failed status do nothing.
class VariantRecordDbi : public GixChildDbi {
public:
    explicit VariantRecordDbi(GixDbi* rootDbi);
    ~VariantRecordDbi() override;

    // False for a database without the record tables.
    virtual bool hasRecords(GixOpStatus& status) = 0;

    // Stores a file and fills its id, making the tables when there are none.
    virtual void addFile(GixVariantFile& file, GixOpStatus& status) = 0;
    // Stores the file's keys and chromosomes met since it was added; its
    // other fields stay.
    virtual void updateFile(const GixVariantFile& file, GixOpStatus& status) = 0;
    // Every file, in the order added; none without the tables.
    virtual QList<GixVariantFile> getFiles(GixOpStatus& status) = 0;
    // The file of each track that has records: an imported track and the
    // result tracks copied from it. Tracks without records are not listed.
    virtual QHash<GixDataId, qint64> getTrackFiles(const QList<GixDataId>& tracks, GixOpStatus& status) = 0;

    // Appends `variants` to the stored track as GixVariantDbi::addVariantsToTrack
    // does, and `records[i]` as the record of variants[i], with its id set
    // to that new row's, in the same transaction. Both lists have the same
    // length.
    virtual void addVariantsWithRecords(const GixVariantTrack& track, const QList<GixVariant>& variants,
                                        QList<GixVariantRecord>& records, GixOpStatus& status) = 0;

    // The records with these ids, in the order asked; an id without a record
    // gives a record with id 0. With `withSamples` false their samples stay
    // unread, which a session with thousands of samples needs for anything
    // but one record's report.
    virtual QList<GixVariantRecord> getRecords(const QList<qint64>& ids, bool withSamples, GixOpStatus& status) = 0;

    // How many variants of the tracks have each kinds mask; those without a
    // record count under 0.
    virtual QHash<int, qint64> countKinds(const QList<GixDataId>& tracks, GixOpStatus& status) = 0;
};

} // namespace Gix
