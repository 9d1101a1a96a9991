/*
 * Lists the genes at a position of a genome database, either for one position given as arguments
 * or for each data line of a positions file. run() tells the two modes apart, loads the database
 * and builds the name resolver; it then calls findGenes() for the one base, or hands over to
 * PositionsRun, which asks an index kept for each chromosome. Both ways share checkPosition(),
 * sortForListing() and writeGene(), so a gene's columns and the listing order agree. Positions are
 * 1-based from checkPosition() on. Answers are written as they are found, so a failure at a later
 * line leaves the earlier answers in the output.
 */
#include "cli/genescommand.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/util/inputfilecheck.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvCore/database.h"
#include "MorvCore/genes/chromosomegeneindex.h"
#include "MorvCore/genes/geneinfo.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "cli/tsvfield.h"

namespace Gix {

namespace {

// Positions files are read in blocks of this size.
constexpr qint64 kReadBlockSize = 1 << 20;

// Eight columns, which must stay in step with writeGene() and with the empty row that answerLine()
// writes for a position without genes.
const char* const kGeneColumns = "name\taccession\tnote\tstart\tlength\texons\tat_position\tlocation";

// The order the genes at a position are listed in, the same whichever way
// they were found.
void sortForListing(QList<GeneInfo>& genes) {
    // By start, then end, then name, then accession: 100..200 comes before 100..300, and both
    // before 150..180. Genes equal in all four keep the order they were found in.
    std::stable_sort(genes.begin(), genes.end(), [](const GeneInfo& a, const GeneInfo& b) {
        if (a.region.start != b.region.start) {
            return a.region.start < b.region.start;
        }
        if (a.region.endPos() != b.region.endPos()) {
            return a.region.endPos() < b.region.endPos();
        }
        return a.name != b.name ? a.name < b.name : a.accession < b.accession;
    });
}

// The position must lie within the gene: whatever is not in an exon is worded "intron", with no
// third answer for a place outside.
void writeGene(const GeneInfo& gene, qint64 position, QTextStream& out) {
    // at_position stays as scripts read it; location words the place as the report does.
    out << tsvField(gene.name) << '\t' << tsvField(gene.accession) << '\t' << tsvField(gene.note) << '\t'
        << gene.region.start << '\t' << gene.region.length << '\t' << gene.exons.size() << '\t'
        << (gene.hasExonAt(position) ? "exon" : "intron") << '\t' << describePlace(gene.placeAt(position)) << '\n';
}

// The chromosome a name stands for, or a failure naming the position's
// problem: no such chromosome, or a position outside it.
CliStatus checkPosition(const ChromosomeNameResolver& resolver, const Database& database, const QString& databasePath,
                        const QString& name, qint64 position, ChromosomeNameResolver::Chromosome& chromosome) {
    // Set even when the check fails, so the caller may use it only after a success.
    chromosome = resolver.find(name);
    if (!chromosome.isFound()) {
        return CliStatus::failure(QObject::tr("No chromosome %1 in %2").arg(name, databasePath));
    }
    // Both ends are included: a chromosome of length 1000 takes 1 and 1000, and refuses 0 and
    // 1001.
    if (position < 1 || position > chromosome.length) {
        return CliStatus::failure(QObject::tr("Position %1 lies outside chromosome %2 (1..%3)")
                                      .arg(position)
                                      .arg(database.sequenceName(chromosome.id))
                                      .arg(chromosome.length));
    }
    return CliStatus::success();
}

// How a positions file gives a position: BED's 0-based start, or the
// 1-based second column of a VCF or of "CHROM POS" lines.
enum class PositionColumns { Undecided, Bed, OneBased };

// The whole field has to be a decimal number that fits 64 bits: "12a" and an empty field fail,
// while "-5" passes and is left for checkPosition() to refuse.
bool isNumber(const QByteArray& field) {
    bool ok = false;
    field.toLongLong(&ok);
    return ok;
}

// The answers for every position of a BED, VCF or "CHROM POS" file ("-" for
// standard input), in the file's order, the gene lookup of each chromosome
// built once.
class PositionsRun {
public:
    // Keeps references to all four arguments, so they must outlive the run.
    PositionsRun(Database& database, const QString& databasePath, const ChromosomeNameResolver& resolver,
                 QTextStream& out)
        : database(database), databasePath(databasePath), resolver(resolver), out(out) {}

