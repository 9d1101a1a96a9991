/*
 * Checks the single-SNP report window as a whole: its gene and transcript sections, the painted
 * overview with its zoom and tooltips, and the predicted consequences. Two fixtures write small
 * genomes and annotations whose coordinates are chosen so that each SNP falls in a known exon,
 * intron or codon, then load a session over them. openReport finds a SNP in that current session
 * and builds the window. Texts are read from named labels, while painting is checked by rendering
 * the overview to an image and sampling pixels. Consequences arrive later from a task, so those
 * tests wait before reading.
 */
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QHelpEvent>
#include <QMap>
#include <QMdiSubWindow>
#include <QPoint>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "GixCore/dbi/gixdatatype.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/createsessionsettings.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvCore/tasks/loadsessiontask.h"
#include "MorvGui/mainwindow/mainwindowimpl.h"
#include "MorvGui/mainwindow/mwmdimanager.h"
#include "MorvGui/report/singlesnpreportgenesection.h"
#include "MorvGui/report/singlesnpreportoverviewwidget.h"
#include "MorvGui/report/singlesnpreportsectionwidget.h"
#include "MorvGui/report/singlesnpreportsequencecontext.h"
#include "MorvGui/report/singlesnpreportwindow.h"
#include "support/qtprinters.h"
#include "wizardtest.h"

