/*
 * Builds the report page for one SNP from top to bottom, then fills in what the SNP does to each
 * transcript once that is known. The constructor reads the genes once and hands them to the
 * overview, the sequence reading and the gene sections, then adds the stored record and, when
 * there are any, its samples. The annotation starts last: the lookup's si_finished signal leads to
 * showConsequences, which deals the entries out to the sections kept in transcriptSections and
 * gives the rest to `general`. A missing session, database or record leaves a part out or shows a
 * reason, and the window still opens.
 */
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
#include "MorvCore/consequence/geneticcode.h"
#include "MorvCore/database.h"
#include "MorvCore/genes/geneinfo.h"
#include "MorvCore/session.h"
#include "MorvFormat/variationreaderregistry.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "MorvFormat/vcf/vcfheader.h"
#include "MorvFormat/vcf/vcfrecord.h"
#include "MorvGui/report/singlesnpreportconsequencelookup.h"
#include "MorvGui/report/singlesnpreportconsequencetext.h"
#include "MorvGui/report/singlesnpreportgeneralinformationsection.h"
#include "MorvGui/report/singlesnpreportgenesection.h"
#include "MorvGui/report/singlesnpreportoverviewwidget.h"
#include "MorvGui/report/singlesnpreportsamplessection.h"
#include "MorvGui/report/singlesnpreportsectionwidget.h"
#include "MorvGui/report/singlesnpreportsequencecontext.h"
#include "MorvGui/report/singlesnpreportsnprecordsection.h"
#include "MorvGui/report/singlesnpreportstyle.h"

