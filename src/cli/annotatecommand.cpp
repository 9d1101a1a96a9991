/*
 * Adds ANN to variants and writes them as VCF, either from a VCF and a genome database or from a
 * session file alone. The command's run parses the arguments and picks the way: with --db,
 * annotateFile streams the input line by line through VcfStream; without it, annotateSession reads
 * rows from a VariantView into a VariantRowWriter. Both open the Output only after their inputs
 * have loaded and commit it as the last step, so an error in the input or an interruption returns
 * before the commit.
 */
#include "cli/annotatecommand.h"

#include <QByteArray>
#include <QIODevice>

#include <cstdio>
#include <memory>
#include <optional>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/inputfilecheck.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/session.h"
#include "MorvCore/vcfannotator.h"
#include "MorvCore/view/variantrowwriter.h"
#include "MorvCore/view/variantview.h"
#include "MorvFormat/annotationlinereader.h"
#include "MorvFormat/variantlistwriter.h"
#include "cli/interruption.h"
#include "cli/outputfile.h"

namespace Gix {

namespace {

// Output gathered before a write to the device.
constexpr qsizetype kOutputBlockBytes = 1 << 20;
// Session rows written between two looks for an interruption.
constexpr qint64 kRowsBetweenChecks = 4096;

const QByteArray kColumnLinePrefix("#CHROM");

void printWarning(const QString& warning) {
    // Goes to standard error because standard output may be carrying the VCF itself.
    std::fprintf(stderr, "morv: warning: %s\n", warning.toLocal8Bit().constData());
}

// The reader reports progress every few thousand lines: a look for an
// interruption there stops the run soon, on a slow input too.
class AnnotateStatus : public GixOpStatusImpl {
public:
    void setProgress(int progress) override {
        GixOpStatusImpl::setProgress(progress);
        if (!isCanceled() && Interruption::requested()) {
            setCanceled(true);
        }
    }
};

// Copies a VCF from `adapter` to `device` line by line, each record given
// ANN and the header the ANN line in place of one it had, right before the
// column line (before the first record when there is none).
class VcfStream {
public:
    // Borrows all three, which have to outlive the stream.
    VcfStream(IOAdapter* adapter, QIODevice* device, VcfAnnotator& annotator)
        : lines(adapter), device(device), annotator(annotator) {}

    // False on an error, set on `os`, on an interruption (`os` canceled) and
    // on a failed write, which the device tells.
    bool run(GixOpStatus& os) {
        // Has to come before the first readLine: with the mark in front, the first header line
        // would not start with "##" and would be taken for a record.
        IOAdapterUtils::skipUtf8ByteOrderMark(lines.adapter());
        while (lines.readLine(os)) {
            if (!take(lines.line(), os) || !writeIfFull()) {
                return false;
            }
        }
        // readLine returns false at the end of the input as well as on an error or a cancel; only
        // the status tells them apart.
        if (os.isCanceledOrFailed()) {
            return false;
        }
        return write();
    }

private:
    // Sorts a line by its start, the most specific first: "##" and "#CHROM" have to be tested
    // before the bare '#', whose branch copies the line as it is. Whatever passes all three tests
    // is a record.
    bool take(QByteArrayView line, GixOpStatus& os) {
        if (line.startsWith("##")) {
            // An ANN declaration is dropped only while the header is open, because endHeader adds
            // the new one. A "##" line after that is copied whatever it declares.
            if (headerDone || !VcfAnnotator::declaresAnn(line.toByteArray())) {
                append(line);
            }
            return true;
        }
        // A further column line finds headerDone set and is copied by the next branch, so the ANN
        // line is not written twice.
        if (line.startsWith(kColumnLinePrefix) && !headerDone) {
            endHeader();
            append(line);
            return true;
        }
        if (line.startsWith('#') || AnnotationLineReader::isBlank(line)) {
            append(line);
            return true;
        }
        if (!headerDone) {
            endHeader();
        }
        // Copied because the annotator changes the record it is given, while `line` is only a view
        // of the reader's text.
        record = line.toByteArray();
        // A status of its own keeps the annotator's message off `os` until setLineError puts it
        // there for the line just read.
        GixOpStatusImpl lineStatus;
        if (!annotator.annotate(record, lineStatus)) {
            lines.setLineError(lineStatus.getError(), os);
            return false;
        }
        append(record);
        return true;
    }

    void endHeader() {
        headerDone = true;
        append(VcfAnnotator::headerLine());
    }

    void append(QByteArrayView line) {
        pending += line;
        pending += '\n';
    }

    // Less than 1048576 pending bytes count as success without a write. The line that crosses the
    // limit is written whole with its block, so a block can be larger than that.
    bool writeIfFull() { return pending.size() < kOutputBlockBytes || write(); }

    bool write() {
        const bool written = device->write(pending) == pending.size();
        // Unlike clear(), resize(0) keeps the allocated memory for the next block. The bytes are
        // dropped after a failed or short write too, since the caller stops then.
        pending.resize(0);
        return written;
    }

