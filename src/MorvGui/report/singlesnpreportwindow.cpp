#include "MorvGui/report/singlesnpreportwindow.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "MorvCore/database.h"
#include "MorvCore/genes/geneinfo.h"
#include "MorvCore/session.h"
#include "MorvFormat/variationreaderregistry.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "MorvFormat/vcf/vcfheader.h"
#include "MorvFormat/vcf/vcfrecord.h"
#include "MorvGui/report/singlesnpreportgeneralinformationsection.h"
#include "MorvGui/report/singlesnpreportgenesection.h"
#include "MorvGui/report/singlesnpreportoverviewwidget.h"
#include "MorvGui/report/singlesnpreportsamplessection.h"
#include "MorvGui/report/singlesnpreportsectionwidget.h"
#include "MorvGui/report/singlesnpreportsnprecordsection.h"
#include "MorvGui/report/singlesnpreportstyle.h"

namespace Gix {

using namespace SingleSnpReportNS;

namespace {

const QColor kPublicIdColor(112, 146, 190);
const int kPublicIdPointSize = 16;

// The genes at the variant's start on `sequenceId`. A lookup error only
// leaves the report without genes, so it stays on a status of our own.
QList<GeneInfo> genesAt(const GixVariant& variant, const GixDataId& sequenceId) {
    const Session* session = AppContext::instance->getSession();
    const Database* database = session == nullptr ? nullptr : session->database();
    GixDbi* dbi = database == nullptr ? nullptr : database->dbi();
    GixFeatureDbi* featureDbi = dbi == nullptr ? nullptr : dbi->getFeatureDbi();
    if (featureDbi == nullptr) {
        return {};
    }
    GixOpStatusImpl os;
    return findGenes(GixRegion(variant.startPos, 1), sequenceId, featureDbi, os);
}

// What the session keeps of the variant's line, with the file it came
// from. No record (id 0) for a session made before records were kept; the
// error of a read that failed, which the record section shows.
struct StoredRecord {
    GixVariantRecord record;
    GixVariantFile file;
    QString error;
};

// One record with all its samples: a read of a few milliseconds even at
// thousands of samples, done here as the genes' lookup is.
StoredRecord readRecord(const GixVariant& variant) {
    StoredRecord stored;
    const Session* session = AppContext::instance->getSession();
    GixDbi* dbi = session == nullptr ? nullptr : session->dbi();
    VariantRecordDbi* records = dbi == nullptr ? nullptr : dbi->getVariantRecordDbi();
    if (records == nullptr || variant.recordId == 0) {
        return stored;
    }
    GixOpStatusImpl os;
    if (!records->hasRecords(os)) {
        stored.error = os.getError();
        return stored;
    }
    const QList<GixVariantRecord> found = records->getRecords({variant.recordId}, true, os);
    const QList<GixVariantFile> files = os.hasError() ? QList<GixVariantFile>() : records->getFiles(os);
    if (os.hasError()) {
        stored.error = os.getError();
        return stored;
    }
    if (found.isEmpty() || found.first().id == 0) {
        return stored;
    }
    stored.record = found.first();
    for (const GixVariantFile& file : files) {
        if (file.id == stored.record.file) {
            stored.file = file;
        }
    }
    return stored;
}

// The record section's rows past the Variant row's, and the samples' section
// when the record has samples.
void addRecordData(const GixVariant& variant, const StoredRecord& stored, SnpRecordSection* section,
                   QWidget* contents, QVBoxLayout* sections) {
    const GixVariantRecord& record = stored.record;
    section->setKinds(record.id != 0 ? record.kinds : VariantKinds::classify(variant.refData, variant.obsData));
    section->setSourceFile(stored.file);
    if (!stored.error.isEmpty()) {
        section->setNoRecordData(SnpRecordSection::tr("The record could not be read: %1").arg(stored.error));
        return;
    }
    if (record.id == 0) {
        section->setNoRecordData(SnpRecordSection::tr(
            "No record data: the session keeps only the position and alleles of this variant (it was made "
            "before Morv kept whole records)."));
        return;
    }
    if (stored.file.format != QLatin1String(VariationReaderRegistry::kVcf4Format)) {
        section->setNoRecordData(
            SnpRecordSection::tr("No record data: a file of the %1 has only positions and alleles.")
                .arg(stored.file.format.isEmpty() ? SnpRecordSection::tr("unknown format") : stored.file.format));
        return;
    }
    VcfRecord decoded;
    if (!decoded.read(record)) {
        section->setNoRecordData(SnpRecordSection::tr("The record's stored data is damaged and cannot be read."));
        return;
    }
    const VcfHeader header = VcfHeader::fromFile(stored.file);
    section->setFields(decoded, header, variant);
    if (!decoded.hasSamples()) {
        return;
    }
    auto* samples = new SamplesSection(contents, decoded, header, alleleText(variant.refData).toUtf8(),
                                       alleleText(variant.obsData).toUtf8());
    const int count = decoded.sampleCount();
    const QString title = count == 1 ? QStringLiteral("Samples (1)")
                                     : QStringLiteral("Samples (%1)").arg(groupedNumber(count));
    sections->addWidget(new SectionWidget(contents, title, samples));
}

QString sessionPath() {
    const Session* session = AppContext::instance->getSession();
    return session == nullptr || session->dbi() == nullptr ? QString() : session->dbi()->getDbiRef().dbiId;
}

void setWhiteBackground(QWidget* window) {
    QPalette palette = window->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Window, Qt::white);
    }
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

QLabel* createPublicIdLabel(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("SNP ID"), parent);
    label->setObjectName(QStringLiteral("publicIdLabel"));
    applyHeadingStyle(label, kPublicIdColor);
    QFont font = label->font();
    font.setPointSize(kPublicIdPointSize);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

SingleSnpReportWindow::SingleSnpReportWindow(const GixVariant& snp, const GixVariantTrack& track,
                                             const QString& chromosomeName)
    : MWMDIWindow(QStringLiteral("SNP Report: %1").arg(snp.publicId)), variant(snp) {
    const QList<GeneInfo> genes = genesAt(variant, track.sequence);

    resize(710, 344);
    setWhiteBackground(this);
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    windowLayout->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFrameShadow(QFrame::Plain);
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 709, 343);
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    QLabel* publicIdLabel = createPublicIdLabel(contents);
    publicIdLabel->setText(QStringLiteral("SNP ") + variant.publicId);
    contentsLayout->addWidget(publicIdLabel);
    auto* sections = new QVBoxLayout();
    sections->setObjectName(QStringLiteral("verticalLayout"));
    sections->setContentsMargins(15, 0, 0, 0);
    contentsLayout->addLayout(sections);
    contentsLayout->addItem(new QSpacerItem(20, 50, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scrollArea->setWidget(contents);
    windowLayout->addWidget(scrollArea);

    auto* general = new GeneralInformationSection(contents);
    general->setChromosome(chromosomeName);
    general->setPosition(variant.startPos);
    auto* overview = new OverviewWidget(general);
    overview->setGenes(genes);
    overview->setVariant(variant);
    overview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    general->addOverview(overview);
    sections->addWidget(new SectionWidget(contents, QStringLiteral("General information"), general));

    for (const GeneInfo& gene : genes) {
        auto* geneSection = new GeneSection(contents);
        geneSection->setGene(gene, variant.startPos);
        sections->addWidget(
            new SectionWidget(contents, QStringLiteral("Gene ") + GeneSection::displayName(gene), geneSection));
    }

    auto* record = new SnpRecordSection(contents);
    record->setRecord(variant, track, chromosomeName, sessionPath());
    sections->addWidget(new SectionWidget(contents, QStringLiteral("SNP record"), record));
    addRecordData(variant, readRecord(variant), record, contents, sections);
}

SingleSnpReportWindow::~SingleSnpReportWindow() = default;

int SingleSnpReportWindow::getVariantLocation() {
    return int(variant.startPos);
}

} // namespace Gix