namespace Gix {

using namespace SingleSnpReportNS;

namespace {

const QColor kPublicIdColor(112, 146, 190);
const int kPublicIdPointSize = 16;

// Null when there is no session, no database or no dbi, so callers must check the result.
// AppContext::instance itself must exist.
GixDbi* genomeDbi() {
    const Session* session = AppContext::instance->getSession();
    const Database* database = session == nullptr ? nullptr : session->database();
    return database == nullptr ? nullptr : database->dbi();
}

// The genes at the variant's start on `sequenceId`. A lookup error only
// leaves the report without genes, so it stays on a status of our own.
QList<GeneInfo> genesAt(const GixVariant& variant, const GixDataId& sequenceId) {
    GixDbi* dbi = genomeDbi();
    GixFeatureDbi* featureDbi = dbi == nullptr ? nullptr : dbi->getFeatureDbi();
    if (featureDbi == nullptr) {
        return {};
    }
    GixOpStatusImpl os;
    // The region is one base long, so only the start of the variant counts, even when its
    // reference allele covers several bases.
    return findGenes(GixRegion(variant.startPos, 1), sequenceId, featureDbi, os);
}

// The bases around the variant and the codons of `genes` there: a few
// hundred bases, read in a few small reads. Without them the overview
// leaves out its band of bases, so an error stays here too.
SequenceContext sequenceAt(const GixVariant& variant, const GixDataId& sequenceId, const QList<GeneInfo>& genes,
                           const QString& chromosomeName) {
    GixDbi* dbi = genomeDbi();
    GixSequenceDbi* sequenceDbi = dbi == nullptr ? nullptr : dbi->getSequenceDbi();
    GixOpStatusImpl os;
    // A null sequenceDbi is passed on as it is, so read has to cope with having no database. What
    // it reports in `os` is dropped here.
    return SequenceContext::read(sequenceDbi, sequenceId, variant.startPos, genes,
                                 GeneticCode::forSequence(chromosomeName), os);
}

// Splits the observed bases at commas and skips empty parts, so the text "G,,T" gives G and T. The
// lookup is given this list, and showConsequences counts it to learn whether lines must tell
// alleles apart.
QList<QByteArray> alternativeAlleles(const GixVariant& variant) {
    QList<QByteArray> alts;
    for (const QString& alt : alleleText(variant.obsData).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        alts.append(alt.toUtf8());
    }
    return alts;
}

// The entries of the transcript named `name`, taken out of `remaining`.
VariantConsequences takeConsequencesOf(const QString& name, VariantConsequences& remaining) {
    VariantConsequences taken;
    for (auto entry = remaining.begin(); entry != remaining.end();) {
        // An intergenic entry is never taken, even if its id equals `name`, so it stays in
        // `remaining` and ends up among the nearby lines.
        if (entry->featureType != QLatin1String("intergenic_region") && entry->featureId == name) {
            taken.append(*entry);
            // Erasing returns the entry after the removed one, so the iterator moves on by itself
            // only in the other branch. Moving it here as well would skip an entry.
            entry = remaining.erase(entry);
        } else {
            ++entry;
        }
    }
    return taken;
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
    // A recordId of 0 means the variant has no stored record, so the database is not asked and the
    // result has no error text.
    if (records == nullptr || variant.recordId == 0) {
        return stored;
    }
    GixOpStatusImpl os;
    if (!records->hasRecords(os)) {
        // A false answer can mean no records or a failed query. The status text is passed on in
        // both cases, so a failure reaches the record section as an error.
        stored.error = os.getError();
        return stored;
    }
    const QList<GixVariantRecord> found = records->getRecords({variant.recordId}, true, os);
    // The files are read only if the records were read without an error, so a first failure is not
    // followed by another query on the same status.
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
        // The record names its file by id. If no file matches, stored.file stays as
        // default-constructed, and the record is still returned.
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
    // The kinds stored with the record are preferred. Without a record they are worked out from
    // the two alleles, so the row is filled even when the rest of the line is missing.
    section->setKinds(record.id != 0 ? record.kinds : VariantKinds::classify(variant.refData, variant.obsData));
    section->setSourceFile(stored.file);
    // The error is tested before the id because a failed read leaves the record at id 0 too. In
    // the other order it would be reported as a session that keeps no records.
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
    // Only records from a VCF 4 file go on to decoding. For other formats the reason names the
    // format, or says that it is unknown when the name is empty.
    if (stored.file.format != QLatin1String(VariationReaderRegistry::kVcf4Format)) {
        section->setNoRecordData(
            SnpRecordSection::tr("No record data: a file of the %1 has only positions and alleles.")
                .arg(stored.file.format.isEmpty() ? SnpRecordSection::tr("unknown format") : stored.file.format));
        return;
    }
    VcfRecord decoded;
    // Decoding must succeed before the fields and samples are used, as both are taken from
    // `decoded`.
    if (!decoded.read(record)) {
        section->setNoRecordData(SnpRecordSection::tr("The record's stored data is damaged and cannot be read."));
        return;
    }
    const VcfHeader header = VcfHeader::fromFile(stored.file);
    section->setFields(decoded, header, variant);
    if (!decoded.hasSamples()) {
        return;
    }
    // Reached only when the record decoded and has samples. The section goes at the end of
    // `sections`, so it follows whatever the caller has added by then.
    auto* samples = new SamplesSection(contents, decoded, header, alleleText(variant.refData).toUtf8(),
                                       alleleText(variant.obsData).toUtf8());
    const int count = decoded.sampleCount();
    // The count is grouped like the other numbers of the report: 1200 samples give "Samples
    // (1,200)".
    const QString title = count == 1 ? QStringLiteral("Samples (1)")
                                     : QStringLiteral("Samples (%1)").arg(groupedNumber(count));
    sections->addWidget(new SectionWidget(contents, title, samples));
}

// Empty when there is no session or the session has no dbi.
QString sessionPath() {
    const Session* session = AppContext::instance->getSession();
    return session == nullptr || session->dbi() == nullptr ? QString() : session->dbi()->getDbiRef().dbiId;
}

void setWhiteBackground(QWidget* window) {
    QPalette palette = window->palette();
    // Each colour group is set, so the page stays white when the window is inactive or disabled.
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
    // The font is read back after the heading style is applied, so it is already bold. A font
    // taken earlier would undo the bold when set.
    QFont font = label->font();
    font.setPointSize(kPublicIdPointSize);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The title is built from `snp`, because the base class is initialised before the member `variant`
// holds its copy. The body then uses the copy, which showConsequences needs after the constructor
// has returned.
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
    // The scroll area resizes `contents` to its viewport, so the geometry set below is only a
    // starting size.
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
    // The expanding spacer takes up spare height below the sections, so a short report stays at
    // the top of the window.
    contentsLayout->addItem(new QSpacerItem(20, 50, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scrollArea->setWidget(contents);
    windowLayout->addWidget(scrollArea);

    // Kept as a member because showConsequences writes the summary and the nearby lines, or the
    // error, into it later.
    general = new GeneralInformationSection(contents);
    general->setChromosome(chromosomeName);
    general->setPosition(variant.startPos);
    auto* overview = new OverviewWidget(general);
    overview->setGenes(genes);
    overview->setVariant(variant);
    overview->setSequence(sequenceAt(variant, track.sequence, genes, chromosomeName));
    overview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    general->addOverview(overview);
    sections->addWidget(new SectionWidget(contents, QStringLiteral("General information"), general));

    for (const GeneInfo& gene : genes) {
        auto* geneSection = new GeneSection(contents);
        geneSection->setGene(gene, variant.startPos);
        // Pairs the name with its section so that the consequences, which carry transcript ids,
        // can be matched to it later. The section itself belongs to the widget tree, not to this
        // list.
        transcriptSections.append({gene.name, geneSection});
        sections->addWidget(
            new SectionWidget(contents, QStringLiteral("Gene ") + GeneSection::displayName(gene), geneSection));
    }

    auto* record = new SnpRecordSection(contents);
    record->setRecord(variant, track, chromosomeName, sessionPath());
    sections->addWidget(new SectionWidget(contents, QStringLiteral("SNP record"), record));
    // Called after the record section has been added, so that the samples come below it.
    addRecordData(variant, readRecord(variant), record, contents, sections);
    // Comes last because showConsequences relies on `general` and on a complete
    // transcriptSections.
    startAnnotation(track.sequence);
}

SingleSnpReportWindow::~SingleSnpReportWindow() = default;

void SingleSnpReportWindow::startAnnotation(const GixDataId& sequenceId) {
    const Session* session = AppContext::instance->getSession();
    const Database* database = session == nullptr ? nullptr : session->database();
    // An empty sequence id stops the annotation, although the gene lookup accepts one. `lookup`
    // then stays null, and since nothing is connected, showConsequences is not run.
    if (database == nullptr || sequenceId.isEmpty()) {
        return;
    }
    lookup = new ConsequenceLookup(database->getConnection(), sequenceId, variant.startPos,
                                   alleleText(variant.refData).toUtf8(), alternativeAlleles(variant), this);
    connect(lookup, &ConsequenceLookup::si_finished, this, &SingleSnpReportWindow::showConsequences);
}

// Entries of transcripts without a section of their own (up- and
// downstream ones, an intergenic one) go to General information, under the
// most severe of all.
void SingleSnpReportWindow::showConsequences() {
    if (!lookup->getError().isEmpty()) {
        // On an error only the general section gets a message. The transcripts' sections are left
        // as they were built.
        general->setConsequences(tr("could not be worked out: %1").arg(lookup->getError()), {});
        return;
    }
    const VariantConsequences& consequences = lookup->getConsequences();
    const bool severalAlleles = alternativeAlleles(variant).size() > 1;
    // A working copy, since takeConsequencesOf removes what it hands out. The lookup's own list
    // must stay whole for the search for the most severe entry below.
    VariantConsequences nearby = consequences;
    for (const TranscriptSection& transcript : std::as_const(transcriptSections)) {
        // Each pass shortens `nearby`, so after the loop it holds just the entries that no section
        // claimed. A transcript without entries is given an empty list.
        transcript.section->setConsequences(takeConsequencesOf(transcript.name, nearby), severalAlleles);
    }
    QStringList nearbyLines;
    for (const TranscriptConsequence& entry : std::as_const(nearby)) {
        nearbyLines.append(ConsequenceText::nearbyLine(entry, severalAlleles));
    }
    // Searches the full list, so the summary can name an effect that is listed in a transcript's
    // section. With no entries the result is null and the summary is empty.
    const TranscriptConsequence* worst = mostSevere(consequences);
    general->setConsequences(worst == nullptr ? QString() : ConsequenceText::summary(*worst), nearbyLines);
}

int SingleSnpReportWindow::getVariantLocation() {
    return int(variant.startPos);
}

} // namespace Gix