namespace Gix {
namespace {

// Enough rows at a pitch of 30 pixels, 1,170 pixels from first to last, to overflow the small
// window the scrolling test uses.
constexpr int kManyTranscripts = 40;

using SingleSnpReportNS::GeneSection;
using SingleSnpReportNS::OverviewWidget;
using SingleSnpReportNS::SectionWidget;
using SingleSnpReportNS::SequenceContext;

// RGB(128, 0, 0) at alpha 204 over white.
const QColor kMarkerOnWhite(153, 51, 51);

// Measures with the default application font in bold, which has to agree with the font the
// overview draws its names in: the expected widths and the start of the structure area are
// computed from it.
qreal boldWidth(const QString& text) {
    QFont bold;
    bold.setWeight(QFont::Bold);
    return QFontMetricsF(bold).horizontalAdvance(text);
}

// The title as a reader sees it, markup resolved.
QString shownText(const QLabel* label) {
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Only direct children are searched, so a section's own title is taken and not a label of the same
// name deeper in its content. The titles come in child order, which the tests rely on for the
// first and last section.
QStringList sectionTitles(const QWidget* window) {
    QStringList titles;
    for (const SectionWidget* section : window->findChildren<SectionWidget*>()) {
        titles.append(shownText(section->findChild<QLabel*>(QStringLiteral("label"), Qt::FindDirectChildrenOnly)));
    }
    return titles;
}

// The placeholder lets a test compare against a label that should not exist, as the consequence
// cases do with "<no consequenceNotesLabel>". It also keeps a missing label from crashing the
// test.
QString labelText(const QWidget* window, const char* name) {
    const QLabel* label = window->findChild<QLabel*>(QLatin1String(name));
    return label == nullptr ? QStringLiteral("<no %1>").arg(QLatin1String(name)) : label->text();
}

// Whether the marker, and nothing else, is painted in row `y` within a pixel
// of `expected`. Rendered over white without the widget's own background.
::testing::AssertionResult markerAt(QWidget* widget, int y, qreal expected) {
    // Leaving out the window background keeps the white fill under the translucent marker, so its
    // blended colour is known: 128 * 0.8 + 255 * 0.2 = 153 for red and 255 * 0.2 = 51 for green
    // and blue.
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<int> columns;
    for (int x = 0; x < image.width(); x++) {
        const QColor pixel = image.pixelColor(x, y);
        // Two levels of slack per channel take up rounding in the blending.
        if (qAbs(pixel.red() - kMarkerOnWhite.red()) <= 2 && qAbs(pixel.green() - kMarkerOnWhite.green()) <= 2 &&
            qAbs(pixel.blue() - kMarkerOnWhite.blue()) <= 2) {
            columns.append(x);
        }
    }
    // Both the first and the last matching column must be near the expected one. A second marker
    // elsewhere in the row would move one of them away and fail the check, as would a row without
    // a marker.
    if (!columns.isEmpty() && qAbs(columns.first() - expected) <= 1 && qAbs(columns.last() - expected) <= 1) {
        return ::testing::AssertionSuccess();
    }
    QStringList found;
    for (int x : columns) {
        found.append(QString::number(x));
    }
    return ::testing::AssertionFailure() << "marker expected at " << expected << ", found at ["
                                         << found.join(QStringLiteral(", ")).toStdString() << "]";
}

qreal widestBoldWidth(const QStringList& names) {
    qreal widest = 0;
    for (const QString& name : names) {
        widest = qMax(widest, boldWidth(name));
    }
    return widest;
}

// The report the navigator opens for the SNP `publicId` of the track on
// `chromosome`.
std::unique_ptr<SingleSnpReportWindow> openReport(const QString& chromosome, const QString& publicId) {
    // Takes two steps because the data lies in two places: the genome database resolves the
    // chromosome's name to a sequence id, and the session's tracks are then compared by that id.
    // The window is returned to the caller, who owns it.
    const Session* session = AppContext::instance->getSession();
    GixOpStatusImpl os;
    std::unique_ptr<GixDbiIterator<GixDataId>> sequences =
        session->database()->dbi()->getObjectDbi()->getObjectsByVisualName(chromosome, GixDataTypes::Sequence, os);
    const GixDataId sequence = sequences != nullptr && sequences->hasNext() ? sequences->next() : GixDataId();
    GixVariantDbi* variants = session->dbi()->getVariantDbi();
    std::unique_ptr<GixDbiIterator<GixVariantTrack>> tracks = variants->getVariantTracks(os);
    while (tracks != nullptr && tracks->hasNext()) {
        const GixVariantTrack track = tracks->next();
        // Skips the other chromosomes' tracks, so the window gets the track that belongs to the
        // name passed with it.
        if (track.sequence != sequence) {
            continue;
        }
        std::unique_ptr<GixDbiIterator<GixVariant>> found = variants->getVariants(track.id, GixRegion::whole(), os);
        while (found != nullptr && found->hasNext()) {
            const GixVariant variant = found->next();
            if (variant.publicId == publicId) {
                return std::make_unique<SingleSnpReportWindow>(variant, track, chromosome);
            }
        }
    }
    // Doesn't leave the function, so null is returned and each test stops on its own check. The
    // status text shows whether a lookup failed or the SNP just wasn't there.
    ADD_FAILURE() << "no SNP " << publicId.toStdString() << " on " << chromosome.toStdString() << ": "
                  << os.getError().toStdString();
    return nullptr;
}

OverviewWidget* overview(const QWidget* window) {
    return window->findChild<OverviewWidget*>();
}

// A session over chr1 and chr2 annotated with tests/data/filters (chr1: GENEA 100..400 with three exons, GENEB 300..600
// overlapping it; chr2: GENED 1000..1100), and chr3 whose only gene has
// markup characters in its keys; loaded as the current session.
class SingleSnpReportWindowTest : public WizardTest {
protected:
    void SetUp() override {
        // Name, description and accession all contain characters that mean something in HTML, for
        // the test that they are shown as they stand.
        const QString chr3Genes = writeFile(
            QStringLiteral("chr3.gene"),
            "#chr3 100 bp\nGN <b>bold</b> ~ DE <i>note</i> & more ~ AC A&B ~ LO chr3 + 10..20 10..20 ~ EB 10 ~ "
            "EE 20 ~\n> markup in every key\n");
        // Each chromosome of the length its gene file's header gives, every
        // base the REF the SNPs name.
        const auto fasta = [this](const char* name, int length) {
            // Writes name.fa with one record of the wanted length on a single line. The sequence
            // is all A, which is why every SNP below has A as its REF.
            return GUrl(writeFile(QLatin1String(name) + QLatin1String(".fa"),
                                  ">" + QByteArray(name) + "\n" + QByteArray(length, 'A') + "\n"));
        };
        const QString genome = filePath(QStringLiteral("genome.morvdb"));
        const QString chr4Genes = writeFile(QStringLiteral("chr4.gtf"), chr4Annotation());
        const QString chr5Genes = writeFile(QStringLiteral("chr5.gtf"), manyTranscripts());
        // chr1 to chr3 bring gene files of their own. chr4 and chr5 have empty lists here, as
        // their GTF files are given to the database settings as a whole and name their chromosome
        // in each line.
        const QList<ChromosomeInput> inputs{
            ChromosomeInput{QStringLiteral("chr1"), fasta("chr1", 100000),
                            {GUrl(testDataPath(QStringLiteral("filters/chr1.gene")))}},
            ChromosomeInput{QStringLiteral("chr2"), fasta("chr2", 100000),
                            {GUrl(testDataPath(QStringLiteral("filters/chr2.gene")))}},
            ChromosomeInput{QStringLiteral("chr3"), fasta("chr3", 100), {GUrl(chr3Genes)}},
            ChromosomeInput{QStringLiteral("chr4"), fasta("chr4", 20000), {}},
            ChromosomeInput{QStringLiteral("chr5"), fasta("chr5", 20000), {}},
        };
        ASSERT_EQ(QString(), tasks.run(new CreateDatabaseTask(CreateDatabaseSettings{
                                 GUrl(genome), inputs, {GUrl(chr4Genes), GUrl(chr5Genes)}})));

        // The chr4 SNPs are placed by chr4Annotation's coordinates and named after where they
        // fall: rsShort in the shared 5-base exon, rsIntron between exons, rsUtr5 and the rsUtr3
        // pair in exons but outside the coding part. Moving an exon there means moving the SNP
        // here.
        const QString snps = writeFile(QStringLiteral("snps.vcf"), "##fileformat=VCFv4.0\n"
                                                                   "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                                                                   "chr1\t50\trsOut\tA\tG\t50\tPASS\t.\n"
                                                                   "chr1\t100\trsA\tA\tG\t50\tPASS\t.\n"
                                                                   "chr1\t320\trsAB\tA\tG\t50\tPASS\t.\n"
                                                                   "chr1\t1050\trsOne\tA\tG\t50\tPASS\t.\n"
                                                                   "chr2\t1050\trsTwo\tA\tG\t50\tPASS\t.\n"
                                                                   "chr3\t15\trsMarkup\tA\tG\t50\tPASS\t.\n"
                                                                   "chr4\t2003\trsShort\tA\tG\t50\tPASS\t.\n"
                                                                   "chr4\t2300\trsIntron\tA\tC\t50\tPASS\t.\n"
                                                                   "chr4\t4250\trsUtr5\tA\tT\t50\tPASS\t.\n"
                                                                   "chr4\t5400\trsUtr3\tA\tG\t50\tPASS\t.\n"
                                                                   "chr4\t1520\trsUtr3Minus\tA\tG\t50\tPASS\t.\n"
                                                                   "chr4\t10000\trsNone\tA\tG\t50\tPASS\t.\n"
                                                                   "chr5\t1500\trsMany\tA\tG\t50\tPASS\t.\n");
        const QString session = filePath(QStringLiteral("session.morvs"));
        ASSERT_EQ(QString(), tasks.run(new CreateSessionTask(CreateSessionSettings{
                                 GUrl(genome), GUrl(session), {GUrl(snps)},
                                 QLatin1String(VariationReaderRegistry::kVcf4Format)})));
        // The report lookups go through the current session, so creating the file isn't enough.
        ASSERT_EQ(QString(), tasks.run(new LoadSessionTask(session)));
    }

    // chr4: TXP.1 (GENEP, plus strand) with a 5-base exon at 2001..2005 that
    // TXM.1 (GENEM, minus strand) shares, and the non-coding TXN.1 (GENEM).
    static QByteArray chr4Annotation() {
        QByteArray gtf;
        // Writes one GTF line with 1-based, inclusive coordinates. The numbered places are filled
        // in order; the last arg call fills %5, %6 and %7 together, and %5 stands twice, so the
        // gene id is always the gene name with ID_ in front. That difference lets a test tell an
        // accession from a name.
        const auto add = [&gtf](const char* feature, int start, int end, char strand, const char* transcript,
                                const char* gene, const char* type) {
            gtf += QStringLiteral("chr4\ttest\t%1\t%2\t%3\t.\t%4\t.\tgene_id \"ID_%5\"; gene_name \"%5\"; "
                                  "transcript_id \"%6\"; transcript_type \"%7\";\n")
                       .arg(QLatin1String(feature)).arg(start).arg(end).arg(QLatin1Char(strand))
                       .arg(QLatin1String(gene), QLatin1String(transcript), QLatin1String(type))
                       .toUtf8();
        };
        // Each entry is an exon's start and end followed by the part of it that codes. The first
        // exon codes only from 1051 and the last only up to 5200, which leaves a 5' UTR of 50
        // bases and a 3' UTR of 300 on the plus strand.
        for (const auto& [start, end, codingStart, codingEnd] :
             std::vector<std::array<int, 4>>{{1001, 1100, 1051, 1100}, {2001, 2005, 2001, 2005},
                                             {3001, 3200, 3001, 3200}, {5001, 5500, 5001, 5200}}) {
            add("exon", start, end, '+', "TXP.1", "GENEP", "protein_coding");
            add("CDS", codingStart, codingEnd, '+', "TXP.1", "GENEP", "protein_coding");
        }
        // Listed by rising coordinate, but read from the other end on the minus strand: 4001..4300
        // is exon 1, with 4101..4300 as its 5' UTR, and 1501..1600 is exon 3, with 1501..1550 as
        // its 3' UTR.
        for (const auto& [start, end, codingStart, codingEnd] : std::vector<std::array<int, 4>>{
                 {1501, 1600, 1551, 1600}, {2001, 2005, 2001, 2005}, {4001, 4300, 4001, 4100}}) {
            add("exon", start, end, '-', "TXM.1", "GENEM", "protein_coding");
            add("CDS", codingStart, codingEnd, '-', "TXM.1", "GENEM", "protein_coding");
        }
        // No CDS lines, so this transcript has no coding region and its exons are reported as
        // non-coding.
        add("exon", 2001, 2005, '+', "TXN.1", "GENEM", "lncRNA");
        add("exon", 2501, 2600, '+', "TXN.1", "GENEM", "lncRNA");
        return gtf;
    }

    // chr5: 40 transcripts of long names over position 1500.
    static QByteArray manyTranscripts() {
        QByteArray gtf;
        // Each transcript is shifted by 10 bases. The last starts at 1390 and the first ends at
        // 2000, so position 1500 lies in all of them. They have no transcript_type and no CDS,
        // which another test uses to see that those rows are left out.
        for (int i = 0; i < kManyTranscripts; i++) {
            gtf += QStringLiteral("chr5\ttest\texon\t%1\t%2\t.\t+\t.\tgene_id \"G%3\"; "
                                  "transcript_id \"A_RATHER_LONG_TRANSCRIPT_NAME_%3\";\n")
                       .arg(1000 + 10 * i).arg(2000 + 10 * i).arg(i)
                       .toUtf8();
        }
        return gtf;
    }

};

// One SNP with what its report should show, both in its sections and in the overview's size hint.
struct ReportCase {
    const char* chromosome;
    const char* publicId;
    qint64 position;
    // The gene sections' titles in lookup order, sorted here.
    QStringList geneTitles;
    // The gene names, whose widest sets the overview's width.
    QStringList names;
    // 90 pixels without genes, 134 with one, and 30 more for each further row, so two genes give
    // 164.
    int overviewHeight;
};

TEST_F(SingleSnpReportWindowTest, ShowsThePositionAndASectionPerGeneOfTheTracksChromosome) {
    const std::vector<ReportCase> cases = {
        {"chr1", "rsOut", 50, {}, {}, 90},
        // With the band of bases the genome's sequence gives.
        {"chr1", "rsA", 100, {QStringLiteral("Gene ACCA (GENEA)")}, {QStringLiteral("GENEA")}, 134},
        {"chr1", "rsAB", 320, {QStringLiteral("Gene ACCA (GENEA)"), QStringLiteral("Gene ACCB (GENEB)")},
         {QStringLiteral("GENEA"), QStringLiteral("GENEB")}, 164},
        // chr2's GENED lies at the same position.
        {"chr1", "rsOne", 1050, {}, {}, 90},
        {"chr2", "rsTwo", 1050, {QStringLiteral("Gene ACCD (GENED)")}, {QStringLiteral("GENED")}, 134},
    };
    // The cases range from a SNP in no gene to one in two overlapping genes. The pair at position
    // 1050 shows that genes are looked up on the SNP's own chromosome: the same position has GENED
    // on chr2 and nothing on chr1.
    for (const ReportCase& expected : cases) {
        SCOPED_TRACE(expected.publicId);
        std::unique_ptr<SingleSnpReportWindow> window = openReport(QLatin1String(expected.chromosome),
                                                                   QLatin1String(expected.publicId));
        ASSERT_NE(nullptr, window);
        const QString title = QStringLiteral("SNP Report: %1").arg(QLatin1String(expected.publicId));
        EXPECT_EQ(title, window->windowTitle());
        EXPECT_EQ(title, window->objectName());
        EXPECT_EQ(QStringLiteral("SNP %1").arg(QLatin1String(expected.publicId)), labelText(window.get(), "publicIdLabel"));
        EXPECT_EQ(QLatin1String(expected.chromosome), labelText(window.get(), "chromosomeLabel"));
        // The label groups digits, 1,050 for example, so the commas go before comparing.
        EXPECT_EQ(QString::number(expected.position), labelText(window.get(), "positionLabel").remove(QLatin1Char(',')));
        EXPECT_EQ(expected.position, window->getVariantLocation());

        QStringList titles = sectionTitles(window.get());
        // Guards takeFirst and takeLast, which need a non-empty list. What is left between the two
        // fixed sections are the gene sections.
        ASSERT_GE(titles.size(), 2);
        EXPECT_EQ(QStringLiteral("General information"), titles.takeFirst());
        EXPECT_EQ(QStringLiteral("SNP record"), titles.takeLast());
        // The order in which genes come out of the lookup isn't part of the test, so both sides
        // are compared sorted.
        titles.sort();
        EXPECT_EQ(expected.geneTitles, titles);
        EXPECT_EQ(expected.geneTitles.size(), window->findChildren<GeneSection*>().size());

        const QSize hint = overview(window.get())->minimumSizeHint();
        // The 110 pixels around the names are margins of 20, 20 and 20 and at least 50 for the
        // structures. Without genes the names add nothing and the width is 110.
        EXPECT_EQ(int(widestBoldWidth(expected.names) + 110), hint.width());
        EXPECT_EQ(expected.overviewHeight, hint.height());
    }
}


TEST_F(SingleSnpReportWindowTest, MarkupInGeneKeysIsShownLiterally) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr3"), QStringLiteral("rsMarkup"));
    ASSERT_NE(nullptr, window);
    // Titles are rich text because they hold a link, so the gene's keys must be escaped in them.
    // shownText resolves the markup first: an unescaped name would lose its tags here and no
    // longer match.
    EXPECT_EQ((QStringList{QStringLiteral("General information"), QStringLiteral("Gene A&B (<b>bold</b>)"),
                           QStringLiteral("SNP record")}),
              sectionTitles(window.get()));
    for (const char* name : {"geneNameLabel", "descriptionLabel"}) {
        // The plain labels go the other way and take the text as it is, so their format is checked
        // too. In Qt's automatic format a text like this could be taken for HTML.
        EXPECT_EQ(Qt::PlainText, window->findChild<QLabel*>(QLatin1String(name))->textFormat()) << name;
    }
    EXPECT_EQ(QStringLiteral("<b>bold</b>"), labelText(window.get(), "geneNameLabel"));
    EXPECT_EQ(QStringLiteral("<i>note</i> & more"), labelText(window.get(), "descriptionLabel"));
}

TEST_F(SingleSnpReportWindowTest, ClickingATitleHidesThenShowsItsContent) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr1"), QStringLiteral("rsA"));
    ASSERT_NE(nullptr, window);
    // isVisible is false for any widget whose window isn't shown, so without this the checks would
    // say nothing about the sections.
    window->show();
    const QList<SectionWidget*> sections = window->findChildren<SectionWidget*>();
    ASSERT_FALSE(sections.isEmpty());
    QLabel* title = sections.first()->findChild<QLabel*>(QStringLiteral("label"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(QStringLiteral("General information"), shownText(title));
    const QWidget* position = window->findChild<QLabel*>(QStringLiteral("positionLabel"));
    ASSERT_TRUE(position->isVisible());

    // Emitting the title's link signal stands in for a click on it, with no need to know where the
    // link lies in the label.
    Q_EMIT title->linkActivated(QStringLiteral("#"));
    EXPECT_FALSE(position->isVisible());
    EXPECT_FALSE(overview(window.get())->isVisible());
    // A label of the gene section stays visible: a title acts on its own section alone.
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("geneNameLabel"))->isVisible());
    Q_EMIT title->linkActivated(QStringLiteral("#"));
    EXPECT_TRUE(position->isVisible());
    EXPECT_TRUE(overview(window.get())->isVisible());
}

// rsA is at GENEA's start, which is the joined region's start.
TEST_F(SingleSnpReportWindowTest, MarkerOfASnpAtTheRegionStartIsAtTheStructureStart) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr1"), QStringLiteral("rsA"));
    ASSERT_NE(nullptr, window);
    window->show();
    OverviewWidget* painted = overview(window.get());
    // The layout sizes the overview only once events are handled. Pixels and positions read before
    // that would belong to a size the widget doesn't keep.
    ASSERT_TRUE(waitFor([painted] { return painted->height() == painted->sizeHint().height() && painted->width() > 200; }));
    EXPECT_GE(painted->height(), 134);
    // Below the only row, above the marker's id; the marker marks the middle
    // of the SNP's base.
    const qreal structureStart = 20 + boldWidth(QStringLiteral("GENEA")) + 20;
    // xOf gives the left edge of a base. With the view starting at base 100, that is the structure
    // area's own left edge, half a base before the marker.
    EXPECT_NEAR(structureStart, painted->xOf(100), 0.01);
    // The sampled row is 26 pixels under the row's top, where no exon is painted over or under the
    // marker's colour.
    EXPECT_TRUE(markerAt(painted, int(painted->rowTop(0)) + 26, painted->markerX()));
}

