#pragma once

#include <QList>
#include <QString>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/task.h"
#include "MorvFormat/annotationformat.h"
#include "MorvFormat/featurewithkeys.h"
#include "MorvFormat/geneheader.h"

namespace Gix {

class GixDbi;
class GixOpStatus;
class IOAdapter;
class MorvGeneFormatReader;

// Stores the genes of one annotation file in a genome database: each gene (a
// transcript, in GTF, GFF3 and BED) as a top-level feature with its keys, its
// coding region and exons as its children with the gene's strand.
//
// With an `alias`, the file is in the gene format and its genes go on the
// sequence of that name; the file's own header name is not compared with
// anything. Without one, the file names its chromosomes itself: a gene
// format file by its header, a GTF, GFF3 or BED file (told apart by content)
// per record, each matched with the genome's names as ChromosomeNameResolver
// does. Records of a chromosome the genome lacks are skipped and counted in
// a warning; a file none of whose records matches fails, and so does a GTF,
// GFF3 or BED transcript past its chromosome's end. A gene format file is
// read as it is written: a header length other than the chromosome's, and
// what MorvGeneFormatReader counts, are warnings of a file that is stored.
//
// The import succeeds when every record up to the end of the file is
// stored. A file without any record, an empty or malformed record anywhere,
// a read error or a missing sequence fail it, and a failed or canceled
// import stores none of the file's genes: everything is written in one
// transaction. Errors of the storage name the database file.
class ImportFeaturesTask : public Task {
    Q_OBJECT
public:
    ImportFeaturesTask(const GUrl& databaseUrl, const QString& alias, const GUrl& annotationUrl, bool createIfMissing);

    void run() override;

private:
    struct Chromosome {
        GixDataId id;
        QString name;
        qint64 length = 0;
    };

    // Storage errors go on `stored`, which names the database; the others
    // on the task's status.

    // The first sequence object named `name`; empty with an error when
    // there is none.
    Chromosome findSequence(GixDbi* dbi, const QString& name, GixOpStatus& stored);
    // The chromosome a gene format file's header names, as
    // ChromosomeNameResolver matches it.
    Chromosome chromosomeOfHeader(GixDbi* dbi, const GeneHeader& header, GixOpStatus& stored);
    // The gene format's records, all on one sequence.
    void importGenes(MorvGeneFormatReader& reader, IOAdapter* adapter, GixDbi* dbi, const GixDataId& sequenceId,
                     GixOpStatus& stored);
    void importTranscripts(AnnotationFormat format, IOAdapter* adapter, GixDbi* dbi, GixOpStatus& stored);
    void storeGene(QList<FeatureWithKeys>& gene, GixDbi* dbi, const GixDataId& sequenceId, GixOpStatus& stored);

    GixDbiRef dbiRef;
    QString alias;
    GUrl annotationUrl;
    bool createIfMissing;
};

} // namespace Gix
