#pragma once

#include <QList>
#include <QObject>

#include "GixCore/globals/gurl.h"
#include "MorvFormat/featurewithkeys.h"
#include "MorvFormat/geneheader.h"

namespace Gix {

class GixOpStatus;
class IOAdapter;

// Reads the gene annotation format: a header line "#<name> <length> bp", then
// records of '~'-separated fields, each a two-byte key and its value, ended by
// a field starting with '>'. Each record becomes the gene, its coding region
// and its exons, in that order. Keeps no state between calls: the position is
// the adapter's. A Qt object only so its messages are translated in its own
// context.
class MorvGeneFormatReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeaderBytes = 1024;
    static constexpr int kMaxFieldBytes = 99999;

    static GeneHeader readGeneHeader(const GUrl& url, GixOpStatus& os);
    // Leaves the adapter at the line break before the first record.
    static GeneHeader readGeneHeader(IOAdapter* adapter, GixOpStatus& os);
    // An empty list with an error when there is no record left, or on a
    // malformed record or a failed read.
    static QList<FeatureWithKeys> readNextGene(IOAdapter* adapter, GixOpStatus& os);
};

} // namespace Gix