// A position within one or more gene regions, and where in the drawing it should end up.
struct MarkerCase {
    const char* what;
    QVector<GixRegion> regions;
    qint64 position;
    // Where the marker lies as a share of the structure area.
    qreal share;
};

TEST(SingleSnpReportOverviewTest, MarkerFollowsThePositionAndStaysInAnEmptyRegion) {
    // The marker lies in the middle of its base, hence the half. The first two regions join to
    // 100..199, so position 199 lies at (199.5 - 100) / 100 = 0.995, and 150 in a region of the
    // same length at 0.505. Regions without length have no scale to divide by, and the marker is
    // expected at the start.
    const std::vector<MarkerCase> cases = {
        {"region end", {GixRegion(100, 50), GixRegion(120, 80)}, 199, 0.995},
        {"middle", {GixRegion(100, 100)}, 150, 0.505},
        {"empty region", {GixRegion(500, 0), GixRegion(500, 0)}, 500, 0},
    };
    // Works on the widget alone, with genes and a variant made by hand, so it needs no session and
    // can use an empty region.
    for (const MarkerCase& expected : cases) {
        SCOPED_TRACE(expected.what);
        QWidget host;
        auto* overview = new OverviewWidget(&host);
        QList<GeneInfo> genes;
        for (const GixRegion& region : expected.regions) {
            GeneInfo gene;
            gene.name = QStringLiteral("G%1").arg(genes.size());
            gene.region = region;
            gene.exons = {region};
            genes.append(gene);
        }
        // The genes come before the size hint is read, because the height depends on the number of
        // rows.
        overview->setGenes(genes);
        GixVariant variant;
        variant.startPos = expected.position;
        variant.publicId = QStringLiteral("rs1");
        overview->setVariant(variant);
        overview->resize(400, overview->minimumSizeHint().height());

        QStringList names;
        for (const GeneInfo& gene : genes) {
            names.append(gene.name);
        }
        // The share is turned into pixels between the end of the names' column and the right
        // margin of 20, at the fixed width of 400.
        const qreal structureStart = 20 + widestBoldWidth(names) + 20;
        const qreal structureEnd = 400 - 20;
        // Between the rows' bottom and the marker's end.
        const int below = 38 + 30 * int(genes.size() - 1) + 20 + 5;
        EXPECT_TRUE(markerAt(overview, below, structureStart + expected.share * (structureEnd - structureStart)));
    }
}

