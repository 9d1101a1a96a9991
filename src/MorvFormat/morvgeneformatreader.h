#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

#include "GixCore/globals/gurl.h"
#include "MorvFormat/featurewithkeys.h"
#include "MorvFormat/geneheader.h"

namespace Gix {

class GixOpStatus;
class IOAdapter;

// Reads the gene annotation format: a header line "#<name> <length> bp", then
// records of '~'-separated fields, each a two-byte key and its value, ended by
// a field starting with '>' or by the end of the input. Each record becomes
// the gene, its coding regions and its exons, in that order. The position in
// the input is the adapter's; the reader keeps the line count for its
// messages, and what it noticed for warnings(). A Qt object only so its
// messages are translated in its own context.
//
// Fields are taken as they come: a second GN adds another name, a second LO
// sets the gene's strand and region again and adds another coding region, a
// second EB replaces the exon starts and every EE makes exons of the starts
// read last. The first LO token is not read. A record is refused, naming the
// file, the line and the gene, only when it cannot be read (a malformed field,
// region or exon list) or stored: without a location (LO) it has no region,
// and the feature index holds positions 0 to 2^31 - 1.
//
// What reads well but looks wrong is counted per kind, for one warning each:
// a coding region or an exon outside its gene, a gene past the end of its
// chromosome, a record repeating a GN, LO, EB or EE field or holding exon
// starts without ends, a gene name that an earlier record had, and a '#' line
// after the header. The last three are what files run together look like.
class MorvGeneFormatReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeaderBytes = 1024;
    static constexpr int kMaxFieldBytes = 99999;

    // Only the header, as the first kHeaderBytes of the file hold it.
    static GeneHeader readGeneHeader(const GUrl& url, GixOpStatus& os);

    // `adapter` is not owned; it must stay open while the reader reads.
    explicit MorvGeneFormatReader(IOAdapter* adapter);

    // Leaves the adapter at the line break before the first record.
    GeneHeader readHeader(GixOpStatus& os);
    // Genes are counted as past the chromosome's end beyond `length`; until
    // this is called, beyond the length the header gives.
    void setChromosomeLength(qint64 length);
    // An empty list with an error when there is no record left, or on a
    // malformed record or a failed read.
    QList<FeatureWithKeys> readNextGene(GixOpStatus& os);

    // One text per kind of what was counted so far, naming the file, the
    // count and the first place: "3 exons of FILE lie outside their gene
    // (first: line 12, gene X: 9..11 not within 2..10)".
    QStringList warnings() const;

private:
    struct Field {
        QByteArray key;
        QString value;
        // Where the field's text starts.
        qint64 lineNumber = 0;
    };

    enum Finding {
        CodingRegionOutsideGene,
        ExonOutsideGene,
        GenePastChromosomeEnd,
        RepeatedField,
        ExonStartsWithoutEnds,
        RepeatedGene,
        HeaderLineInside,
        FindingCount
    };

    struct Occurrences {
        qint64 count = 0;
        // "line 12, gene X: ...", of the first one.
        QString firstPlace;
    };

    // The fields of one record; an empty list at the end of the input.
    QList<Field> readFields(GixOpStatus& os);
    // Counts the lines starting with '#' in `bytes`, which start at `firstLine`.
    void noteHeaderLines(const QByteArray& bytes, qint64 length, qint64 firstLine);
    void note(Finding finding, qint64 line, const QString& geneName, const QString& detail = QString());
    // "<file>, line <lineNumber>: gene <geneName>: <message>", without the
    // gene while its name is not known.
    void setRecordError(qint64 lineNumber, const QString& geneName, const QString& message, GixOpStatus& os);

    IOAdapter* adapter;
    qint64 chromosomeLength = 0;
    // The line of the next byte to read.
    qint64 lineNumber = 1;
    std::array<Occurrences, FindingCount> findings;
    // The first name of every gene read, to tell a gene given twice.
    QSet<QString> geneNames;
};

} // namespace Gix
