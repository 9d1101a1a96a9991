/*
 * Builds the databases that the filter tests run on: a genome with sequences and imported genes,
 * and sessions with variants read from VCF text. createSession asks genomePath for the genome,
 * which is made at the first request and remembered in `genome`. useCodingGenome puts another path
 * there, so it has to be called before the session that should use it is created. The helpers
 * report failures as test expectations, and most still return a value afterwards.
 */
#include "filterstest.h"

#include <QCryptographicHash>
#include <QFile>

#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "MorvCore/tasks/importfeaturestask.h"
#include "MorvFormat/delimiteddatavariationreader.h"
#include "MorvFormat/morvgeneformatreader.h"

namespace Gix {

// registerBuiltInFilters is given no registry, so the context has to name this one before the
// call.
FiltersTest::FiltersTest() {
    AppContextImpl::getApplicationContext()->setVariationFilterRegistry(&filterRegistry);
    VariationFilterRegistry::registerBuiltInFilters();
}

// The registry is a member and is destroyed after this body, so the context lets go of it first
// and is not left with a dangling pointer.
FiltersTest::~FiltersTest() {
    AppContextImpl::getApplicationContext()->setVariationFilterRegistry(nullptr);
}

QString FiltersTest::genomePath() {
    if (genome.isEmpty()) {
        genome = createGenome(QStringLiteral("genome.morvdb"), {QStringLiteral("chr1"), QStringLiteral("chr2")});
    }
    return genome;
}

QString FiltersTest::useCodingGenome() {
    const QString path = GUrl(dir.filePath(QStringLiteral("coding.morvdb"))).getURLString();
    GixOpStatusImpl os;
    GixDbiConnection connection = Database::createDatabase(GUrl(path), os);
    QByteArray bases;
    // Joins the FASTA lines into one run of bases: header lines starting with '>' are skipped, and
    // trimming drops line ends that would otherwise count as bases and shift the positions after
    // them.
    for (const QByteArray& line : fileBytes(testDataPath(QStringLiteral("consequence/chr1.fa"))).split('\n')) {
        if (!line.startsWith('>')) {
            bases += line.trimmed();
        }
    }
    GixSequence sequence;
    sequence.name = QStringLiteral("chr1");
    connection.dbi->getSequenceDbi()->createSequenceObject(sequence, QString(), os);
    // Needs the id of the sequence object, so the object is created first. The region (0, 0) has
    // no length: nothing is replaced and the bases go in at the start.
    connection.dbi->getSequenceDbi()->updateSequenceData(sequence.id, GixRegion(0, 0), bases, os);
    EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
    ImportFeaturesTask import(GUrl(path), QString(), GUrl(testDataPath(QStringLiteral("consequence/chr1.gtf"))),
                              false);
    import.run();
    EXPECT_EQ(QString(), import.getError());
    genome = path;
    return path;
}

QByteArray FiltersTest::codingSnps() {
    return fileBytes(testDataPath(QStringLiteral("consequence/snps.vcf")));
}

QString FiltersTest::createGenome(const QString& fileName, const QStringList& chromosomes) {
    const QString path = GUrl(dir.filePath(fileName)).getURLString();
    GixOpStatusImpl os;
    GixDbiConnection connection = Database::createDatabase(GUrl(path), os);
    // Each of the length its gene file's header gives, every base the REF
    // that vcf() writes.
    for (const QString& name : chromosomes) {
        const GUrl genes(testDataPath(QStringLiteral("filters/%1.gene").arg(name)));
        GixSequence sequence;
        sequence.name = name;
        connection.dbi->getSequenceDbi()->createSequenceObject(sequence, QString(), os);
        const qint64 length = MorvGeneFormatReader::readGeneHeader(genes, os).length;
        connection.dbi->getSequenceDbi()->updateSequenceData(sequence.id, GixRegion(0, 0),
                                                             QByteArray(static_cast<int>(length), 'A'), os);
    }
    EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
    // A second pass, after the check above, so that a failure to create a sequence shows apart
    // from a failed import, whose error is in the task and not in `os`.
    for (const QString& name : chromosomes) {
        ImportFeaturesTask import(GUrl(path), name, GUrl(testDataPath(QStringLiteral("filters/%1.gene").arg(name))),
                                  false);
        import.run();
        EXPECT_EQ(QString(), import.getError());
    }
    return path;
}

// Takes the first sequence of that name. A null iterator fails the test and gives a default id.
GixDataId FiltersTest::sequenceId(GixDbi* genomeDbi, const QString& name) {
    GixOpStatusImpl os;
    std::unique_ptr<GixDbiIterator<GixDataId>> found =
        genomeDbi->getObjectDbi()->getObjectsByVisualName(name, GixDataTypes::Sequence, os);
    EXPECT_TRUE(found != nullptr && found->hasNext()) << name.toStdString();
    return found == nullptr ? GixDataId() : found->next();
}

// {"chr1", 5, "a5"} becomes the tab-separated line chr1, 5, a5, A, G, 50, PASS and a dot. The
// position is written as given, so it counts from 1 as VCF does.
QByteArray FiltersTest::vcf(const QList<SnpLine>& lines) {
    QByteArray text("##fileformat=VCFv4.0\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
    for (const SnpLine& line : lines) {
        text += line.chromosome.toLatin1() + '\t' + QByteArray::number(line.position) + '\t' + line.id.toLatin1() +
                "\tA\tG\t50\tPASS\t.\n";
    }
    return text;
}

QString FiltersTest::createSession(const QString& name, const QList<QByteArray>& vcfFiles) {
    const QString genomeUrl = genomePath();
    const QString path = GUrl(dir.filePath(name)).getURLString();
    GixOpStatusImpl os;
    GixDbiConnection session = Session::createSession(GUrl(path), genomeUrl, os);
    GixDbiConnection genomeConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), genomeUrl), false, os);
    // As the import reads VCF: each record kept whole.
    const std::unique_ptr<DelimitedDataVariationReader> reader = DelimitedDataVariationReader::createVcf4Reader();
    // Reads the files in list order, which the order of the session's tracks follows, and stops at
    // the first error. The index in the file name keeps the inputs of one session apart.
    for (int i = 0; i < vcfFiles.size() && !os.hasError(); i++) {
        const QString snpPath = writeThroughAdapter(dir.filePath(QStringLiteral("%1.%2.vcf").arg(name).arg(i)), vcfFiles.at(i));
        std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(snpPath), os));
        if (adapter != nullptr) {
            reader->readVariants(adapter.get(), session.dbi, genomeConnection.dbi, os);
        }
    }
    EXPECT_EQ(QString(), os.getError());
    return path;
}

// Returns null after recording the failure, so a caller that goes on to use the session has to
// check it.
std::unique_ptr<Session> FiltersTest::loadSession(const QString& path) {
    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(path), os);
    EXPECT_NE(nullptr, session) << os.getError().toStdString();
    return session;
}

QByteArray FiltersTest::fileHash(const QString& path) {
    QFile file(path);
    // Fails the test on a file that cannot be opened, since two hashes of no bytes would be equal
    // and look like an unchanged file.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace Gix