    AnnotationLineReader lines;
    QIODevice* device;
    VcfAnnotator& annotator;
    bool headerDone = false;
    QByteArray pending;
    QByteArray record;
};

QString unknownChromosomesWarning(const VcfAnnotator& annotator, const QString& fileText) {
    const qint64 count = annotator.unknownChromosomeRecords();
    const QString names = annotator.unknownChromosomes();
    // File name and chromosome names go in through one arg call, so that a "%2" or "%3" within the
    // file name is not taken for a place marker.
    return count == 1 ? QObject::tr("1 record of %1 names a chromosome the genome lacks and has no ANN: %2")
                            .arg(fileText, names)
                      : QObject::tr("%1 records of %2 name chromosomes the genome lacks and have no ANN: %3")
                            .arg(count)
                            .arg(fileText, names);
}

// Where the output goes: standard output, or a file written whole beside
// its path and renamed over it.
class Output {
public:
    Output(const QString& path, QTextStream& standardOutput) : path(path), standardOutput(standardOutput) {}

    // Empty for standard output.
    const QString& filePath() const { return path; }

    CliStatus open(bool force) {
        if (path.isEmpty()) {
            // The annotated text goes to the device past this stream's buffer, so anything held
            // there has to leave first to keep the order.
            standardOutput.flush();
            return CliStatus::success();
        }
        file.emplace(path);
        return file->openListing(force);
    }

    // Valid after a successful open only: before it, `file` is empty even when a path was given,
    // and this would return the device of standard output.
    QIODevice* device() const { return file.has_value() ? file->listing() : standardOutput.device(); }