    CliStatus run(const QString& positionsPath) {
        const QString path = positionsPath == QLatin1String("-") ? QStringLiteral("/dev/stdin") : positionsPath;
        fileText = positionsPath == QLatin1String("-") ? QObject::tr("standard input") : positionsPath;
        const QString lower = positionsPath.toLower();
        // The file's suffix settles the columns first. Any other name, and standard input, leaves
        // them undecided until a VCF header or the first data line.
        if (lower.endsWith(QLatin1String(".bed")) || lower.endsWith(QLatin1String(".bed.gz"))) {
            columns = PositionColumns::Bed;
        } else if (lower.endsWith(QLatin1String(".vcf")) || lower.endsWith(QLatin1String(".vcf.gz"))) {
            columns = PositionColumns::OneBased;
        }
        GixOpStatusImpl os;
        std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
        if (adapter == nullptr) {
            return CliStatus::failure(os.getError());
        }
        // Written once the file is open, so a file that cannot be opened gives no output at all.
        out << "chromosome\tposition\t" << kGeneColumns << '\n';
        QByteArray pending;
        QByteArray block(int(kReadBlockSize), Qt::Uninitialized);
        while (true) {
            const qint64 length = adapter->readBlock(block.data(), kReadBlockSize);
            // Tested before the zero length that means the end, so that a failed read is not taken
            // for a complete file.
            if (adapter->hasReadError() || length < 0) {
                return CliStatus::failure(adapter->hasReadError() ? adapter->getReadError()
                                                                  : QObject::tr("Cannot read %1").arg(fileText));
            }
            if (length == 0) {
                break;
            }
            // pending carries an unfinished line over to the next block: after "chr1\t5\nch" the
            // first line is answered and "ch" stays, and a next block of "r2\t9\n" completes it to
            // "chr2\t9".
            pending.append(block.constData(), length);
            qsizetype lineStart = 0;
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', lineStart)) {
                const CliStatus answered = answerLine(pending.mid(lineStart, end - lineStart));
                if (answered.exitCode != CliStatus::kSuccess) {
                    return answered;
                }
                lineStart = end + 1;
            }
            // Cut once per block, not once per line, which would move the rest of the block for
            // every line.
            pending.remove(0, lineStart);
        }
        // A last line without a newline is still waiting in pending and is answered here.
        return pending.isEmpty() ? CliStatus::success() : answerLine(pending);
    }

private:
    CliStatus answerLine(QByteArray line) {
        // Counted before anything is skipped, so that the number in an error message matches the
        // file's own lines, headers and blank ones included.
        lineNumber++;
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // Has to come before the '#' lines are skipped, as this one would be among them. It also
        // overrules what the suffix said.
        if (line.startsWith("##fileformat=VCF")) {
            columns = PositionColumns::OneBased;
        }
        if (line.trimmed().isEmpty() || line.startsWith('#') || line.startsWith("track ") ||
            line.startsWith("browser ")) {
            return CliStatus::success();
        }
        // Tabs come first, so a name with spaces in it survives in a tabbed file. Only a line
        // without tabs is split at runs of white space: "chr1   500" gives "chr1" and "500".
        QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 2) {
            fields = line.simplified().split(' ');
        }
        if (fields.size() < 2 || !isNumber(fields.at(1))) {
            return lineError(QObject::tr("expected a chromosome and a position"));
        }
        // Three numbers' worth of columns with an end after the start are BED.
        if (columns == PositionColumns::Undecided) {
            // Decided by the first data line and kept for the rest of the file: "chr1 99 200"
            // makes it BED, while "chr1 99" or "chr1 99 rs5" makes it 1-based.
            columns = fields.size() >= 3 && isNumber(fields.at(2)) && fields.at(2).toLongLong() > fields.at(1).toLongLong()
                          ? PositionColumns::Bed
                          : PositionColumns::OneBased;
        }
        const QString name = QString::fromUtf8(fields.at(0));
        // BED's start 99 is the base at position 100; a 1-based 100 stays 100.
        const qint64 position = fields.at(1).toLongLong() + (columns == PositionColumns::Bed ? 1 : 0);
        ChromosomeNameResolver::Chromosome chromosome;
        const CliStatus checked = checkPosition(resolver, database, databasePath, name, position, chromosome);
        if (checked.exitCode != CliStatus::kSuccess) {
            return lineError(checked.message);
        }
        GixOpStatusImpl os;
        // The reference points into a hash and may break at the next insertion, so it is used for
        // this line only.
        ChromosomeGeneIndex& index = indexOf(chromosome.id, os);
        QList<GeneInfo> genes = index.genesAt(position, os);
        // One check covers both the loading of the index and the lookup, as they share os.
        if (os.hasError()) {
            return CliStatus::failure(os.getError());
        }
        sortForListing(genes);
        const QString place = tsvField(name) + QLatin1Char('\t') + QString::number(position) + QLatin1Char('\t');
        if (genes.isEmpty()) {
            // Keeps the position in the output: place ends in a tab, and seven more tabs make the
            // eight gene columns empty.
            out << place << "\t\t\t\t\t\t\t\n";
        }
        for (const GeneInfo& gene : std::as_const(genes)) {
            out << place;
            writeGene(gene, position, out);
        }
        return CliStatus::success();
    }

