/*
 * Turns the command line into one command's run and the result into an exit status. --help and
 * --version are answered before the services start; anything else starts them, hooks up the quit
 * signal and goes to runCommand, which picks the command by its first word. Failures travel back
 * as a CliStatus, and main prints the message only after standard output is finished and the
 * services are stopped. An interruption takes precedence over whatever status the command
 * returned.
 */
#include <QCoreApplication>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/taskscheduler.h"
#include "GixCore/globals/version.h"
#include "GixCore/io/iointerruption.h"
#include "GixCore/util/checkedwritedevice.h"
#include "GixCore/util/heaplayout.h"
#include "GixPrivate/quitsignalwatcher.h"
#include "MorvCore/applicationservices.h"
#include "cli/annotatecommand.h"
#include "cli/clistatus.h"
#include "cli/createdbcommand.h"
#include "cli/createsessioncommand.h"
#include "cli/genescommand.h"
#include "cli/infocommand.h"
#include "cli/interruption.h"
#include "cli/samplescommand.h"
#include "cli/taskrunner.h"
#include "cli/variantscommand.h"
#include "dbi_sqlite/sqlitedbi.h"

using namespace Gix;

namespace {

// Printed below the message of a usage error. Its list of commands is kept by hand, in step with
// runCommand.
const char* const kUsageHint =
    "usage: morv {create-db|create-session|info|samples|variants|genes|annotate} ARGUMENTS... (morv --help tells "
    "more)";

// Written with fputs and not as a printf format, so a percent sign here would need no doubling. A
// command added to runCommand shows up only if it is added here too.
const char* const kHelp =
    "morv: build Morv genome databases and sessions without the window.\n"
    "\n"
    "  morv create-db OUT.morvdb --fasta [ALIAS=]FASTA ... [--genes ANNOTATION ...] [--force]\n"
    "      A FASTA file of one record is one chromosome, named ALIAS or the file name up\n"
    "      to its first '.'; in a file of several records each record is a chromosome\n"
    "      named by the first word of its header. Annotations: GTF, GFF3, BED or gene\n"
    "      format files, plain or gzip; each record goes to the chromosome it names.\n"
    "  morv create-session OUT.morvs --db GENOME.morvdb [--format vcf|simple] [--check-ref error|warn]\n"
    "          SNPFILE ... [--force]\n"
    "      Imports the SNP files (VCF 4 by default) into a new session. A file most of whose\n"
    "      REFs disagree with the genome is refused (error, the default) or imported with a\n"
    "      warning (warn). Files are UTF-8; VCF columns are separated by tabs.\n"
    "  morv info FILE\n"
    "      Lists the sequences of a genome database or the tracks of a session; a track\n"
    "      of a file the session keeps records of adds that file, its sample count and\n"
    "      its records by type (\"SNV=17; SNV,insertion=1\").\n"
    "  morv samples SESSION.morvs\n"
    "      The files the session was made from, each as \"file PATH FORMAT SAMPLES\" and\n"
    "      then a \"sample NAME\" line per sample, tab-separated.\n"
    "  morv variants SESSION.morvs [--filter all | region:[CHROMOSOME:]START-END | gene:LOCATION\n"
    "                                | consequence:TERM,... | impact:IMPACT,...]\n"
    "          [--output-format tsv|vcf|bed] [--fields LIST] [-o FILE [--force]]\n"
    "      The SNPs a filter lets through, as the navigator lists them, as a table,\n"
    "      VCF 4.2 or BED; the session file is left as it is. A region takes both\n"
    "      bounds, on CHROMOSOME only when given (the text before the last ':').\n"
    "      --fields chooses the table's columns, comma-separated, as bcftools query\n"
    "      names them: CHROM,POS,ID,REF,ALT,QUAL,FILTER,TYPE,SOURCE,INFO/TAG,FMT/TAG\n"
    "      (a FMT field gives a column per sample, named SAMPLE:TAG), and CSQ, IMPACT,\n"
    "      GENE and ANN: the most severe consequence's terms, its impact, the genes\n"
    "      hit, and every consequence as the ANN field writes them.\n"
    "      LOCATION: any, gene, exon, cds (in an exon, inside its transcript's coding\n"
    "      region), utr (in an exon, outside it), intron or intergenic (in no transcript).\n"
    "      TERM: a consequence as the ANN field writes it (missense_variant, ...);\n"
    "      IMPACT: HIGH, MODERATE, LOW or MODIFIER. A SNP passes when one of its\n"
    "      consequences, on any transcript, is of one of them.\n"
    "  morv genes GENOME.morvdb CHROMOSOME POSITION\n"
    "  morv genes GENOME.morvdb --positions FILE\n"
    "      The genes at a position, as the SNP report shows them: whether it is in an exon,\n"
    "      and where it lies in each (exon n of N and coding region or UTR, or intron n).\n"
    "      --positions answers every position of a BED, VCF or \"CHROM POS\" file (- for\n"
    "      standard input), each line led by its chromosome and position. A chromosome\n"
    "      may be named as the files name it: 1 for chr1, MT for chrM.\n"
    "  morv annotate --db GENOME.morvdb VCF [-o OUT.vcf [--force]]\n"
    "  morv annotate SESSION.morvs [-o OUT.vcf [--force]]\n"
    "      The VCF's records (plain or gzip, - for standard input), or the session's as they\n"
    "      came, each with an ANN INFO field: what each ALT allele does to each transcript\n"
    "      of the genome (term, impact, gene, HGVS names, positions), as SnpEff writes it.\n"
    "      Everything else is written as it was; a record on a chromosome the genome lacks\n"
    "      is written without ANN, with one warning for all.\n"
    "  morv --help | --version\n"
    "  --verbose, with any command, adds to a failure the chain of steps it happened in.\n"
    "\n"
    "An existing output file is replaced only with --force. Exit status: 0 success,\n"
    "1 failure, 2 usage error, 130 or 143 ended by SIGINT or SIGTERM.\n";

// The text is an argument of the format and not the format itself, so a percent sign in a path is
// printed as it stands. It is converted to the locale's encoding.
void printLine(FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

// --help and --version print through stdio: its buffer is flushed and
// checked here, or a failed write would pass unseen at exit.
int finishStandardOutput() {
    // fflush reports a failure of the last write; ferror also catches one that happened earlier,
    // when stdio emptied a full buffer midway.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return CliStatus::kSuccess;
    }
    // The reason is taken before anything is printed, since the write to stderr could change
    // errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    printLine(stderr, QStringLiteral("morv: error: ") + QObject::tr("Cannot write standard output: %1").arg(reason));
    return CliStatus::kFailure;
}

// Names must match exactly, case included. The two create commands are not given the output
// stream; the others write their lines into it. Nothing is printed here: a missing or unknown
// command comes back as a usage error for main to report.
CliStatus runCommand(const QStringList& arguments, QTextStream& out) {
    // Also the case when --verbose was the only argument, as main has already taken it out.
    if (arguments.isEmpty()) {
        return CliStatus::usageError(QObject::tr("no command given"));
    }
    const QString command = arguments.first();
    // The command sees only what follows its name: for "samples a.morvs" the rest is the one
    // element "a.morvs", so its argument counts start from there.
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("create-db")) {
        return CreateDbCommand::run(rest);
    }
    if (command == QLatin1String("create-session")) {
        return CreateSessionCommand::run(rest);
    }
    if (command == QLatin1String("info")) {
        return InfoCommand::run(rest, out);
    }
    if (command == QLatin1String("samples")) {
        return SamplesCommand::run(rest, out);
    }
    if (command == QLatin1String("genes")) {
        return GenesCommand::run(rest, out);
    }
    if (command == QLatin1String("variants")) {
        return VariantsCommand::run(rest, out);
    }
    if (command == QLatin1String("annotate")) {
        return AnnotateCommand::run(rest, out);
    }
    return CliStatus::usageError(QObject::tr("unknown command %1").arg(command));
}

} // namespace

