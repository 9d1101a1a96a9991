/*
 * Builds real sessions on disk and checks what the single-SNP report shows of a variant's record
 * and samples. The fixture makes a genome database of nothing but A bases for each test;
 * openSession turns a variant file into a session and loads it as the application's current one.
 * openReport reads that current session, so it has to follow openSession, and it hands the window
 * to the caller. The tests find widgets by object name and compare their texts, with bcftools as
 * an independent source of allele counts.
 */
#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>

#include <memory>
#include <vector>

#include <sqlite3.h>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/createsessionsettings.h"
#include "MorvCore/session.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvCore/tasks/loadsessiontask.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "MorvGui/report/singlesnpreportsamplessection.h"
#include "MorvGui/report/singlesnpreportwindow.h"
#include "support/qtprinters.h"
#include "wizardtest.h"

namespace Gix {
namespace {

using SingleSnpReportNS::SamplesSection;

// Has to reach past the highest position a test uses, kCohort at 500, since the variants are
// placed on this chromosome.
constexpr int kChromosomeLength = 2000;
// The large-cohort test's expected texts are worked out from this number by hand (1,877 hom-ref,
// 626 het, 5,008 alleles), so changing it means recomputing them.
constexpr int kCohortSamples = 2504;
// The records of report/cohort.vcf by their positions: rsMulti (G,T, six
// samples), rsIns (AT) and rsSites (ALT .).
constexpr qint64 kMulti = 100;
constexpr qint64 kIns = 200;
constexpr qint64 kSites = 300;
constexpr qint64 kCohort = 500;

// Searches all descendants of the window by object name. A missing label gives a text such as "<no
// recordQualLabel>" instead of a null dereference, so a comparison fails with the name of the
// label that was absent.
QString labelText(const QWidget* window, const QString& name) {
    const QLabel* label = window->findChild<QLabel*>(name);
    return label == nullptr ? QStringLiteral("<no %1>").arg(name) : label->text();
}

// Reads the display role of each column in turn, so a cell that holds a number is compared as the
// text that stands in the table. An empty cell gives an empty string and keeps its place in the
// list.
QStringList rowTexts(const QAbstractItemModel* model, int row) {
    QStringList texts;
    for (int column = 0; column < model->columnCount(); column++) {
        texts.append(model->index(row, column).data().toString());
    }
    return texts;
}

QStringList headerTexts(const QAbstractItemModel* model) {
    QStringList texts;
    for (int column = 0; column < model->columnCount(); column++) {
        texts.append(model->headerData(column, Qt::Horizontal).toString());
    }
    return texts;
}

// Sessions over chr1 of a genome whose every base is the REF the records
// name; each test makes the session it opens reports of.
class SingleSnpReportSamplesTest : public WizardTest {
protected:
    void SetUp() override {
        // Kept in a member because each openSession call makes its session on this same database.
        genome = filePath(QStringLiteral("genome.morvdb"));
        const QString fasta = writeFile(QStringLiteral("chr1.fa"), "> chr1\n" + QByteArray(kChromosomeLength, 'A') + "\n");
        // The task runner gives back an error text, so comparing with an empty string checks for
        // success and prints the reason on failure.
        ASSERT_EQ(QString(), tasks.run(new CreateDatabaseTask(CreateDatabaseSettings{
                                 GUrl(genome), {ChromosomeInput{QStringLiteral("chr1"), GUrl(fasta), {}}}, {}})));
    }

    // Leaves the new session as the current one, which openReport then reads. A failed ASSERT here
    // returns from this helper only and not from the test, so the test goes on until its own check
    // on the report stops it.
    void openSession(const QString& snps, const char* format) {
        // The session is named after its input, cohort.vcf giving cohort.morvs, so one test can
        // open two sessions without the second overwriting the first's file.
        const QString session = filePath(QFileInfo(snps).completeBaseName() + QStringLiteral(".morvs"));
        ASSERT_EQ(QString(), tasks.run(new CreateSessionTask(CreateSessionSettings{
                                 GUrl(genome), GUrl(session), {GUrl(snps)}, QLatin1String(format)})));
        ASSERT_EQ(QString(), tasks.run(new LoadSessionTask(session)));
    }