    // A failed write to standard output is told where that is finished.
    CliStatus commit() { return file.has_value() ? file->commit() : CliStatus::success(); }

private:
    QString path;
    QTextStream& standardOutput;
    std::optional<OutputFile> file;
};

CliStatus annotateFile(const QString& inputPath, const QString& databasePath, Output& output, bool force) {
    GixOpStatusImpl os;
    if (!InputFileCheck::isReadable(databasePath, os)) {
        return CliStatus::failure(os.getError());
    }
    const bool standardInput = inputPath == QLatin1String("-");
    // Standard input is named by its device path so that openAdapter can serve it like a file; the
    // readability check below is for named inputs only.
    const QString path = standardInput ? QStringLiteral("/dev/stdin") : inputPath;
    if (!standardInput && !InputFileCheck::isReadable(inputPath, os)) {
        return CliStatus::failure(os.getError());
    }
    std::unique_ptr<Database> database = Database::load(GUrl(databasePath), os);
    if (database == nullptr) {
        return CliStatus::failure(os.getError());
    }
    VcfAnnotator annotator(database->dbi(), os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
    if (adapter == nullptr) {
        return CliStatus::failure(os.getError());
    }
    const CliStatus opened = output.open(force);
    if (opened.exitCode != CliStatus::kSuccess) {
        return opened;
    }
    AnnotateStatus streamStatus;
    VcfStream stream(adapter.get(), output.device(), annotator);
    // A failed write stops the stream; committing tells why.
    stream.run(streamStatus);
    if (streamStatus.hasError()) {
        return CliStatus::failure(streamStatus.getError());
    }
    if (streamStatus.isCanceled()) {
        return CliStatus::failure(QObject::tr("Interrupted"));
    }
    if (annotator.unknownChromosomeRecords() > 0) {
        printWarning(unknownChromosomesWarning(annotator, standardInput ? QObject::tr("standard input") : inputPath));
    }
    return output.commit();
}

// The session's variants as the VCF export writes them: each record as it
// came, with ANN.
CliStatus annotateSession(const QString& sessionPath, Output& output, bool force) {
    GixOpStatusImpl os;
    if (!InputFileCheck::isReadable(sessionPath, os)) {
        return CliStatus::failure(os.getError());
    }
    std::unique_ptr<Session> session = Session::load(GUrl(sessionPath), os);
    if (session == nullptr) {
        return CliStatus::failure(os.getError());
    }
    Database* genome = session->database();
    if (genome == nullptr || genome->dbi() == nullptr) {
        return CliStatus::failure(QObject::tr("The genome database of %1 cannot be opened").arg(sessionPath));
    }
    // The genome's path is known only once the session is loaded, so run could compare the output
    // with the session file alone. This has to happen before the output is opened.
    if (!output.filePath().isEmpty()) {
        const CliStatus notAnInput = OutputFile::checkNotAnInput(output.filePath(), {genome->dbi()->getDbiId()});
        if (notAnInput.exitCode != CliStatus::kSuccess) {
            return notAnInput;
        }
    }
    const std::unique_ptr<VariantView> view =
        VariantView::open(session->getConnection(), genome->getConnection(),
                          QLatin1String(AllVariantsFilter::kFilterName), std::nullopt, false, os);
    if (view == nullptr) {
        return CliStatus::failure(os.getError());
    }
    const QList<VariantListWriter::Contig> contigs = VariantListWriter::genomeContigs(genome->dbi(), os);
    QStringList chromosomes;
    for (const VariantView::Track& track : view->tracks()) {
        chromosomes.append(track.chromosome);
    }
    // genomeContigs tells a failure through `os`, so that is tested first and the chromosomes are
    // compared only with a complete contig list.
    if (os.hasError() || !VariantListWriter::checkVcfChromosomes(contigs, chromosomes, os)) {
        return CliStatus::failure(os.getError());
    }
    VcfAnnotator annotator(genome->dbi(), os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    const CliStatus opened = output.open(force);
    if (opened.exitCode != CliStatus::kSuccess) {
        return opened;
    }
    // For standard output this is a second stream on the same device, which is why Output::open
    // flushes the first.
    QTextStream stream(output.device());
    VariantRowWriter writer(VariantListWriter::Format::Vcf, stream);
    // The records and the ANN field have to be set up before writeHeader, since the header
    // declares the field. An error left on `os` here stops the callback at its first row and is
    // returned after the reading.
    writer.keepRecords(session->dbi(), os);
    writer.addInfoField(VcfAnnotator::headerLine(), annotator.recordAmendment(os));
    writer.writeHeader(contigs);
    for (const QString& warning : os.getWarnings()) {
        printWarning(warning);
    }
    bool interrupted = false;
    view->readRows(
        0, view->rowCount(), writer.reads(),
        [&](qint64 row, const VariantRow& variantRow) {
            // Returning false ends the reading; otherwise the remaining rows would still be
            // formatted for an output that no longer takes them.
            if (writer.hasFailed() || os.hasError()) {
                return false;
            }
            // Rows count from 0, so the looks fall on rows 4095, 8191 and so on; a session of
            // fewer than 4096 rows is written without one.
            if ((row + 1) % kRowsBetweenChecks == 0 && Interruption::requested()) {
                interrupted = true;
                return false;
            }
            writer.write(variantRow);
            return true;
        },
        os);
    writer.finish();
    // The stream may still hold text, which has to reach the device before the commit, or the end
    // of the file would be missing from it.
    stream.flush();
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    if (interrupted) {
        return CliStatus::failure(QObject::tr("Interrupted"));
    }
    return output.commit();
}

} // namespace

CliStatus AnnotateCommand::run(const QStringList& arguments, QTextStream& out) {
    QString inputPath;
    QString databasePath;
    QString outputPath;
    bool force = false;
    for (int i = 0; i < arguments.size(); i++) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--db")) {
            // An empty value is refused because an empty databasePath means "not given" further
            // down: the input would be read as a session without a word. A value starting with '-'
            // is taken as it stands.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                return CliStatus::usageError(QObject::tr("--db takes the genome database"));
            }
            databasePath = arguments.at(++i);
        } else if (argument == QLatin1String("-o")) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                return CliStatus::usageError(QObject::tr("-o takes the file to write"));
            }
            outputPath = arguments.at(++i);
        } else if (argument == QLatin1String("--force")) {
            force = true;
        } else if (inputPath.isEmpty() && (argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-')))) {
            // Takes the first plain argument, or a lone "-" for standard input. A second one or an
            // unknown option ends in the usage error below.
            inputPath = argument;
        } else {
            return CliStatus::usageError(QObject::tr("unexpected argument %1").arg(argument));
        }
    }
    if (inputPath.isEmpty()) {
        return CliStatus::usageError(
            QObject::tr("annotate needs a VCF file and --db GENOME.morvdb, or a session file"));
    }
    const QString lower = inputPath.toLower();
    // Without --db the input is opened as a session, so names that plainly mean a VCF are refused
    // here with a hint. The lower-case copy catches "Calls.VCF.gz" too; other names go on to
    // annotateSession.
    if (databasePath.isEmpty() && (inputPath == QLatin1String("-") || lower.endsWith(QLatin1String(".vcf")) ||
                                   lower.endsWith(QLatin1String(".vcf.gz")))) {
        return CliStatus::usageError(QObject::tr("annotate needs --db GENOME.morvdb for a VCF file"));
    }
    // Holds with --force as well: that option is passed to the opening of the output and has no
    // say in this check.
    if (!outputPath.isEmpty()) {
        QStringList inputs{inputPath};
        if (!databasePath.isEmpty()) {
            inputs.append(databasePath);
        }
        const CliStatus notAnInput = OutputFile::checkNotAnInput(outputPath, inputs);
        if (notAnInput.exitCode != CliStatus::kSuccess) {
            return notAnInput;
        }
    }
    Output output(outputPath, out);
    return databasePath.isEmpty() ? annotateSession(inputPath, output, force)
                                  : annotateFile(inputPath, databasePath, output, force);
}

} // namespace Gix
