#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include "GixCore/globals/gurl.h"
#include "MorvFormat/featurewithkeys.h"
#include "MorvFormat/geneheader.h"

namespace Gix {

class GixOpStatus;
class IOAdapter;

// Reads the gene annotation format: a header line "#<name> <length> bp", then
// records of '~'-separated fields, each a two-byte key and its value, ended by
// a field starting with '>'. Each record becomes the gene, its coding region
// and its exons, in that order. The position in the input is the adapter's;
// the reader keeps the header and the line count, for its checks and
// messages. A Qt object only so its messages are translated in its own
// context.
//
// A record must be whole and agree with the header: a location (LO) on the
// header's chromosome, within its length; the coding region and the exons
// within the gene; exon starts (EB) with their ends (EE); every field but a
// '>' one closed by its '~' (a last field without one is a file cut off);
// GN, LO, EB and EE at most once (a second one is the next record, whose '>'
// line is missing). Anything else is an error naming the file, the line and
// the gene.
class MorvGeneFormatReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeaderBytes = 1024;
    static constexpr int kMaxFieldBytes = 99999;

    // Only the header, as the first kHeaderBytes of the file hold it.
    static GeneHeader readGeneHeader(const GUrl& url, GixOpStatus& os);

    // `adapter` is not owned; it must stay open while the reader reads.
    explicit MorvGeneFormatReader(IOAdapter* adapter);

    // Leaves the adapter at the line break before the first record. Read the
    // header before the records: they are checked against it.
    GeneHeader readHeader(GixOpStatus& os);
    // An empty list with an error when there is no record left, or on a
    // malformed record or a failed read.
    QList<FeatureWithKeys> readNextGene(GixOpStatus& os);

private:
    struct Field {
        QByteArray key;
        QString value;
        // Where the field's text starts.
        qint64 lineNumber = 0;
    };

    // The fields of one record; an empty list at the end of the input.
    QList<Field> readFields(GixOpStatus& os);
    // "<file>, line <lineNumber>: gene <geneName>: <message>", without the
    // gene while its name is not known.
    void setRecordError(qint64 lineNumber, const QString& geneName, const QString& message, GixOpStatus& os);

    IOAdapter* adapter;
    GeneHeader header;
    // The names a location may give the header's chromosome ("1" for "chr1").
    QStringList headerNames;
    // The line of the next byte to read.
    qint64 lineNumber = 1;
};

} // namespace Gix