    // The report the navigator opens for the variant at `position`.
    static std::unique_ptr<SingleSnpReportWindow> openReport(qint64 position) {
        // Walks every track of the current session and each variant in it until one starts at the
        // position. The position is the only key, so a test file must not hold two records at one
        // position: the first one met would be taken.
        GixOpStatusImpl os;
        GixVariantDbi* variants = AppContext::instance->getSession()->dbi()->getVariantDbi();
        std::unique_ptr<GixDbiIterator<GixVariantTrack>> tracks = variants->getVariantTracks(os);
        while (tracks != nullptr && tracks->hasNext()) {
            const GixVariantTrack track = tracks->next();
            std::unique_ptr<GixDbiIterator<GixVariant>> found = variants->getVariants(track.id, GixRegion::whole(), os);
            while (found != nullptr && found->hasNext()) {
                const GixVariant variant = found->next();
                if (variant.startPos == position) {
                    return std::make_unique<SingleSnpReportWindow>(variant, track, QStringLiteral("chr1"));
                }
            }
        }
        // Reached when no variant matches or when an iterator could not be made; the status text
        // tells the two apart. ADD_FAILURE doesn't leave the function, hence the null return,
        // which callers check before using the window.
        ADD_FAILURE() << "no variant at " << position << ": " << os.getError().toStdString();
        return nullptr;
    }