// Per transcript section: its name label and its location label.
QMap<QString, QString> locations(const QWidget* window) {
    // Keyed by transcript, so the sections' order doesn't matter. Two sections of one name would
    // fall together into one entry, and the map comparison would then miss a duplicate.
    QMap<QString, QString> found;
    for (const GeneSection* section : window->findChildren<GeneSection*>()) {
        found.insert(labelText(section, "geneNameLabel"), labelText(section, "locationLabel"));
    }
    return found;
}

// A SNP and the location each transcript covering it should report. A transcript that doesn't
// reach the SNP has no entry, and since whole maps are compared, a section too many fails as well.
struct LocationCase {
    const char* publicId;
    QMap<QString, QString> locations;
};

TEST_F(SingleSnpReportWindowTest, EachTranscriptSectionSaysWhereTheSnpLiesCountingFromTheFivePrimeEnd) {
    // Exons and introns are counted in the direction of transcription. At 2,300 TXP.1 has passed
    // two exons and is in intron 2, while TXM.1, read downwards from 4,300, has passed only one
    // and is in intron 1. In the same way 4,250 lies above TXM.1's coding end at 4,100 and is 5'
    // UTR, and 1,520 lies below its start at 1,551 and is 3' UTR.
    const std::vector<LocationCase> cases = {
        {"rsShort",
         {{QStringLiteral("TXP.1"), QStringLiteral("exon 2 of 4, coding region")},
          {QStringLiteral("TXM.1"), QStringLiteral("exon 2 of 3, coding region")},
          {QStringLiteral("TXN.1"), QStringLiteral("exon 1 of 2, non-coding")}}},
        {"rsIntron",
         {{QStringLiteral("TXP.1"), QStringLiteral("intron 2 of 3")},
          {QStringLiteral("TXM.1"), QStringLiteral("intron 1 of 2")},
          {QStringLiteral("TXN.1"), QStringLiteral("intron 1 of 1")}}},
        {"rsUtr5",
         {{QStringLiteral("TXP.1"), QStringLiteral("intron 3 of 3")},
          {QStringLiteral("TXM.1"), QStringLiteral("exon 1 of 3, 5' UTR")}}},
        {"rsUtr3", {{QStringLiteral("TXP.1"), QStringLiteral("exon 4 of 4, 3' UTR")}}},
        {"rsUtr3Minus",
         {{QStringLiteral("TXP.1"), QStringLiteral("intron 1 of 3")},
          {QStringLiteral("TXM.1"), QStringLiteral("exon 3 of 3, 3' UTR")}}},
        {"rsNone", {}},
    };
    for (const LocationCase& expected : cases) {
        SCOPED_TRACE(expected.publicId);
        std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr4"), QLatin1String(expected.publicId));
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(expected.locations, locations(window.get()));
    }
}

TEST_F(SingleSnpReportWindowTest, TranscriptSectionShowsWhatTheAnnotationHoldsAndNoPlaceholder) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr4"), QStringLiteral("rsUtr5"));
    ASSERT_NE(nullptr, window);
    // The SNP also lies within TXP.1, so the section has to be picked by transcript name; taking
    // the first one would depend on the order of lookup.
    const GeneSection* minus = nullptr;
    for (const GeneSection* section : window->findChildren<GeneSection*>()) {
        if (labelText(section, "geneNameLabel") == QStringLiteral("TXM.1")) {
            minus = section;
        }
    }
    ASSERT_NE(nullptr, minus);
    EXPECT_EQ(QStringLiteral("ID_GENEM"), labelText(minus, "accessionLabel"));
    // A transcript's gene name is its gene, not a description.
    EXPECT_EQ(QStringLiteral("GENEM"), labelText(minus, "geneLabel"));
    EXPECT_EQ(nullptr, minus->findChild<QLabel*>(QStringLiteral("descriptionLabel")));
    EXPECT_EQ(QStringLiteral("protein_coding"), labelText(minus, "typeLabel"));
    EXPECT_EQ(QStringLiteral("reverse (\u2212)"), labelText(minus, "strandLabel"));
    // From the first exon's start to the last one's end, introns included: 4,300 - 1,501 + 1 =
    // 2,800.
    EXPECT_EQ(QStringLiteral("1,501\u20134,300 (2,800 bp), 3 exons"), labelText(minus, "spanLabel"));
    // Measured on the genome as well, from the lowest to the highest coding base: 4,100 - 1,551 +
    // 1 = 2,550, not the 155 bases that are translated.
    EXPECT_EQ(QStringLiteral("1,551\u20134,100 (2,550 bp)"), labelText(minus, "codingRegionLabel"));

    // A transcript without a type nor a coding region has no rows for them.
    std::unique_ptr<SingleSnpReportWindow> many = openReport(QStringLiteral("chr5"), QStringLiteral("rsMany"));
    ASSERT_NE(nullptr, many);
    EXPECT_EQ(nullptr, many->findChild<QLabel*>(QStringLiteral("typeLabel")));
    EXPECT_EQ(nullptr, many->findChild<QLabel*>(QStringLiteral("codingRegionLabel")));

    // Goes over every label of two reports, one with full annotation and one with little, so a
    // leftover sample text or an empty label is caught wherever it stands.
    for (const QWidget* report : {static_cast<const QWidget*>(window.get()), static_cast<const QWidget*>(many.get())}) {
        for (const QLabel* label : report->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->text().contains(QStringLiteral("quick brown fox"))) << label->objectName().toStdString();
            EXPECT_FALSE(label->text().contains(QStringLiteral("RefSeq"))) << label->objectName().toStdString();
            EXPECT_FALSE(label->text().trimmed().isEmpty()) << label->objectName().toStdString();
        }
    }
}

TEST_F(SingleSnpReportWindowTest, SnpRecordSectionShowsTheStoredRecordAndItsTrack) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr4"), QStringLiteral("rsNone"));
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(QStringLiteral("chr4"), labelText(window.get(), "recordChromosomeLabel"));
    EXPECT_EQ(QStringLiteral("10,000"), labelText(window.get(), "recordPositionLabel"));
    EXPECT_EQ(QStringLiteral("rsNone"), labelText(window.get(), "recordIdLabel"));
    EXPECT_EQ(QStringLiteral("A"), labelText(window.get(), "recordReferenceLabel"));
    EXPECT_EQ(QStringLiteral("G"), labelText(window.get(), "recordObservedLabel"));
    // Names the session by its file name, without the temporary directory.
    EXPECT_EQ(QStringLiteral("chr4 track of session.morvs"), labelText(window.get(), "recordTrackLabel"));
    // rsNone lies beyond every transcript of chr4, which shows that the record section doesn't
    // depend on having a gene.
    EXPECT_EQ(0, window->findChildren<GeneSection*>().size());
    EXPECT_EQ(QSize(110, 90), overview(window.get())->minimumSizeHint());
}

// The overview's colours for exons, for the exon holding the SNP with its outline, and for the
// axis labels. Pixels are compared with them exactly, so they have to change together with the
// widget's.
const QColor kExonColor(QStringLiteral("#378A75"));
const QColor kSnpExonColor(QStringLiteral("#E8892B"));
const QColor kSnpExonOutline(QStringLiteral("#8A3B00"));
const QColor kAxisTextColor(QStringLiteral("#3E5068"));

