#pragma once

#include <QByteArray>
#include <QString>

#include "GixCore/dbi/gixentity.h"

namespace Gix {

// One variant of a track. Variants are never addressed one by one: those
// read back from a database carry an empty id.
class GixVariant : public GixEntity {
public:
    GixVariant() = default;
    ~GixVariant() override;

    GixVariant(const GixVariant&) = default;
    GixVariant& operator=(const GixVariant&) = default;

    qint64 startPos = 0;
    qint64 endPos = 0;
    // Reference allele.
    QByteArray refData;
    // Observed allele.
    QByteArray obsData;
    QString publicId;
    // The id of the variant's record (GixVariantRecord): an imported row's
    // own row id, and in a row copied into a filter's results that of the
    // row it was copied from. Read back for every row, 0 where the session
    // keeps no records; written, the copy refers to that record.
    qint64 recordId = 0;
};

// An allele's bytes (refData, obsData) as text, up to the first zero byte.
QString alleleText(const QByteArray& bytes);

} // namespace Gix
