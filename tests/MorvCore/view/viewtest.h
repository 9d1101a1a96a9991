#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "GixCore/dbi/gixvariantdbi.h"
#include "MorvCore/filters/filterstest.h"
#include "MorvCore/session.h"
#include "MorvCore/view/variantview.h"

namespace Gix {

// A session over the filters' genome (chr1 with GENEA ... GENEC, chr2 with
// GENED) and views of its imported SNPs.
class ViewTest : public FiltersTest {
protected:
    void load(const QList<QByteArray>& vcfFiles);
    // The "Default" view of the loaded session; fails the test on an error.
    std::unique_ptr<VariantView> open(std::optional<GixVariantSortKey> sortKey = std::nullopt,
                                      bool descending = false);
    // Rows first ... first + count - 1 as "chromosome:position id", checking
    // that they come numbered from `first` on.
    static QStringList rows(const VariantView& view, qint64 first = 0, qint64 count = -1);

    std::unique_ptr<Session> session;
};

} // namespace Gix