// Draws over white and without the widget's background, as markerAt does, so a pixel nothing was
// painted on stays white.
QImage rendered(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// rsShort's transcripts span 1,001..5,500, and their 5-base exon at 2,001 is
// less than a pixel wide at this width.
TEST_F(SingleSnpReportWindowTest, EveryExonIsPaintedAndTheSnpsExonStandsOut) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr4"), QStringLiteral("rsShort"));
    ASSERT_NE(nullptr, window);
    // Out of its section, whose layout would otherwise size it.
    std::unique_ptr<OverviewWidget> painted(overview(window.get()));
    painted->setParent(nullptr);
    painted->resize(500, painted->sizeHint().height());
    // Makes sure the case is the hard one: 5 of 4,500 bases in fewer than 500 pixels are about
    // half a pixel, which plain rounding could drop.
    ASSERT_LT(painted->xOf(2006) - painted->xOf(2001), 1);
    const QImage image = rendered(painted.get());
    const QList<GeneInfo>& genes = painted->getGenes();
    ASSERT_EQ(3, genes.size());
    for (int row = 0; row < genes.size(); row++) {
        // Half-way down the row, as a row is 20 pixels high.
        const int y = int(painted->rowTop(row)) + 10;
        for (const GixRegion& exon : genes.at(row).exons) {
            SCOPED_TRACE(QStringLiteral("%1 exon at %2").arg(genes.at(row).name).arg(exon.start).toStdString());
            if (exon.start == 2001) {
                // Under the marker: the highlight shows beside it.
                const int x = int(painted->markerX());
                // The exon is narrower than the marker that covers it, so its colour can only be
                // seen to one side. Either side will do, because which one depends on how the
                // position rounds.
                EXPECT_TRUE(image.pixelColor(x - 2, y) == kSnpExonColor || image.pixelColor(x + 2, y) == kSnpExonColor);
            } else {
                // Samples the pixel the exon's left edge falls in, the one pixel a very narrow
                // exon is sure to need.
                EXPECT_EQ(kExonColor, image.pixelColor(int(std::floor(painted->xOf(qreal(exon.start)))), y));
            }
        }
    }

    // Labels in the axis band, at nice steps, each label clear of the next.
    const QList<qint64> ticks = painted->axisTicks();
    ASSERT_GE(ticks.size(), 2);
    // A nice step is 1, 2 or 5 times a power of ten. Dividing out the tens leaves that digit: 500
    // becomes 50 and then 5, while 250 would stop at 25 and fail.
    const qint64 step = ticks.at(1) - ticks.at(0);
    qint64 power = step;
    while (power % 10 == 0) {
        power /= 10;
    }
    EXPECT_TRUE(power == 1 || power == 2 || power == 5) << step;
    QFontMetricsF metrics(painted->font());
    // The widest label of this view has four digits and a comma, so if the distance between ticks
    // exceeds its width, neighbours can't touch.
    EXPECT_GT(painted->xOf(qreal(ticks.at(1))) - painted->xOf(qreal(ticks.at(0))),
              metrics.horizontalAdvance(QStringLiteral("5,500")));
    // Counts only pixels of the pure text colour in the axis band. Smoothed glyph edges have other
    // shades, so the threshold is kept low and merely shows that something was written.
    int textPixels = 0;
    for (int y = 8; y < 22; y++) {
        for (int x = 0; x < image.width(); x++) {
            textPixels += image.pixelColor(x, y) == kAxisTextColor ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 10);
}

TEST_F(SingleSnpReportWindowTest, ZoomKeepsTheSnpInPlaceBetweenTheWholeRegionAndTwentyBases) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr4"), QStringLiteral("rsIntron"));
    ASSERT_NE(nullptr, window);
    OverviewWidget* zoomed = overview(window.get());
    zoomed->resize(600, zoomed->sizeHint().height());
    const GixRegion whole = zoomed->visibleRegion();
    // Start and length, so the view covers 1,001 to 5,500, from the first transcript's start to
    // the end of the longest.
    EXPECT_EQ(GixRegion(1001, 4500), whole);
    const qreal snpX = zoomed->markerX();

    // One step halves the view, 4,500 to 2,250. The tolerance of one base allows for a view that
    // no longer begins and ends on whole bases.
    QTest::keyClick(zoomed, Qt::Key_Plus);
    EXPECT_NEAR(2250, zoomed->visibleRegion().length, 1);
    EXPECT_NEAR(snpX, zoomed->markerX(), 0.01);
    // A wheel turn of 120 is one notch. Without Ctrl it must leave the zoom alone, since the
    // report itself scrolls with the wheel.
    QWheelEvent plain(QPointF(300, 40), QPointF(300, 40), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(zoomed, &plain);
    EXPECT_NEAR(2250, zoomed->visibleRegion().length, 1);
    QWheelEvent withCtrl(QPointF(300, 40), QPointF(300, 40), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(zoomed, &withCtrl);
    EXPECT_NEAR(1125, zoomed->visibleRegion().length, 1);

    // Far more steps than needed: from 1,125 bases, six halvings already pass 20. The rest show
    // that the limit holds and the SNP stays in view.
    for (int i = 0; i < 20; i++) {
        zoomed->zoomIn();
    }
    const GixRegion least = zoomed->visibleRegion();
    // A view 20 bases wide that starts inside a base touches 21 of them, so both lengths are
    // right.
    EXPECT_LE(least.length, 21);
    EXPECT_GE(least.length, 20);
    EXPECT_TRUE(least.start <= 2300 && 2300 < least.endPos());
    EXPECT_NEAR(snpX, zoomed->markerX(), 0.01);
    for (qint64 tick : zoomed->axisTicks()) {
        EXPECT_TRUE(least.start <= tick && tick < least.endPos()) << tick;
    }
    EXPECT_GE(zoomed->axisTicks().size(), 2);

    // Doubling from 20 passes 4,500 after eight steps. The further ones must stop at exactly the
    // region the view began with, without drift from the repeated halving.
    for (int i = 0; i < 20; i++) {
        QTest::keyClick(zoomed, Qt::Key_Minus);
    }
    EXPECT_EQ(whole, zoomed->visibleRegion());
    EXPECT_NEAR(snpX, zoomed->markerX(), 0.01);
}

TEST_F(SingleSnpReportWindowTest, ToolTipsNameTheTranscriptTheExonOrIntronAndTheSnp) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr4"), QStringLiteral("rsShort"));
    ASSERT_NE(nullptr, window);
    OverviewWidget* hovered = overview(window.get());
    hovered->resize(600, hovered->sizeHint().height());
    // Rows are found by name, because their order follows the lookup.
    int plus = -1;
    int minus = -1;
    for (int row = 0; row < hovered->getGenes().size(); row++) {
        const QString& name = hovered->getGenes().at(row).name;
        plus = name == QStringLiteral("TXP.1") ? row : plus;
        minus = name == QStringLiteral("TXM.1") ? row : minus;
    }
    ASSERT_TRUE(plus >= 0 && minus >= 0);
    // Asks for the tooltip half-way down a row at a genomic position, so the cases can be written
    // in chromosome coordinates.
    const auto at = [hovered](qreal position, int row) {
        return hovered->toolTipAt(QPoint(int(hovered->xOf(position)), int(hovered->rowTop(row)) + 10));
    };
    // The same numbering as in the sections: exon 3 counts upwards on the plus strand, whereas the
    // highest exon of TXM.1 below is its first.
    EXPECT_EQ(QStringLiteral("TXP.1 (GENEP)\nexon 3 of 4: 3,001\u20133,200 (200 bp)"), at(3100, plus));
    EXPECT_EQ(QStringLiteral("TXM.1 (GENEM)\nexon 1 of 3: 4,001\u20134,300 (300 bp)"), at(4150, minus));
    // An intron spans the gap between exons, from the base after 2,005 to the one before 3,001,
    // which is 995 bases.
    EXPECT_EQ(QStringLiteral("TXP.1 (GENEP)\nintron 2 of 3: 2,006\u20133,000 (995 bp)"), at(2500, plus));
    // x = 25 lies in the names' column, just inside the left margin of 20, where the tooltip
    // describes the transcript as a whole.
    const QString name = hovered->toolTipAt(QPoint(25, int(hovered->rowTop(minus)) + 10));
    EXPECT_TRUE(name.startsWith(QStringLiteral("TXM.1\nGENEM (ID_GENEM)\nreverse strand"))) << name.toStdString();
    const QString marker =
        hovered->toolTipAt(QPoint(int(hovered->markerX()), int(hovered->rowTop(2)) + 25));
    EXPECT_EQ(QStringLiteral("rsShort\nposition 2,003\nreference A, observed G"), marker);

    // The earlier checks call toolTipAt directly; this one sends the event Qt would send and
    // checks that the widget handles it.
    QHelpEvent help(QEvent::ToolTip, QPoint(int(hovered->xOf(3100)), int(hovered->rowTop(plus)) + 10), QPoint());
    EXPECT_TRUE(QCoreApplication::sendEvent(hovered, &help));
}

TEST_F(SingleSnpReportWindowTest, ManyTranscriptsKeepTheirRowPitchAndTheReportScrolls) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr5"), QStringLiteral("rsMany"));
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(kManyTranscripts, window->findChildren<GeneSection*>().size());
    OverviewWidget* rows = overview(window.get());
    ASSERT_EQ(kManyTranscripts, rows->getGenes().size());
    // The pitch is the same 30 pixels as with two rows: rows aren't squeezed together to fit a
    // given height.
    EXPECT_EQ(30 * (kManyTranscripts - 1), rows->rowTop(kManyTranscripts - 1) - rows->rowTop(0));
    // Names are elided to a column of at most 160 pixels.
    EXPECT_LE(rows->minimumSizeHint().width(), 20 + 160 + 20 + 50 + 20);
    EXPECT_GE(rows->minimumSizeHint().height(), int(rows->rowTop(kManyTranscripts - 1)) + 20);
    // A name cut short in the drawing must still be readable in full somewhere, and that is its
    // tooltip.
    const QString full = rows->toolTipAt(QPoint(25, int(rows->rowTop(7)) + 10));
    EXPECT_TRUE(full.startsWith(rows->getGenes().at(7).name + QLatin1Char('\n'))) << full.toStdString();

    // Much lower than the 40 rows, so the report has to scroll instead of shrinking the overview.
    window->resize(710, 344);
    window->show();
    ASSERT_TRUE(waitFor([rows] { return rows->height() >= int(rows->rowTop(kManyTranscripts - 1)) + 20; }));
    const QScrollArea* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(nullptr, scroll);
    // The overview alone would need its height less the window's 344 pixels of scrolling. The gene
    // sections below it come on top, so the range must be larger than that.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), rows->height() - 344);
}

