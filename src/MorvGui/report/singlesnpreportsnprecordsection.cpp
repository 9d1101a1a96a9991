#include "MorvGui/report/singlesnpreportsnprecordsection.h"

#include <QColor>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QStringList>

#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvarianttrack.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "MorvFormat/vcf/vcfheader.h"
#include "MorvFormat/vcf/vcfrecord.h"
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

const QByteArray kPassFilter("PASS");
const QColor kDescriptionColor(110, 110, 110);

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

// Each filter of the list on a line of its own, with its description.
QString filterText(const QByteArray& filter, const VcfHeader& header) {
    if (filter.isEmpty()) {
        return SnpRecordSection::tr(". (no filters applied)");
    }
    QStringList lines;
    for (const QByteArray& id : filter.split(';')) {
        const QString description = header.filterDescriptions().value(id);
        if (!description.isEmpty()) {
            lines.append(QString::fromUtf8(id) + QStringLiteral(" \u2013 ") + description);
        } else if (id == kPassFilter) {
            lines.append(SnpRecordSection::tr("PASS \u2013 all filters passed"));
        } else {
            lines.append(QString::fromUtf8(id));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The alleles that a field of Number `number` has a value for, REF first:
// one label per ALT (A), per allele (R) or per genotype in VCF's order (G,
// diploid, or haploid when there are as many values as alleles). Empty when
// the values are not of that count, which are then shown as they are.
QStringList alleleLabels(VcfFieldDef::Number number, const QStringList& alleles, int valueCount) {
    const int alleleCount = int(alleles.size());
    switch (number) {
    case VcfFieldDef::Number::PerAltAllele:
        return valueCount == alleleCount - 1 ? alleles.mid(1) : QStringList();
    case VcfFieldDef::Number::PerAllele:
        return valueCount == alleleCount ? alleles : QStringList();
    case VcfFieldDef::Number::PerGenotype: {
        if (valueCount == alleleCount) {
            return alleles;
        }
        if (valueCount != alleleCount * (alleleCount + 1) / 2) {
            return {};
        }
        QStringList genotypes;
        for (int second = 0; second < alleleCount; second++) {
            for (int first = 0; first <= second; first++) {
                genotypes.append(alleles.at(first) + QLatin1Char('/') + alleles.at(second));
            }
        }
        return genotypes;
    }
    default:
        return {};
    }
}

QString valuesText(const VcfValues& values, const VcfFieldDef& field, const QStringList& alleles) {
    if (values.kind == VcfValues::Kind::Flag) {
        return SnpRecordSection::tr("yes");
    }
    const QString text = values.toText();
    const QStringList elements = text.split(QLatin1Char(','));
    const QStringList labels = alleleLabels(field.number, alleles, int(elements.size()));
    if (labels.isEmpty() || elements.size() < 2) {
        return text;
    }
    QStringList byAllele;
    for (int i = 0; i < elements.size(); i++) {
        byAllele.append(labels.at(i) + QStringLiteral(": ") + elements.at(i));
    }
    return byAllele.join(QStringLiteral(", "));
}

// REF, then each ALT, each cut to a label's length.
QStringList alleleNames(const GixVariant& variant) {
    QStringList names{shortAllele(alleleText(variant.refData))};
    const QString alts = alleleText(variant.obsData);
    if (alts.isEmpty() || alts == QLatin1String(".")) {
        return names;
    }
    for (const QString& alt : alts.split(QLatin1Char(','))) {
        names.append(shortAllele(alt));
    }
    return names;
}

void applyDescriptionStyle(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kDescriptionColor);
    label->setPalette(palette);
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

void SnpRecordSection::setKinds(int kinds) {
    if (kinds != 0) {
        addValueRow(grid, "recordTypeLabel", tr("Type:"), VariantKinds::names(kinds));
    }
}

void SnpRecordSection::setSourceFile(const GixVariantFile& file) {
    if (file.path.isEmpty()) {
        return;
    }
    QLabel* value = addValueRow(grid, "recordFileLabel", tr("File:"), file.path);
    value->setToolTip(file.format);
}

void SnpRecordSection::setFields(const VcfRecord& record, const VcfHeader& header, const GixVariant& variant) {
    addValueRow(grid, "recordQualLabel", tr("QUAL:"), record.qualText());
    addValueRow(grid, "recordFilterLabel", tr("FILTER:"), filterText(record.filter(), header));
    addInfoFields(record, header, variant);
}

void SnpRecordSection::setNoRecordData(const QString& reason) {
    QLabel* value = addValueRow(grid, "recordNoDataLabel", tr("Record:"), reason);
    applyDescriptionStyle(value);
}

// A grid of its own in the value column: key, value and description, a row
// per field in the record's order.
void SnpRecordSection::addInfoFields(const VcfRecord& record, const VcfHeader& header, const GixVariant& variant) {
    const QList<int> keys = record.infoKeys();
    if (keys.isEmpty()) {
        addValueRow(grid, "recordInfoLabel", tr("INFO:"), tr(". (none)"));
        return;
    }
    const QStringList alleles = alleleNames(variant);
    const int row = grid->rowCount();
    QLabel* caption = createCaptionLabel(this, "recordInfoCaption", tr("INFO:"));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    grid->addWidget(caption, row, 0);
    auto* fields = new QGridLayout();
    fields->setObjectName(QStringLiteral("infoLayout"));
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setColumnStretch(2, 1);
    grid->addLayout(fields, row, 1);
    for (int key : keys) {
        const VcfFieldDef field = header.infoFields().value(key);
        const QString id = QString::fromUtf8(field.id);
        const int fieldRow = fields->rowCount() == 1 && fields->itemAtPosition(0, 0) == nullptr ? 0 : fields->rowCount();
        QLabel* keyLabel = createCaptionLabel(this, QByteArray("infoKey_" + field.id).constData(), id);
        keyLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QString text = valuesText(record.info(key), field, alleles);
        QString toolTip;
        if (text.size() > kShownValueLength) {
            toolTip = text;
            text = text.left(kShownValueLength - 1) + QChar(0x2026);
        }
        QLabel* valueLabel = createValueLabel(this, QByteArray("infoValue_" + field.id).constData(), text);
        valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A short value stays on one line and sets its column's width; a
        // long one wraps rather than pushing the descriptions out of sight.
        valueLabel->setWordWrap(text.size() > kWrappedValueLength);
        valueLabel->setToolTip(toolTip);
        const QString description =
            field.declared ? field.description : tr("not declared in the file's header");
        QLabel* descriptionLabel =
            createValueLabel(this, QByteArray("infoDescription_" + field.id).constData(), description);
        descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        descriptionLabel->setWordWrap(true);
        applyDescriptionStyle(descriptionLabel);
        fields->addWidget(keyLabel, fieldRow, 0);
        fields->addWidget(valueLabel, fieldRow, 1);
        fields->addWidget(descriptionLabel, fieldRow, 2);
    }
}

} // namespace SingleSnpReportNS
} // namespace Gix
