#pragma once

#include <QList>
#include <QString>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/task.h"
#include "MorvFormat/featurewithkeys.h"

namespace Gix {

class GixDbi;
class IOAdapter;

// Stores the genes of one annotation file on the sequence named `alias` in a
// genome database: each gene as a top-level feature with its keys, its coding
// region and exons as its children with the gene's strand. The file's own
// header name is not compared with anything. Reading and storing go record
// by record, so memory holds one gene at a time, inside one transaction.
//
// The import succeeds when every record up to the end of the file is
// stored. A file without any record, an empty or malformed record anywhere,
// a read error or a missing sequence fail it, and a failed or canceled
// import stores none of the file's genes.
class ImportFeaturesTask : public Task {
    Q_OBJECT
public:
    ImportFeaturesTask(const GUrl& databaseUrl, const QString& alias, const GUrl& annotationUrl, bool createIfMissing);

    void run() override;

private:
    // The first sequence object named `alias`; empty with an error when
    // there is none.
    GixDataId findSequence(GixDbi* dbi);
    void importGenes(IOAdapter* adapter, GixDbi* dbi, const GixDataId& sequenceId);
    void storeGene(QList<FeatureWithKeys>& gene, GixDbi* dbi, const GixDataId& sequenceId);

    GixDbiRef dbiRef;
    QString alias;
    GUrl annotationUrl;
    bool createIfMissing;
};

} // namespace Gix