TEST_F(SingleSnpReportWindowTest, MdiManagerShowsTheReportAsASubWindow) {
    // Nobody answers the startup wizard here.
    qputenv("MORV_NO_STARTUP_WIZARD", "1");
    MainWindowImpl mainWindow;
    mainWindow.prepare();
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr1"), QStringLiteral("rsA"));
    ASSERT_NE(nullptr, window);
    // The window is about to get a parent in the MDI area, and parents delete their children in
    // Qt. Keeping it in the unique_ptr as well would delete it twice.
    SingleSnpReportWindow* report = window.release();
    mainWindow.getMDIManager()->addMDIWindow(report);
    EXPECT_EQ(QList<MWMDIWindow*>{report}, mainWindow.getMDIManager()->getWindows());
    // The report's parent is the sub-window wrapped around it, whose title follows that of the
    // report.
    auto* subWindow = qobject_cast<QMdiSubWindow*>(report->parentWidget());
    ASSERT_NE(nullptr, subWindow);
    EXPECT_EQ(QStringLiteral("SNP Report: rsA"), subWindow->windowTitle());
}

// One codon per amino acid, for writing a protein into the genome.
QByteArray codonOf(char aminoAcid) {
    // A letter that isn't in the table gives an empty array, so the coding sequence comes out too
    // short and writeCoding's length check fails instead of writing a shifted protein.
    static const QMap<char, QByteArray> codons{
        {'A', "GCT"}, {'R', "CGC"}, {'N', "AAC"}, {'D', "GAT"}, {'C', "TGC"}, {'Q', "CAG"}, {'E', "GAA"},
        {'G', "GGC"}, {'H', "CAT"}, {'I', "ATC"}, {'L', "CTG"}, {'K', "AAA"}, {'M', "ATG"}, {'F', "TTC"},
        {'P', "CCA"}, {'S', "TCT"}, {'T', "ACC"}, {'W', "TGG"}, {'Y', "TAC"}, {'V', "GTG"}, {'*', "TGA"}};
    return codons.value(aminoAcid);
}

// T and anything unknown fall to the default and give A. Upper-case bases are expected, which is
// all codonOf and the drawn genome contain.
char complementOf(char base) {
    switch (base) {
    case 'A':
        return 'T';
    case 'C':
        return 'G';
    case 'G':
        return 'C';
    default:
        return 'A';
    }
}

// A protein of `length` amino acids from a start to a stop, the one at
// `fixedNumber` (1-based) `fixed`, the others drawn from `seed`.
QByteArray protein(int length, int fixedNumber, char fixed, quint32 seed) {
    // The stop sign isn't among the letters, so no protein ends early by chance.
    static const char kAminoAcids[] = "ARNDCQEGHILKMFPSTWYV";
    QByteArray amino("M");
    while (amino.size() < length - 1) {
        // A fixed linear generator in place of a library one makes the same seed give the same
        // protein on every platform. The unsigned product wraps around by definition, and the
        // upper bits are used because the low ones of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        amino += kAminoAcids[(seed >> 16) % 20];
    }
    amino += '*';
    // Overwrites one amino acid after the stop is in place, so `fixedNumber` must be neither 1 nor
    // `length`, or the start or stop would be lost.
    amino[fixedNumber - 1] = fixed;
    return amino;
}

// chrC, 20,000 bases: TXP.1 (GENEP, plus strand), exons 1,001..1,100,
// 1,201..1,300 and 1,401..1,500 coding from 1,031 to 1,461 for kPlusProtein;
// TXM.1 (GENEM, minus strand), exons 13,201..13,400 and 13,001..13,100
// coding from 13,370 down to 13,031 for kMinusProtein, its codon 57 split
// by the intron; TXI.1 (GENEI, plus strand), one exon at 17,001..17,100
// coding from 17,001 to 17,050, which is no whole number of codons. The
// proteins are written into the genome, the other bases drawn at random.
class SingleSnpReportConsequenceTest : public WizardTest {
protected:
    static const QByteArray& plusProtein() {
        // Length 77 with its stop needs 231 bases, which is what plusCds gives: 70 + 100 + 61.
        // Codon 5 is set to arginine, the one rsMissense and rsTwoAlleles change.
        static const QByteArray amino = protein(77, 5, 'R', 7);
        return amino;
    }
    static const QByteArray& minusProtein() {
        // 80 codons are 240 bases, 170 from the upper exon and 70 from the lower. Codon 54 is
        // tryptophan, TGG, which a single change turns into a stop for rsMinus.
        static const QByteArray amino = protein(80, 54, 'W', 11);
        return amino;
    }

    void SetUp() override {
        genome = QByteArray(20000, 'A');
        // The bases come from a fixed seed, so the genome is the same in each run.
        quint32 seed = 3;
        for (char& base : genome) {
            seed = seed * 1103515245u + 12345u;
            base = "ACGT"[(seed >> 16) % 4];
        }
        // Written over the drawn bases, so these calls must come after the loop above and before
        // the FASTA and the VCF, which both read the finished genome.
        writeCoding(plusProtein(), plusCds(), false);
        writeCoding(minusProtein(), minusCds(), true);
        QList<qint64> incomplete;
        // 48 bases for the 16 amino acids written below, two fewer than the annotated coding
        // region of 50. Those two keep their drawn bases and make the length no multiple of three.
        for (qint64 position = 17001; position <= 17048; position++) {
            incomplete.append(position);
        }
        writeCoding("MKTAYIAKQRQISFVK", incomplete, false);
        // TXP.1's first intron starts as a donor does.
        genome[1101 - 1] = 'G';
        genome[1102 - 1] = 'T';

        const QString fasta = writeFile(QStringLiteral("chrC.fa"), ">chrC\n" + genome + "\n");
        const QString gtf = writeFile(QStringLiteral("chrC.gtf"), annotation());
        const QString database = filePath(QStringLiteral("genome.morvdb"));
        ASSERT_EQ(QString(), tasks.run(new CreateDatabaseTask(CreateDatabaseSettings{
                                 GUrl(database), {ChromosomeInput{QStringLiteral("chrC"), GUrl(fasta), {}}},
                                 {GUrl(gtf)}})));
        QByteArray vcf = "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
        // Takes REF from the genome itself, so it agrees with the sequence even where the bases
        // were drawn and aren't known here.
        const auto add = [this, &vcf](qint64 position, const char* id, const char* alts) {
            vcf += "chrC\t" + QByteArray::number(position) + '\t' + id + '\t' + genome.at(position - 1) + '\t' + alts +
                   "\t50\tPASS\t.\n";
        };
        add(500, "rsUpstream", "G");
        // 1043 is coding base 1043 - 1031 + 1 = 13, the first of codon 5, and 1044 is the second.
        // With CGC there, T at the first gives TGC, cysteine; A and T at the second give CAC,
        // histidine, and CTC, leucine.
        add(1043, "rsMissense", "T");
        add(1044, "rsTwoAlleles", "A,T");
        add(1101, "rsDonor", "A");
        add(7500, "rsIntergenic", "G");
        // Alleles in a VCF are those of the plus strand, so this T is an A for TXM.1. The coding
        // base is 13370 - 13210 + 1 = 161, the middle of codon 54, and TGG becomes the stop TAG.
        add(13210, "rsMinus", "T");
        add(17010, "rsIncomplete", "A");
        const QString snps = writeFile(QStringLiteral("snps.vcf"), vcf);
        const QString session = filePath(QStringLiteral("session.morvs"));
        ASSERT_EQ(QString(), tasks.run(new CreateSessionTask(CreateSessionSettings{
                                 GUrl(database), GUrl(session), {GUrl(snps)},
                                 QLatin1String(VariationReaderRegistry::kVcf4Format)})));
        ASSERT_EQ(QString(), tasks.run(new LoadSessionTask(session)));
    }

