/*
 * Imports VCF contents into a session and gives tests its "Default" view and the rows as texts.
 * load() has to come before open(), which uses the session it sets.
 */
#include "viewtest.h"

#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"

namespace Gix {

void ViewTest::load(const QList<QByteArray>& vcfFiles) {
    session = loadSession(createSession(QStringLiteral("session.morvs"), vcfFiles));
    // This ends only load(); the calling test runs on after the failure.
    ASSERT_NE(nullptr, session);
}

std::unique_ptr<VariantView> ViewTest::open(std::optional<GixVariantSortKey> sortKey, bool descending) {
    GixOpStatusImpl os;
    std::unique_ptr<VariantView> view = VariantView::open(session->getConnection(), session->database()->getConnection(),
                                                          QStringLiteral("Default"), sortKey, descending, os);
    EXPECT_EQ(QString(), os.getError());
    EXPECT_NE(nullptr, view);
    return view;
}

QStringList ViewTest::rows(const VariantView& view, qint64 first, qint64 count) {
    QStringList result;
    qint64 expected = first;
    GixOpStatusImpl os;
    // A negative count asks for as many rows as the view has, which from a later `first` reaches
    // past the end, where reading stops.
    view.readRows(first, count < 0 ? view.rowCount() : count, [&](qint64 row, const VariantRow& variantRow) {
        EXPECT_EQ(expected++, row);
        result.append(QStringLiteral("%1:%2 %3")
                          .arg(variantRow.chromosome)
                          .arg(variantRow.variant.startPos)
                          .arg(variantRow.variant.publicId));
        return true;
    }, os);
    EXPECT_EQ(QString(), os.getError());
    return result;
}

} // namespace Gix