int main(int argc, char** argv) {
    keepLargeBlocksOnTheHeap();
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's name, so the first element left is the command.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // Anywhere on the line, as it changes only what a failure tells.
    TaskRunner::setVerboseErrors(arguments.removeAll(QStringLiteral("--verbose")) > 0);
    // The whole list is compared, so --help counts only as the sole argument: "morv info --help"
    // goes on to the info command. With --verbose already removed, "morv --verbose --help" still
    // prints the help.
    if (arguments == QStringList{QStringLiteral("--help")}) {
        std::fputs(kHelp, stdout);
        return finishStandardOutput();
    }
    if (arguments == QStringList{QStringLiteral("--version")}) {
        printLine(stdout, QStringLiteral("morv ") + Version::appVersionText());
        return finishStandardOutput();
    }

    // Needed before any command runs: the quit handler below and TaskRunner both reach the
    // scheduler through AppContext::instance.
    ApplicationServices services;
    // Gets the full command line, with the program's name and --verbose, not the trimmed list the
    // commands see.
    services.start(QCoreApplication::arguments());
    // A file that a window has open may be in the middle of a write: morv
    // waits for it to end, as long as it takes, and says why it waits.
    SQLiteDbi::waitUntilLocksAreReleased([](const QString& path) {
        printLine(stderr, QObject::tr("morv: waiting for %1, which another program is writing").arg(path));
    });
    // Ctrl+C or SIGTERM cancels the running work and ends every wait for an
    // input stream; the run then exits with 128 plus the signal's number. A
    // second signal ends it at once, should it be stuck in a write.
    QuitSignalWatcher quitSignalWatcher(QuitSignalWatcher::RepeatedSignal::Kills);
    // Two kinds of work have to hear of the signal: loops on the main thread that poll
    // Interruption::requested(), and tasks in the scheduler, which are canceled. The handler
    // returns at once; the command then unwinds by itself, and main works out the exit status
    // below.
    QObject::connect(&quitSignalWatcher, &QuitSignalWatcher::si_quitRequested, [] {
        Interruption::request();
        AppContext::instance->getTaskScheduler()->cancelAllTasks();
    });

    // Declared before the stream so that it is destroyed after it: a QTextStream flushes what it
    // still holds into its device when it is destroyed.
    const std::unique_ptr<CheckedWriteDevice> standardOutput = CheckedWriteDevice::forDescriptor(STDOUT_FILENO);
    QTextStream out(standardOutput.get());
    CliStatus status = runCommand(arguments, out);
    // The stream keeps text in a buffer of its own, so it is emptied into the device before
    // finish() is asked whether all the writes succeeded.
    out.flush();
    // finish() stands first in the condition so that it runs whatever the command returned. Its
    // failure replaces only a success: when the command has failed already, its own message is the
    // one the user gets.
    if (!standardOutput->finish() && status.exitCode == CliStatus::kSuccess) {
        status = CliStatus::failure(
            QObject::tr("Cannot write standard output: %1").arg(standardOutput->failureReason()));
    }
    // No path returns between start and here, so the services are stopped after failures and
    // interruptions as well as after success.
    services.stop();

    // Whatever the command made of it, the run ended because it was told to:
    // exit as a shell reports a process the signal killed.
    if (const int signalNumber = IOInterruption::signalNumber(); signalNumber != 0) {
        printLine(stderr, QStringLiteral("morv: interrupted"));
        // SIGINT is 2 and SIGTERM is 15, which gives 128 + 2 = 130 and 128 + 15 = 143, the two
        // values the help text promises.
        return CliStatus::kInterruptedBase + signalNumber;
    }
    // A usage error is followed by the hint on how to call morv, while a failure carries only its
    // own message, marked "error:". Success prints nothing here.
    if (status.exitCode == CliStatus::kUsageError) {
        printLine(stderr, QStringLiteral("morv: ") + status.message);
        printLine(stderr, QLatin1String(kUsageHint));
    } else if (status.exitCode == CliStatus::kFailure) {
        printLine(stderr, QStringLiteral("morv: error: ") + status.message);
    }
    return status.exitCode;
}
