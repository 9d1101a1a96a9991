/*
 * Checks the report window of a single SNP: its titles and labels, its gene sections, the hiding
 * of a section's content, and the pixel column where the overview paints the SNP's marker. The
 * fixture creates a database, then a session from that database and a VCF file, and then loads the
 * session; each step needs the result of the one before. openReport() searches the loaded session
 * for the track and the SNP and builds the window from what was stored. One test needs no session
 * and feeds the overview widget by hand, and the last one puts a report into the main window.
 */
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPoint>
#include <QRegion>
#include <QTextDocument>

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
#include "MorvGui/mainwindowimpl.h"
#include "MorvGui/mwmdimanager.h"
#include "MorvGui/singlesnpreportgenesection.h"
#include "MorvGui/singlesnpreportoverviewwidget.h"
#include "MorvGui/singlesnpreportsectionwidget.h"
#include "MorvGui/singlesnpreportwindow.h"
#include "support/qtprinters.h"
#include "wizardtest.h"

namespace Gix {
namespace {

using SingleSnpReportNS::GeneSection;
using SingleSnpReportNS::OverviewWidget;
using SingleSnpReportNS::SectionWidget;

// RGB(128, 0, 0) at alpha 204 over white.
const QColor kMarkerOnWhite(153, 51, 51);

// Measured with the application's default font made bold, since text widths differ between
// machines and fixed pixel numbers would not hold. The expected positions are right only while the
// overview draws its gene names in this same font.
qreal boldWidth(const QString& text) {
    QFont bold;
    bold.setWeight(QFont::Bold);
    return QFontMetricsF(bold).horizontalAdvance(text);
}

// The title as a reader sees it, markup resolved.
QString shownText(const QLabel* label) {
    // Comparing plain text instead of label->text() tells whether markup characters were escaped:
    // tags left unescaped would be taken as formatting and be absent from the result. The label
    // must not be null.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

QStringList sectionTitles(const QWidget* window) {
    QStringList titles;
    for (const SectionWidget* section : window->findChildren<SectionWidget*>()) {
        // The search stops at direct children, so a label of the same name deeper in the section's
        // content is not mistaken for its title. A section without such a child would hand
        // shownText() a null pointer.
        titles.append(shownText(section->findChild<QLabel*>(QStringLiteral("label"), Qt::FindDirectChildrenOnly)));
    }
    return titles;
}

// A missing label gives a text such as "<no positionLabel>" instead of a null access, so the
// comparison in the test fails with a readable message.
QString labelText(const QWidget* window, const char* name) {
    const QLabel* label = window->findChild<QLabel*>(QLatin1String(name));
    return label == nullptr ? QStringLiteral("<no %1>").arg(QLatin1String(name)) : label->text();
}

// Whether the marker, and nothing else, is painted in row `y` within a pixel
// of `expected`. Rendered over white without the widget's own background.
::testing::AssertionResult markerAt(QWidget* widget, int y, qreal expected) {
    // Row `y` must lie inside the widget's current size, as the image is no larger than that. The
    // widget need not be shown, because render() also paints a hidden one.
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<int> columns;
    for (int x = 0; x < image.width(); x++) {
        const QColor pixel = image.pixelColor(x, y);
        // Each channel may be off by 2, which leaves room for rounding when the half-transparent
        // colour is blended over white: 128 * 0.8 + 255 * 0.2 is 153.4, while the constant says
        // 153.
        if (qAbs(pixel.red() - kMarkerOnWhite.red()) <= 2 && qAbs(pixel.green() - kMarkerOnWhite.green()) <= 2 &&
            qAbs(pixel.blue() - kMarkerOnWhite.blue()) <= 2) {
            columns.append(x);
        }
    }
    // Columns are collected from left to right, so when the first and the last are close enough,
    // those between are too. For an expected 150.4 columns 150 and 151 pass, and 149 fails. An
    // empty list fails as well, since a marker that was not painted is no match.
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

// No names give 0, which leaves just the fixed part of the overview's width for a SNP outside any
// gene.
qreal widestBoldWidth(const QStringList& names) {
    qreal widest = 0;
    for (const QString& name : names) {
        widest = qMax(widest, boldWidth(name));
    }
    return widest;
}

// A session over chr1 and chr2 annotated with tests/data/filters (chr1: GENEA 100..400 with three exons, GENEB 300..600
// overlapping it; chr2: GENED 1000..1100), and chr3 whose only gene has
// markup characters in its keys; loaded as the current session.
class SingleSnpReportWindowTest : public WizardTest {
protected:
    void SetUp() override {
        // The length in the header matches the 100 bases written for chr3 below, and the gene's
        // 10..20 encloses the SNP at 15, so its report gets exactly one gene section.
        const QString chr3Genes = writeFile(
            QStringLiteral("chr3.gene"),
            "#chr3 100 bp\nGN <b>bold</b> ~ DE <i>note</i> & more ~ AC A&B ~ LO chr3 + 10..20 10..20 ~ EB 10 ~ "
            "EE 20 ~\n> markup in every key\n");
        // Each chromosome of the length its gene file's header gives, every
        // base the REF the SNPs name.
        const auto fasta = [this](const char* name, int length) {
            return GUrl(writeFile(QLatin1String(name) + QLatin1String(".fa"),
                                  ">" + QByteArray(name) + "\n" + QByteArray(length, 'A') + "\n"));
        };
        const QString genome = filePath(QStringLiteral("genome.morvdb"));
        const QList<ChromosomeInput> inputs{
            ChromosomeInput{QStringLiteral("chr1"), fasta("chr1", 100000),
                            {GUrl(testDataPath(QStringLiteral("filters/chr1.gene")))}},
            ChromosomeInput{QStringLiteral("chr2"), fasta("chr2", 100000),
                            {GUrl(testDataPath(QStringLiteral("filters/chr2.gene")))}},
            ChromosomeInput{QStringLiteral("chr3"), fasta("chr3", 100), {GUrl(chr3Genes)}},
        };
        // tasks.run() gives back the error text, so an empty string means success. A fatal failure
        // in SetUp() keeps the test body from running on a half-built session.
        ASSERT_EQ(QString(), tasks.run(new CreateDatabaseTask(CreateDatabaseSettings{GUrl(genome), inputs, {}})));

        // The positions are chosen against the genes: 50 lies before GENEA, 100 is its first base,
        // and 320 lies in both 100..400 and 300..600. Position 1050 is used on chr1 and chr2, so a
        // gene lookup that ignored the chromosome would show GENED for rsOne too.
        const QString snps = writeFile(QStringLiteral("snps.vcf"), "##fileformat=VCFv4.0\n"
                                                                   "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                                                                   "chr1\t50\trsOut\tA\tG\t50\tPASS\t.\n"
                                                                   "chr1\t100\trsA\tA\tG\t50\tPASS\t.\n"
                                                                   "chr1\t320\trsAB\tA\tG\t50\tPASS\t.\n"
                                                                   "chr1\t1050\trsOne\tA\tG\t50\tPASS\t.\n"
                                                                   "chr2\t1050\trsTwo\tA\tG\t50\tPASS\t.\n"
                                                                   "chr3\t15\trsMarkup\tA\tG\t50\tPASS\t.\n");
        const QString session = filePath(QStringLiteral("session.morvs"));
        ASSERT_EQ(QString(), tasks.run(new CreateSessionTask(CreateSessionSettings{
                                 GUrl(genome), GUrl(session), {GUrl(snps)},
                                 QLatin1String(VariationReaderRegistry::kVcf4Format)})));
        // openReport() takes the session from AppContext, so creating the session file is not
        // enough; it has to be loaded.
        ASSERT_EQ(QString(), tasks.run(new LoadSessionTask(session)));
    }

    // The report the navigator opens for the SNP `publicId` of the track on
    // `chromosome`.
    static std::unique_ptr<SingleSnpReportWindow> openReport(const QString& chromosome, const QString& publicId) {
        const Session* session = AppContext::instance->getSession();
        GixOpStatusImpl os;
        // Sequences are looked up in the database the session refers to, while variants and tracks
        // come from the session's own storage. The sequence id is what links the two.
        std::unique_ptr<GixDbiIterator<GixDataId>> sequences =
            session->database()->dbi()->getObjectDbi()->getObjectsByVisualName(chromosome, GixDataTypes::Sequence, os);
        const GixDataId sequence = sequences != nullptr && sequences->hasNext() ? sequences->next() : GixDataId();
        GixVariantDbi* variants = session->dbi()->getVariantDbi();
        std::unique_ptr<GixDbiIterator<GixVariantTrack>> tracks = variants->getVariantTracks(os);
        while (tracks != nullptr && tracks->hasNext()) {
            const GixVariantTrack track = tracks->next();
            // Tracks of the other chromosomes are skipped, so a SNP id is searched only on the
            // chromosome asked for.
            if (track.sequence != sequence) {
                continue;
            }
            std::unique_ptr<GixDbiIterator<GixVariant>> found = variants->getVariants(track.id, GixRegion::whole(), os);
            while (found != nullptr && found->hasNext()) {
                const GixVariant variant = found->next();
                if (variant.publicId == publicId) {
                    // The first SNP with the id wins. The window has no parent, so the caller owns
                    // it.
                    return std::make_unique<SingleSnpReportWindow>(variant, track, chromosome);
                }
            }
        }
        // ADD_FAILURE() is used because a fatal assertion cannot return from a function with a
        // return value. The test would go on with a null window, which is why callers assert on
        // the result before using it.
        ADD_FAILURE() << "no SNP " << publicId.toStdString() << " on " << chromosome.toStdString() << ": "
                      << os.getError().toStdString();
        return nullptr;
    }

    // Gives null when the window holds no overview; the callers use the result unchecked.
    static OverviewWidget* overview(const QWidget* window) { return window->findChild<OverviewWidget*>(); }
};

struct ReportCase {
    const char* chromosome;
    const char* publicId;
    qint64 position;
    // The gene sections' titles in lookup order, sorted here.
    QStringList geneTitles;
    // The gene names, whose widest sets the overview's width.
    QStringList names;
    // 90 without genes and 30 more for each gene row: 120 for one gene and 150 for two.
    int overviewHeight;
};

TEST_F(SingleSnpReportWindowTest, ShowsThePositionAndASectionPerGeneOfTheTracksChromosome) {
    const std::vector<ReportCase> cases = {
        {"chr1", "rsOut", 50, {}, {}, 90},
        {"chr1", "rsA", 100, {QStringLiteral("Gene ACCA (GENEA)")}, {QStringLiteral("GENEA")}, 120},
        {"chr1", "rsAB", 320, {QStringLiteral("Gene ACCA (GENEA)"), QStringLiteral("Gene ACCB (GENEB)")},
         {QStringLiteral("GENEA"), QStringLiteral("GENEB")}, 150},
        // chr2's GENED lies at the same position.
        {"chr1", "rsOne", 1050, {}, {}, 90},
        {"chr2", "rsTwo", 1050, {QStringLiteral("Gene ACCD (GENED)")}, {QStringLiteral("GENED")}, 120},
    };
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
        EXPECT_EQ(QString::number(expected.position), labelText(window.get(), "positionLabel"));
        EXPECT_EQ(expected.position, window->getVariantLocation());

        QStringList titles = sectionTitles(window.get());
        // Two titles are taken off below, and takeFirst() and takeLast() must not be called on an
        // empty list.
        ASSERT_GE(titles.size(), 2);
        EXPECT_EQ(QStringLiteral("General information"), titles.takeFirst());
        EXPECT_EQ(QStringLiteral("Report 1"), titles.takeLast());
        // The General information section must come first and Report 1 last, but the gene sections
        // between them may come in any order, so only they are sorted.
        titles.sort();
        EXPECT_EQ(expected.geneTitles, titles);
        EXPECT_EQ(expected.geneTitles.size(), window->findChildren<GeneSection*>().size());

        const QSize hint = overview(window.get())->minimumSizeHint();
        // The widest name plus 110 pixels, cut to a whole number: a name 41.6 wide gives 151, and
        // no genes give 110.
        EXPECT_EQ(int(widestBoldWidth(expected.names) + 110), hint.width());
        EXPECT_EQ(expected.overviewHeight, hint.height());
    }
}

// rsA lies in GENEA alone, so the window has one gene section and a lookup by label name cannot
// hit another gene's label. With rsAB it could.
TEST_F(SingleSnpReportWindowTest, GeneSectionShowsAccessionNameAndNote) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr1"), QStringLiteral("rsA"));
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(QStringLiteral("ACCA (GENEA)"), labelText(window.get(), "geneNameLabel"));
    EXPECT_EQ(QStringLiteral("forward gene A"), labelText(window.get(), "descriptionLabel"));
}

TEST_F(SingleSnpReportWindowTest, MarkupInGeneKeysIsShownLiterally) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr3"), QStringLiteral("rsMarkup"));
    ASSERT_NE(nullptr, window);
    // One gene section means a fixed order, so the titles are compared unsorted. The title label
    // is rich text and must have the keys escaped; shownText() would otherwise give the name
    // without its tags.
    EXPECT_EQ((QStringList{QStringLiteral("General information"), QStringLiteral("Gene A&B (<b>bold</b>)"),
                           QStringLiteral("Report 1")}),
              sectionTitles(window.get()));
    // A QLabel by default guesses whether its text is rich. The raw text compared further down
    // would be the same either way, so the format is what proves that the reader sees the tags.
    for (const char* name : {"geneNameLabel", "descriptionLabel"}) {
        EXPECT_EQ(Qt::PlainText, window->findChild<QLabel*>(QLatin1String(name))->textFormat()) << name;
    }
    EXPECT_EQ(QStringLiteral("A&B (<b>bold</b>)"), labelText(window.get(), "geneNameLabel"));
    EXPECT_EQ(QStringLiteral("<i>note</i> & more"), labelText(window.get(), "descriptionLabel"));
}

TEST_F(SingleSnpReportWindowTest, ClickingATitleHidesThenShowsItsContent) {
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr1"), QStringLiteral("rsA"));
    ASSERT_NE(nullptr, window);
    // isVisible() is true only when the ancestors are shown too, so without this the first check
    // of the position label would fail.
    window->show();
    const QList<SectionWidget*> sections = window->findChildren<SectionWidget*>();
    ASSERT_FALSE(sections.isEmpty());
    QLabel* title = sections.first()->findChild<QLabel*>(QStringLiteral("label"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(QStringLiteral("General information"), shownText(title));
    const QWidget* position = window->findChild<QLabel*>(QStringLiteral("positionLabel"));
    ASSERT_TRUE(position->isVisible());

    // Emitting the signal stands in for a mouse click on the title's link and runs the connected
    // slots before the next line. The gene section must stay visible, as only the clicked section
    // folds.
    Q_EMIT title->linkActivated(QStringLiteral("#"));
    EXPECT_FALSE(position->isVisible());
    EXPECT_FALSE(overview(window.get())->isVisible());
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
    // The widget gets its size from the window's layout only after show(). Painting earlier would
    // measure the wrong geometry; 120 is the height for one gene.
    ASSERT_TRUE(waitFor([painted] { return painted->height() == 120 && painted->width() > 200; }));
    // Below the only row, above the marker's id.
    EXPECT_TRUE(markerAt(painted, 45, 20 + boldWidth(QStringLiteral("GENEA")) + 20));
}

// The regions are given as start and length and are joined: 100 + 50 and 120 + 80 together span
// 100..200, so position 200 has share 1. Position 150 in a span of 100 from 100 has share 0.5.
// Zero-length regions offer no length to divide by, and the marker is expected at the left end.
struct MarkerCase {
    const char* what;
    QVector<GixRegion> regions;
    qint64 position;
    // Where the marker lies as a share of the structure area.
    qreal share;
};

TEST(SingleSnpReportOverviewTest, MarkerFollowsThePositionAndStaysInAnEmptyRegion) {
    const std::vector<MarkerCase> cases = {
        {"region end", {GixRegion(100, 50), GixRegion(120, 80)}, 200, 1},
        {"middle", {GixRegion(100, 100)}, 150, 0.5},
        {"empty region", {GixRegion(500, 0), GixRegion(500, 0)}, 500, 0},
    };
    for (const MarkerCase& expected : cases) {
        SCOPED_TRACE(expected.what);
        QWidget host;
        // The host owns the overview and deletes it at the end of each round.
        auto* overview = new OverviewWidget(&host);
        QList<GeneInfo> genes;
        for (const GixRegion& region : expected.regions) {
            GeneInfo gene;
            // The size before the append numbers the genes, giving G0 and then G1.
            gene.name = QStringLiteral("G%1").arg(genes.size());
            gene.region = region;
            gene.exons = {region};
            genes.append(gene);
        }
        overview->setGenes(genes);
        GixVariant variant;
        variant.startPos = expected.position;
        variant.publicId = QStringLiteral("rs1");
        overview->setVariant(variant);
        // The height is asked for after setGenes(), since it grows with the rows. The fixed width
        // of 400 puts the right end of the structure area at 380.
        overview->resize(400, overview->minimumSizeHint().height());

        QStringList names;
        for (const GeneInfo& gene : genes) {
            names.append(gene.name);
        }
        const qreal structureStart = 20 + widestBoldWidth(names) + 20;
        const qreal structureEnd = 400 - 20;
        // Between the rows' bottom and the marker's end.
        const int below = 30 * int(genes.size() - 1) + 20 + 20 + 5;
        // With a name 20 wide the structure runs from 60 to 380, so the middle case expects 60 +
        // 0.5 * 320 = 220. The row `below` is 45 for one gene and 75 for two.
        EXPECT_TRUE(markerAt(overview, below, structureStart + expected.share * (structureEnd - structureStart)));
    }
}

TEST_F(SingleSnpReportWindowTest, MdiManagerShowsTheReportAsASubWindow) {
    // Nobody answers the startup wizard here.
    qputenv("MORV_NO_STARTUP_WIZARD", "1");
    MainWindowImpl mainWindow;
    mainWindow.prepare();
    std::unique_ptr<SingleSnpReportWindow> window = openReport(QStringLiteral("chr1"), QStringLiteral("rsA"));
    ASSERT_NE(nullptr, window);
    // The unique_ptr has to let go here, because the report becomes a child of the sub window, and
    // a Qt parent deletes its children. Keeping both owners would delete it twice.
    SingleSnpReportWindow* report = window.release();
    mainWindow.getMDIManager()->addMDIWindow(report);
    EXPECT_EQ(QList<MWMDIWindow*>{report}, mainWindow.getMDIManager()->getWindows());
    // The cast gives null when the manager put the report under some other kind of parent, which
    // the assertion then catches.
    auto* subWindow = qobject_cast<QMdiSubWindow*>(report->parentWidget());
    ASSERT_NE(nullptr, subWindow);
    EXPECT_EQ(QStringLiteral("SNP Report: rsA"), subWindow->windowTitle());
}

} // namespace
} // namespace Gix