    // AC and AN as bcftools computes them from the genotypes of `vcf`.
    static QStringList acAn(const QString& vcf) {
        const QString bcftools = QStandardPaths::findExecutable(QStringLiteral("bcftools"));
        // EXPECT is used throughout this helper because ASSERT can't appear in a function that
        // returns a value.
        EXPECT_FALSE(bcftools.isEmpty()) << "tools/ensure-packages.sh installs bcftools";
        QProcess fill;
        QProcess query;
        // The pipe between the two processes has to be set up before either starts. It does the
        // work of a shell's "fill | query", so the filled VCF needs no file of its own.
        fill.setStandardOutputProcess(&query);
        fill.start(bcftools, {QStringLiteral("+fill-tags"), vcf, QStringLiteral("--"), QStringLiteral("-t"),
                              QStringLiteral("AC,AN")});
        // Prints one line per record in file order, such as "rsMulti 4,1 9". The doubled backslash
        // leaves a literal \n in the format string, which bcftools itself turns into a line break.
        query.start(bcftools, {QStringLiteral("query"), QStringLiteral("-f"), QStringLiteral("%ID %AC %AN\\n")});
        EXPECT_TRUE(fill.waitForFinished(60000) && query.waitForFinished(60000));
        return QString::fromLatin1(query.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString genome;
};

TEST_F(SingleSnpReportSamplesTest, RecordSectionShowsQualFiltersAndInfoWithTheirDescriptionsPerAllele) {
    openSession(testDataPath(QStringLiteral("report/cohort.vcf")), VariationReaderRegistry::kVcf4Format);
    // This record has two ALT alleles, so it shows how values given per allele are paired with
    // their alleles.
    std::unique_ptr<SingleSnpReportWindow> multi = openReport(kMulti);
    ASSERT_NE(nullptr, multi);
    EXPECT_EQ(QStringLiteral("SNV"), labelText(multi.get(), QStringLiteral("recordTypeLabel")));
    EXPECT_TRUE(labelText(multi.get(), QStringLiteral("recordFileLabel")).endsWith(QStringLiteral("cohort.vcf")));
    EXPECT_EQ(QStringLiteral("29.5"), labelText(multi.get(), QStringLiteral("recordQualLabel")));
    // The record fails two filters; each takes a line of its own, joined to its description from
    // the file's header by an en dash.
    EXPECT_EQ(QStringLiteral("q10 \u2013 Quality below 10\ns50 \u2013 Less than 50% of samples have data"),
              labelText(multi.get(), QStringLiteral("recordFilterLabel")));
    const struct {
        const char* key;
        const char* value;
        const char* description;
    } infoCases[] = {
        {"AC", "G: 4, T: 1", "Allele count in genotypes, for each ALT allele"},
        {"AF", "G: 0.444, T: 0.111", "Allele frequency, for each ALT allele"},
        {"AN", "9", "Total number of alleles in called genotypes"},
        {"DB", "yes", "dbSNP membership"},
        {"RD", "A: 24, G: 20, T: 4", "Reads supporting each allele"},
        {"XK", "odd", "not declared in the file's header"},
    };
    // The cases cover the ways an INFO value is laid out. AC and AF have one value per ALT allele
    // and are labelled G and T, while RD starts with the reference allele A. AN is a single
    // number, DB is a flag without a value and reads "yes", and XK has no header line to describe
    // it.
    for (const auto& c : infoCases) {
        const QString key = QLatin1String(c.key);
        EXPECT_EQ(key, labelText(multi.get(), QStringLiteral("infoKey_") + key));
        EXPECT_EQ(QString::fromLatin1(c.value), labelText(multi.get(), QStringLiteral("infoValue_") + key)) << c.key;
        EXPECT_EQ(QString::fromLatin1(c.description), labelText(multi.get(), QStringLiteral("infoDescription_") + key));
    }

    std::unique_ptr<SingleSnpReportWindow> insertion = openReport(kIns);
    ASSERT_NE(nullptr, insertion);
    EXPECT_EQ(QStringLiteral("insertion"), labelText(insertion.get(), QStringLiteral("recordTypeLabel")));
    EXPECT_EQ(QStringLiteral("PASS \u2013 All filters passed"),
              labelText(insertion.get(), QStringLiteral("recordFilterLabel")));
    // A record whose ALT is "." has no observed allele, so its kind is Reference. It also covers a
    // missing QUAL and a missing FILTER, of which only the latter gets an explanation next to its
    // dot.
    std::unique_ptr<SingleSnpReportWindow> site = openReport(kSites);
    ASSERT_NE(nullptr, site);
    EXPECT_EQ(VariantKinds::names(VariantKinds::Reference), labelText(site.get(), QStringLiteral("recordTypeLabel")));
    EXPECT_EQ(QStringLiteral("."), labelText(site.get(), QStringLiteral("recordQualLabel")));
    EXPECT_EQ(QStringLiteral(". (no filters applied)"), labelText(site.get(), QStringLiteral("recordFilterLabel")));
}

TEST_F(SingleSnpReportSamplesTest, SamplesTableShowsEachGenotypeItsPhasingAndFormatFieldsAndTheirCounts) {
    const QString vcf = testDataPath(QStringLiteral("report/cohort.vcf"));
    openSession(vcf, VariationReaderRegistry::kVcf4Format);
    std::unique_ptr<SingleSnpReportWindow> window = openReport(kMulti);
    ASSERT_NE(nullptr, window);
    const auto* table = window->findChild<QTableView*>(QStringLiteral("samplesTable"));
    ASSERT_NE(nullptr, table);
    const QAbstractItemModel* model = table->model();
    // The first four columns belong to the table itself; the rest are the record's own FORMAT keys
    // after GT. For rsIns that leaves DP alone, which is why its row further down has five texts
    // instead of seven.
    EXPECT_EQ((QStringList{QStringLiteral("Sample"), QStringLiteral("Genotype"), QStringLiteral("GT"),
                           QStringLiteral("Phasing"), QStringLiteral("DP"), QStringLiteral("GQ"),
                           QStringLiteral("AD")}),
              headerTexts(model));
    EXPECT_EQ(QStringLiteral("Allelic depths for the ref and alt alleles"),
              model->headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString());
    // Genotype spells GT out in bases: with REF A and ALT G,T, the call 0/2 reads A/T. A bar means
    // phased and a slash unphased, but a genotype that is missing altogether has no phasing to
    // show, so HG00100's cell is empty. In a partly missing call the dot stays in place, 1/.
    // becoming G/.
    const std::vector<QStringList> rows{
        {"HG00096", "A|G", "0|1", "phased", "10", "30", "5,5,0"},
        {"HG00097", "G|G", "1|1", "phased", "12", "40", "0,12,0"},
        {"HG00099", "A/T", "0/2", "unphased", "8", "20", "4,0,4"},
        {"HG00100", "./.", "./.", "", ".", ".", "."},
        {"HG00101", "A|A", "0|0", "phased", "15", "50", "15,0,0"},
        {"HG00102", "G/.", "1/.", "unphased", "6", "10", "0,6,0"},
    };
    // An ASSERT, because the loop indexes the expected rows by the model's row number and would
    // run past their end if the model had more.
    ASSERT_EQ(int(rows.size()), model->rowCount());
    for (int row = 0; row < model->rowCount(); row++) {
        EXPECT_EQ(rows[row], rowTexts(model, row));
    }
    // Every column wide enough for its header and its values.
    for (int column = 0; column < model->columnCount(); column++) {
        // The size hint covers the header text with its margins. The values are measured against
        // the bare text width and must be strictly narrower, as a column of exactly that width
        // would leave no room for cell margins.
        EXPECT_GE(table->columnWidth(column), table->horizontalHeader()->sectionSizeHint(column)) << column;
        for (int row = 0; row < model->rowCount(); row++) {
            EXPECT_GT(table->columnWidth(column),
                      table->fontMetrics().horizontalAdvance(model->index(row, column).data().toString()))
                << row << ", " << column;
        }
    }

    // Both partly and wholly missing genotypes count as missing; the
    // frequency is bcftools' AC over AN.
    EXPECT_EQ(QStringLiteral("1 hom-ref, 2 het, 1 hom-alt, 2 missing"),
              labelText(window.get(), QStringLiteral("genotypeCountsLabel")));
    // The copy for bcftools differs from the tested file only in the undeclared INFO key. The
    // lambda uses EXPECT since it has to return the bytes.
    QString oracleInput = writeFile(QStringLiteral("oracle.vcf"), [&vcf] {
        QFile file(vcf);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // bcftools +fill-tags stops at a key the header lacks.
        return file.readAll().replace(";XK=odd", "");
    }());
    const QStringList oracle = acAn(oracleInput);
    // value() gives an empty string past the end, so missing bcftools output fails this comparison
    // instead of crashing. The nine called alleles are two each from the four complete genotypes
    // and one from 1/. of HG00102.
    ASSERT_EQ(QStringLiteral("rsMulti 4,1 9"), oracle.value(0));
    // G is seen four times and T once, so the total is 5/9 = 0.5556, with 4/9 = 0.4444 and 1/9 =
    // 0.1111 for the two alleles.
    EXPECT_EQ(QStringLiteral("0.5556 (5 of 9 called alleles): G 0.4444, T 0.1111"),
              labelText(window.get(), QStringLiteral("alleleFrequencyLabel")));
    std::unique_ptr<SingleSnpReportWindow> insertion = openReport(kIns);
    ASSERT_NE(nullptr, insertion);
    ASSERT_EQ(QStringLiteral("rsIns 2 12"), oracle.value(1));
    EXPECT_EQ(QStringLiteral("0.1667 (2 of 12 called alleles)"),
              labelText(insertion.get(), QStringLiteral("alleleFrequencyLabel")));
    EXPECT_EQ(QStringLiteral("4 hom-ref, 2 het, 0 hom-alt, 0 missing"),
              labelText(insertion.get(), QStringLiteral("genotypeCountsLabel")));
    // A call written 1/0 keeps its order and reads AT/A; it isn't sorted to put the reference
    // first.
    EXPECT_EQ((QStringList{"HG00101", "AT/A", "1/0", "unphased", "6"}),
              rowTexts(insertion->findChild<QTableView*>(QStringLiteral("samplesTable"))->model(), 4));
}

TEST_F(SingleSnpReportSamplesTest, ThousandsOfSamplesScrollInAScreenfulOfRows) {
    QByteArray vcf = "##fileformat=VCFv4.2\n"
                     "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Phased genotype\">\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    // Collected apart from the header because the sample names and the genotypes belong to
    // different lines, yet both must have one column per sample in the same order.
    QByteArray genotypes;
    for (int sample = 0; sample < kCohortSamples; sample++) {
        vcf += "\tS" + QByteArray::number(sample + 1);
        // Every fourth sample 1|0, the last one 1|1.
        genotypes += sample + 1 == kCohortSamples ? "\t1|1" : sample % 4 == 0 ? "\t1|0" : "\t0|0";
    }
    // REF is A to agree with the genome. The genotypes bring their own leading tabs, so they
    // follow GT directly.
    vcf += "\nchr1\t" + QByteArray::number(kCohort) + "\trsCohort\tA\tC\t.\tPASS\t.\tGT" + genotypes + "\n";
    openSession(writeFile(QStringLiteral("cohort2504.vcf"), vcf), VariationReaderRegistry::kVcf4Format);
    std::unique_ptr<SingleSnpReportWindow> window = openReport(kCohort);
    ASSERT_NE(nullptr, window);
    // The table's height and scroll range are only meaningful once the window has a size and has
    // been laid out.
    window->resize(900, 700);
    window->show();
    auto* table = window->findChild<QTableView*>(QStringLiteral("samplesTable"));
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(kCohortSamples, table->model()->rowCount());
    // Indices 0, 4, ... 2500 are heterozygous, 626 in all. The last index, 2503, is no multiple of
    // four, so its 1|1 takes none of them away, and 2504 - 626 - 1 = 1,877 remain.
    EXPECT_EQ(QStringLiteral("1,877 hom-ref, 626 het, 1 hom-alt, 0 missing"),
              labelText(window.get(), QStringLiteral("genotypeCountsLabel")));
    // 626 single copies and two from the last sample make 628, and 628 / 5,008 = 0.1254.
    EXPECT_EQ(QStringLiteral("0.1254 (628 of 5,008 called alleles)"),
              labelText(window.get(), QStringLiteral("alleleFrequencyLabel")));

    // The table shows a screenful and scrolls to the last sample itself.
    const int rowHeight = table->verticalHeader()->defaultSectionSize();
    // One row of tolerance either way leaves room for a horizontal scroll bar or a partly visible
    // row. A table that grew to fit all its rows would be hundreds of times taller.
    EXPECT_LE(table->viewport()->height(), (SamplesSection::kVisibleRows + 1) * rowHeight);
    EXPECT_GE(table->viewport()->height(), (SamplesSection::kVisibleRows - 1) * rowHeight);
    EXPECT_EQ(0, table->indexAt(QPoint(1, 1)).row());
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    // Probes just inside the bottom edge, where the last row has to be once the table's own scroll
    // bar is at its maximum.
    const QModelIndex last = table->indexAt(QPoint(1, table->viewport()->height() - 2));
    EXPECT_EQ(kCohortSamples - 1, last.row());
    EXPECT_EQ((QStringList{"S2504", "C|C", "1|1", "phased"}), rowTexts(table->model(), last.row()));
}

// An older session has none of the record tables; a Simple SNP file has
// nothing past the alleles.
TEST_F(SingleSnpReportSamplesTest, SessionsWithoutRecordDataSaySoInPlaceOfTheFields) {
    openSession(writeFile(QStringLiteral("simple.snp"), "chr1\t10\t10\tA\tG\n"),
                VariationReaderRegistry::kSimpleSnpFormat);
    // This window is examined only at the end, after its session has been replaced by others, so
    // the texts compared there are those it was built with.
    std::unique_ptr<SingleSnpReportWindow> simple = openReport(10);
    ASSERT_NE(nullptr, simple);

    openSession(testDataPath(QStringLiteral("report/cohort.vcf")), VariationReaderRegistry::kVcf4Format);
    // The path has to be read while the session is still open, as the next step closes it.
    const QString older = AppContext::instance->getSession()->dbi()->getDbiRef().dbiId;
    // The file is edited directly through SQLite, so the application must let go of it first;
    // otherwise it could hold a lock or keep working from what it had already read.
    CloseSessionTask::closeCurrentSession();
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(older.toUtf8().constData(), &db));
    // sqlite3_exec runs the statements one after another and stops at the first error. IF EXISTS
    // keeps an absent table from being such an error.
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "DROP TABLE IF EXISTS VariantFile; DROP TABLE IF EXISTS VariantRecord; "
                                          "DROP TABLE IF EXISTS VariantRecordLink;", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    ASSERT_EQ(QString(), tasks.run(new LoadSessionTask(older)));
    std::unique_ptr<SingleSnpReportWindow> before = openReport(kMulti);
    ASSERT_NE(nullptr, before);

    for (const SingleSnpReportWindow* window : {simple.get(), before.get()}) {
        // The type follows from the alleles alone.
        EXPECT_EQ(QStringLiteral("SNV"), labelText(window, QStringLiteral("recordTypeLabel")));
        EXPECT_TRUE(labelText(window, QStringLiteral("recordNoDataLabel")).startsWith(QStringLiteral("No record data")))
            << labelText(window, QStringLiteral("recordNoDataLabel")).toStdString();
        // Null pointers are expected here: the fields must be left out altogether, not shown with
        // empty values.
        EXPECT_EQ(nullptr, window->findChild<QLabel*>(QStringLiteral("recordQualLabel")));
        EXPECT_EQ(nullptr, window->findChild<QLabel*>(QStringLiteral("recordInfoCaption")));
        EXPECT_EQ(nullptr, window->findChild<QTableView*>(QStringLiteral("samplesTable")));
    }
}

} // namespace
} // namespace Gix