    // The coding positions in transcript order.
    static QList<qint64> plusCds() {
        QList<qint64> positions;
        // The coding part of each exon, both ends included, rising as the plus strand is read.
        for (const auto& [from, to] : std::vector<std::pair<qint64, qint64>>{{1031, 1100}, {1201, 1300}, {1401, 1461}}) {
            for (qint64 position = from; position <= to; position++) {
                positions.append(position);
            }
        }
        return positions;
    }
    static QList<qint64> minusCds() {
        QList<qint64> positions;
        // Falls from the higher exon to the lower one, since a minus-strand transcript starts at
        // its highest position. The first exon's 170 bases aren't a multiple of three, which
        // splits codon 57 as 2 + 1 across the intron.
        for (const auto& [from, to] : std::vector<std::pair<qint64, qint64>>{{13370, 13201}, {13100, 13031}}) {
            for (qint64 position = from; position >= to; position--) {
                positions.append(position);
            }
        }
        return positions;
    }

    void writeCoding(const QByteArray& amino, const QList<qint64>& positions, bool minus) {
        QByteArray bases;
        for (char aminoAcid : amino) {
            bases += codonOf(aminoAcid);
        }
        // Every base needs a position of its own. A mismatch returns from here before anything is
        // written, though not from SetUp.
        ASSERT_EQ(bases.size(), positions.size());
        for (qsizetype i = 0; i < bases.size(); i++) {
            // On the minus strand the positions already run backwards, so complementing each base
            // is enough; reversing the sequence too would undo the order.
            genome[positions.at(i) - 1] = minus ? complementOf(bases.at(i)) : bases.at(i);
        }
    }

    static QByteArray annotation() {
        QByteArray gtf;
        const auto add = [&gtf](const char* feature, int start, int end, char strand, const char* transcript,
                                const char* gene) {
            gtf += QStringLiteral("chrC\ttest\t%1\t%2\t%3\t.\t%4\t.\tgene_id \"%5\"; gene_name \"%5\"; "
                                  "transcript_id \"%6\"; transcript_type \"protein_coding\";\n")
                       .arg(QLatin1String(feature)).arg(start).arg(end).arg(QLatin1Char(strand))
                       .arg(QLatin1String(gene), QLatin1String(transcript))
                       .toUtf8();
        };
        // Exon start and end, then the coding part. These must agree with plusCds, or the protein
        // in the genome isn't the one the annotation reads.
        for (const auto& [start, end, codingStart, codingEnd] : std::vector<std::array<int, 4>>{
                 {1001, 1100, 1031, 1100}, {1201, 1300, 1201, 1300}, {1401, 1500, 1401, 1461}}) {
            add("exon", start, end, '+', "TXP.1", "GENEP");
            add("CDS", codingStart, codingEnd, '+', "TXP.1", "GENEP");
        }
        for (const auto& [start, end, codingStart, codingEnd] :
             std::vector<std::array<int, 4>>{{13201, 13400, 13201, 13370}, {13001, 13100, 13031, 13100}}) {
            // Unlike minusCds, each pair is written from low to high, as GTF wants start before
            // end on either strand.
            add("exon", start, end, '-', "TXM.1", "GENEM");
            add("CDS", codingStart, codingEnd, '-', "TXM.1", "GENEM");
        }
        add("exon", 17001, 17100, '+', "TXI.1", "GENEI");
        add("CDS", 17001, 17050, '+', "TXI.1", "GENEI");
        return gtf;
    }

    // The consequences come from a task of their own, once it reports.
    static bool consequencesShown(const SingleSnpReportWindow* window) {
        // The label that sums up the worst consequence serves as the sign that the task has
        // reported. False means it didn't appear in time, so tests assert on this before reading
        // any consequence text.
        return waitFor([window] { return window->findChild<QLabel*>(QStringLiteral("mostSevereLabel")) != nullptr; });
    }

    // Index 0 is position 1. Held as a member because SetUp, writeCoding and the VCF lines all
    // work on it.
    QByteArray genome;
};

// The transcript's consequence label, or its notes label.
QString consequenceOf(const QWidget* window, const QString& transcript, const char* label = "consequenceLabel") {
    // Picks the section by its transcript, then reads the label within it. Absent sections and
    // absent labels give different texts, so a failure shows which of the two was missing.
    for (const GeneSection* section : window->findChildren<GeneSection*>()) {
        if (labelText(section, "geneNameLabel") == transcript) {
            return labelText(section, label);
        }
    }
    return QStringLiteral("<no section %1>").arg(transcript);
}

// A SNP, the transcript whose section is read, and the text expected there, with one line per ALT
// allele where there are several.
struct ConsequenceCase {
    const char* publicId;
    const char* transcript;
    QString line;
    // The notes label's text; "<no consequenceNotesLabel>" for none.
    QString notes = QStringLiteral("<no consequenceNotesLabel>");
};

TEST_F(SingleSnpReportConsequenceTest, EachTranscriptSectionSaysWhatEachAlleleDoes) {
    // With one ALT the line has no allele in front; with two, each line starts with its own. The
    // changed base is the capital one in the codon, so Cgc/Tgc is a change at the first base. For
    // rsDonor, c.70+1 is the first intron base after coding base 70, the last one of exon 1.
    const std::vector<ConsequenceCase> cases = {
        {"rsMissense", "TXP.1", QStringLiteral("missense_variant (MODERATE): c.13C>T p.Arg5Cys, codon Cgc/Tgc")},
        {"rsTwoAlleles", "TXP.1",
         QStringLiteral("A: missense_variant (MODERATE): c.14G>A p.Arg5His, codon cGc/cAc\n"
                        "T: missense_variant (MODERATE): c.14G>T p.Arg5Leu, codon cGc/cTc")},
        {"rsDonor", "TXP.1", QStringLiteral("splice_donor_variant&intron_variant (HIGH): c.70+1G>A")},
        // On the minus strand the genome's C>T is the transcript's G>A.
        {"rsMinus", "TXM.1", QStringLiteral("stop_gained (HIGH): c.161G>A p.Trp54*, codon tGg/tAg")},
        {"rsIncomplete", "TXI.1", QStringLiteral("missense_variant (MODERATE): c.10G>A p.Ala4Thr, codon Gct/Act"),
         QStringLiteral("Warning: the transcript's coding sequence is incomplete (its length is no multiple of "
                        "three)")},
    };
    for (const ConsequenceCase& expected : cases) {
        SCOPED_TRACE(expected.publicId);
        std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chrC"), QLatin1String(expected.publicId));
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(consequencesShown(window.get()));
        EXPECT_EQ(expected.line, consequenceOf(window.get(), QLatin1String(expected.transcript)));
        // Also compared where no notes are expected: the default then matches the placeholder for
        // a missing label, so an unwanted warning fails the case.
        EXPECT_EQ(expected.notes,
                  consequenceOf(window.get(), QLatin1String(expected.transcript), "consequenceNotesLabel"));
        // The worst of them leads the report.
        EXPECT_TRUE(labelText(window.get(), "mostSevereLabel")
                        .endsWith(QStringLiteral(" in %1 (GENE%2)")
                                      .arg(QLatin1String(expected.transcript),
                                           QLatin1String(expected.transcript).mid(2, 1))))
            << labelText(window.get(), "mostSevereLabel").toStdString();
    }
}

