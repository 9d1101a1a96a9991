#include "MorvGui/report/singlesnpreportsnprecordsection.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvarianttrack.h"
#include "MorvGui/report/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

SnpRecordSection::SnpRecordSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SingleSnpReportSnpRecordSection"));
    grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setColumnStretch(1, 1);
}

namespace {

// Tracks are stored without a name of their own: one is the variants of one
// chromosome in one session file.
QString trackText(const GixVariantTrack& track, const QString& chromosomeName, const QString& sessionPath) {
    if (!track.name.isEmpty()) {
        return track.name;
    }
    const QString session = QFileInfo(sessionPath).fileName();
    if (session.isEmpty() || chromosomeName.isEmpty()) {
        return session.isEmpty() ? chromosomeName : session;
    }
    return SnpRecordSection::tr("%1 track of %2").arg(chromosomeName, session);
}

} // namespace

// A Simple SNP record has an end of its own; a VCF record's end is its start
// or 0, which says nothing more.
void SnpRecordSection::setRecord(const GixVariant& variant, const GixVariantTrack& track,
                                 const QString& chromosomeName, const QString& sessionPath) {
    const auto addIfAny = [this](const char* valueName, const QString& caption, const QString& value) {
        if (!value.isEmpty()) {
            addValueRow(grid, valueName, caption, value);
        }
    };
    addIfAny("recordChromosomeLabel", tr("Chromosome:"), chromosomeName);
    addValueRow(grid, "recordPositionLabel", tr("Position:"), groupedNumber(variant.startPos));
    if (variant.endPos > variant.startPos) {
        addValueRow(grid, "recordEndLabel", tr("End:"), groupedNumber(variant.endPos));
    }
    addIfAny("recordIdLabel", tr("ID:"), variant.publicId);
    addIfAny("recordReferenceLabel", tr("Reference:"), alleleText(variant.refData));
    addIfAny("recordObservedLabel", tr("Observed:"), alleleText(variant.obsData));
    addIfAny("recordTrackLabel", tr("Track:"), trackText(track, chromosomeName, sessionPath));
}

} // namespace SingleSnpReportNS
} // namespace Gix