    // Loads a chromosome's index on its first use and keeps it, so a file whose chromosomes are
    // mixed does not load one twice. An index is stored before it is loaded; one that failed is
    // not asked again, because the error ends the run.
    ChromosomeGeneIndex& indexOf(const GixDataId& sequenceId, GixOpStatus& os) {
        auto found = indexes.find(sequenceId);
        if (found == indexes.end()) {
            found = indexes.insert(sequenceId, ChromosomeGeneIndex());
            found->load(database.dbi()->getFeatureDbi(), sequenceId, os);
        }
        return *found;
    }

    CliStatus lineError(const QString& message) const {
        return CliStatus::failure(QObject::tr("%1, line %2: %3").arg(fileText).arg(lineNumber).arg(message));
    }

    Database& database;
    const QString& databasePath;
    const ChromosomeNameResolver& resolver;
    QTextStream& out;
    QString fileText;
    PositionColumns columns = PositionColumns::Undecided;
    qint64 lineNumber = 0;
    QHash<GixDataId, ChromosomeGeneIndex> indexes;
};

} // namespace

CliStatus GenesCommand::run(const QStringList& arguments, QTextStream& out) {
    // Both modes take three arguments, so the second word alone tells them apart.
    const bool positionsMode = arguments.size() == 3 && arguments.at(1) == QLatin1String("--positions");
    if (arguments.size() != 3) {
        return CliStatus::usageError(QObject::tr(
            "genes needs a genome database and a chromosome and a position, or --positions and a file"));
    }
    // Starts out true for a positions file, whose name in the third place is not parsed as a
    // number.
    bool positionOk = positionsMode;
    const qint64 position = positionsMode ? 0 : arguments.at(2).toLongLong(&positionOk);
    if (!positionOk) {
        return CliStatus::usageError(QObject::tr("not a position: %1").arg(arguments.at(2)));
    }
    const QString& databasePath = arguments.at(0);
    GixOpStatusImpl os;
    if (!InputFileCheck::isReadable(databasePath, os)) {
        return CliStatus::failure(os.getError());
    }
    std::unique_ptr<Database> database = Database::load(GUrl(databasePath), os);
    if (database == nullptr) {
        return CliStatus::failure(os.getError());
    }
    GixDbi* dbi = database->dbi();
    // "1" is chr1 and "MT" chrM, as an import matches a file's names.
    const ChromosomeNameResolver resolver(dbi, os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    if (positionsMode) {
        // The objects handed over by reference are locals or parameters here and outlive this
        // call.
        return PositionsRun(*database, databasePath, resolver, out).run(arguments.at(2));
    }
    ChromosomeNameResolver::Chromosome chromosome;
    const CliStatus checked = checkPosition(resolver, *database, databasePath, arguments.at(1), position, chromosome);
    if (checked.exitCode != CliStatus::kSuccess) {
        return checked;
    }
    // The report window looks at the one base the SNP starts at.
    QList<GeneInfo> genes = findGenes(GixRegion(position, 1), chromosome.id, dbi->getFeatureDbi(), os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    sortForListing(genes);
    // Written even when no gene is found, so a header alone is the answer for a position without
    // genes.
    out << kGeneColumns << '\n';
    for (const GeneInfo& gene : std::as_const(genes)) {
        writeGene(gene, position, out);
    }
    return CliStatus::success();
}

} // namespace Gix