TEST_F(SingleSnpReportConsequenceTest, ASnpOutsideTheTranscriptsNamesItsNeighbours) {
    std::unique_ptr<SingleSnpReportWindow> intergenic = openReport(QStringLiteral("chrC"), QStringLiteral("rsIntergenic"));
    ASSERT_NE(nullptr, intergenic);
    ASSERT_TRUE(consequencesShown(intergenic.get()));
    // No transcript covers 7,500, so there is no gene section to carry the consequence, and the
    // summary has to name the genes on both sides, GENEP ending at 1,500 and GENEM starting at
    // 13,001.
    EXPECT_EQ(0, intergenic->findChildren<GeneSection*>().size());
    const QString summary = labelText(intergenic.get(), "mostSevereLabel");
    EXPECT_TRUE(summary.startsWith(QStringLiteral("intergenic_variant (MODIFIER)"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("GENEP")) && summary.contains(QStringLiteral("GENEM")))
        << summary.toStdString();

    std::unique_ptr<SingleSnpReportWindow> upstream = openReport(QStringLiteral("chrC"), QStringLiteral("rsUpstream"));
    ASSERT_NE(nullptr, upstream);
    ASSERT_TRUE(consequencesShown(upstream.get()));
    // Outside every transcript a SNP is intergenic too.
    const QStringList nearby = labelText(upstream.get(), "nearbyLabel").split(QLatin1Char('\n'));
    // The next checks index both lines, so the test stops here if there aren't exactly two.
    ASSERT_EQ(2, nearby.size()) << nearby.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(nearby.at(0).startsWith(QStringLiteral("upstream_gene_variant (MODIFIER): "))) << nearby.at(0).toStdString();
    // From 500 to the transcript's first base at 1,001 it is 501 bases.
    EXPECT_TRUE(nearby.at(0).endsWith(QStringLiteral(", 501 bases upstream of TXP.1 (GENEP)"))) << nearby.at(0).toStdString();
    EXPECT_TRUE(nearby.at(1).startsWith(QStringLiteral("intergenic_variant (MODIFIER): "))) << nearby.at(1).toStdString();
    // Nothing lies before this SNP, so the chromosome's start takes the place of the left-hand
    // gene.
    EXPECT_TRUE(nearby.at(1).endsWith(QStringLiteral("between the chromosome's start and GENEP"))) << nearby.at(1).toStdString();
}

// Whether a pixel of the band of bases has a base's colour.
bool bandShowsBases(OverviewWidget* painted) {
    // Looks for an exact match with one of four colours, which a letter's solid strokes have even
    // if its smoothed edges don't. One pixel is enough, as the question is only whether bases are
    // drawn at all.
    const QImage image = rendered(painted);
    const std::array<QColor, 4> colors{QColor(QStringLiteral("#2E8B3A")), QColor(QStringLiteral("#2B62B0")),
                                       QColor(QStringLiteral("#B86E00")), QColor(QStringLiteral("#C0392B"))};
    // Limited to the band's own rows, so exons and axis labels can't be taken for bases.
    const int top = int(painted->baseBandTop());
    for (int y = top; y < top + int(OverviewWidget::kBaseBandHeight); y++) {
        for (int x = 0; x < image.width(); x++) {
            if (std::find(colors.begin(), colors.end(), image.pixelColor(x, y)) != colors.end()) {
                return true;
            }
        }
    }
    return false;
}

// rsMinus lies at 13,210 in TXM.1's codon 54, a TGG on the minus strand;
// the transcript spans 400 bases, so one zoom shows 200 and two 100.
TEST_F(SingleSnpReportConsequenceTest, ZoomedToAHundredAndFiftyBasesTheOverviewShowsBasesAndCodons) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chrC"), QStringLiteral("rsMinus"));
    ASSERT_NE(nullptr, window);
    std::unique_ptr<OverviewWidget> painted(overview(window.get()));
    // Cuts the tie to the window, which would otherwise delete the overview as its child, and to
    // the layout, which would undo the width set next.
    painted->setParent(nullptr);
    painted->resize(700, painted->sizeHint().height());
    ASSERT_EQ(1, painted->getGenes().size());

    painted->zoomIn();
    // 200 bases are still above the limit for drawing letters. Band, codons and flag must all
    // agree that there is no sequence yet.
    EXPECT_GT(painted->visibleRegion().length, OverviewWidget::kSequenceSpan);
    EXPECT_FALSE(painted->showsSequence());
    EXPECT_TRUE(painted->shownCodons(0).isEmpty());
    EXPECT_FALSE(bandShowsBases(painted.get()));

    // 100 bases are within the limit, so the same three checks now turn round.
    painted->zoomIn();
    const GixRegion view = painted->visibleRegion();
    ASSERT_LE(view.length, OverviewWidget::kSequenceSpan);
    EXPECT_TRUE(painted->showsSequence());
    EXPECT_TRUE(bandShowsBases(painted.get()));
    const QVector<SequenceContext::Codon> codons = painted->shownCodons(0);
    ASSERT_FALSE(codons.isEmpty());
    // Every codon touching the view's coding bases, in transcript order.
    const qint64 firstCoding = std::max<qint64>(view.start, 13201);
    // Transcript order is downwards here, so the view's right end gives the first codon. A
    // position p is in codon (13370 - p) / 3 + 1: 13,210 gives 160 / 3 + 1 = 54. endPos is one
    // past the view, hence the - 1.
    EXPECT_EQ((13370 - (view.endPos() - 1)) / 3 + 1, codons.first().number);
    EXPECT_EQ((13370 - firstCoding) / 3 + 1, codons.last().number);
    for (const SequenceContext::Codon& codon : codons) {
        SCOPED_TRACE(codon.number);
        // Compares with the protein that was written into the genome, and codonOf with the bases
        // as the transcript reads them, so a codon taken from the wrong strand or frame fails on
        // both.
        EXPECT_EQ(minusProtein().at(qsizetype(codon.number - 1)), codon.aminoAcid);
        EXPECT_EQ(codonOf(codon.aminoAcid), codon.bases);
    }
    // The codon the intron splits takes its last base from the next exon.
    EXPECT_EQ(57, codons.last().number);
    // 13,201 is coding base 170 and the exon's last. Codon 57 is bases 169 to 171, so its third
    // comes from 13,100, across the intron and well outside the view.
    EXPECT_EQ((std::array<qint64, 3>{13202, 13201, 13100}), codons.last().positions);
    const auto snp = std::find_if(codons.begin(), codons.end(),
                                  [](const SequenceContext::Codon& codon) { return codon.covers(13210); });
    ASSERT_NE(codons.end(), snp);
    EXPECT_EQ(54, snp->number);
    EXPECT_EQ(QByteArray("TGG"), snp->bases);
    // Base 13,209 is the third of codon 54, next to the SNP at 13,210. Pointing beside the marker
    // brings up the codon's text.
    const QString tip = painted->toolTipAt(QPoint(int(painted->xOf(13209.5)), int(painted->rowTop(0)) + 10));
    EXPECT_TRUE(tip.contains(QStringLiteral("codon 54: TGG, Trp (W)"))) << tip.toStdString();

    // The SNP's codon is marked; the others are in the exon's two shades.
    const QImage image = rendered(painted.get());
    // One pixel below the row's top rather than half-way down, where the codon's letter would be
    // in the way.
    const int y = int(painted->rowTop(0)) + 1;
    // The middle of base 13,211, in the SNP's codon but a base away from the marker. The sample
    // below, at 13,213, is in codon 53.
    EXPECT_EQ(kSnpExonColor.name(), image.pixelColor(int(painted->xOf(13211.5)), y).name());
    EXPECT_EQ(kExonColor.name(), image.pixelColor(int(painted->xOf(13213.5)), y).name());

    // Going back over the limit must take the letters away again, so they depend on the current
    // view and not on having been shown once.
    painted->zoomOut();
    EXPECT_FALSE(painted->showsSequence());
    EXPECT_FALSE(bandShowsBases(painted.get()));
}

} // namespace
} // namespace Gix
