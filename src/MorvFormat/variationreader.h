#pragma once

#include <QObject>

#include "MorvFormat/referencecheck.h"

namespace Gix {

class GixDbi;
class GixOpStatus;
class IOAdapter;

// Reads one SNP file into a session database: one variant track per
// chromosome, each registered as an "initial_track" of the filtered-track
// table. Chromosome names are resolved among the genome database's
// sequences. Keeps no state between calls, so imports may share a reader.
// Variants are stored as they are read, in one transaction for the file:
// memory stays flat however large the file, and a file that fails or is
// canceled half-way stores nothing.
class VariationReader : public QObject {
    Q_OBJECT
public:
    // Refuses a file most of whose REFs disagree with the genome.
    void readVariants(IOAdapter* adapter, GixDbi* sessionDbi, GixDbi* genomeDbi, GixOpStatus& os);
    // As above, but with ReferenceCheck::Warn such a file is stored, with a
    // warning. True when the file was refused for its REFs alone, the error
    // on `os` saying so: read with ReferenceCheck::Warn it would be stored.
    virtual bool readVariants(IOAdapter* adapter, GixDbi* sessionDbi, GixDbi* genomeDbi,
                              ReferenceCheck referenceCheck, GixOpStatus& os) = 0;

protected:
    explicit VariationReader(QObject* parent = nullptr);
};

} // namespace Gix
