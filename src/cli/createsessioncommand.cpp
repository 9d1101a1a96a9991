/*
 * Turns the create-session arguments into a single CreateSessionTask, and its result into an exit
 * code and a message. The order matters: arguments are parsed, the paths are checked, the output
 * file is prepared, and only then does the task run, so a usage mistake or an unreadable genome
 * ends the command before prepare() is called. The task is given the work path of the OutputFile,
 * and commit() is called only when the task reports no error.
 */
#include "cli/createsessioncommand.h"

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/util/inputfilecheck.h"
#include "MorvCore/createsessionsettings.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvFormat/variationreaderregistry.h"
#include "cli/outputfile.h"
#include "cli/taskrunner.h"

namespace Gix {

namespace {

// The reader name for a --format word; empty for an unknown word.
QString readerForFormat(const QString& word) {
    if (word == QLatin1String("vcf")) {
        return QLatin1String(VariationReaderRegistry::kVcf4Format);
    }
    if (word == QLatin1String("simple")) {
        return QLatin1String(VariationReaderRegistry::kSimpleSnpFormat);
    }
    return QString();
}

// The check for a --check-ref word; false for an unknown word.
bool parseReferenceCheck(const QString& word, ReferenceCheck& check) {
    if (word == QLatin1String("error")) {
        check = ReferenceCheck::Error;
    } else if (word == QLatin1String("warn")) {
        check = ReferenceCheck::Warn;
    } else {
        // An unknown word leaves check as it was; the caller has to look at the result.
        return false;
    }
    return true;
}

} // namespace

CliStatus CreateSessionCommand::run(const QStringList& arguments) {
    QString output;
    QString genome;
    QString format = QLatin1String(VariationReaderRegistry::kVcf4Format);
    // Holds unless --check-ref warn is given. When an option is repeated, the last one counts.
    ReferenceCheck referenceCheck = ReferenceCheck::Error;
    bool force = false;
    QList<GUrl> snpFiles;
    // As the user named them.
    QStringList inputPaths;
    for (int i = 0; i < arguments.size(); i++) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--force")) {
            force = true;
        } else if (argument == QLatin1String("--db") || argument == QLatin1String("--format") ||
                   argument == QLatin1String("--check-ref")) {
            if (i + 1 >= arguments.size()) {
                return CliStatus::usageError(QObject::tr("%1 needs a value").arg(argument));
            }
            // The next argument is taken whatever it looks like: "--db --force" names a database
            // called "--force" and does not set force.
            const QString value = arguments.at(++i);
            if (argument == QLatin1String("--db")) {
                genome = value;
            } else if (argument == QLatin1String("--check-ref")) {
                if (!parseReferenceCheck(value, referenceCheck)) {
                    return CliStatus::usageError(QObject::tr("unknown --check-ref %1 (error or warn)").arg(value));
                }
            } else {
                format = readerForFormat(value);
                if (format.isEmpty()) {
                    return CliStatus::usageError(QObject::tr("unknown format %1 (vcf or simple)").arg(value));
                }
            }
        } else if (argument.startsWith(QLatin1String("--"))) {
            return CliStatus::usageError(QObject::tr("unknown option %1").arg(argument));
        } else if (output.isEmpty()) {
            // The first bare word is the output and each later one a SNP file, with options
            // allowed in between: "a.morvs --db g.morvdb x.vcf y.vcf" gives the output a.morvs and
            // two SNP files.
            output = argument;
        } else {
            snpFiles.append(GUrl(argument));
            inputPaths.append(argument);
        }
    }
    if (output.isEmpty() || genome.isEmpty() || snpFiles.isEmpty()) {
        return CliStatus::usageError(QObject::tr("create-session needs an output file, --db and at least one SNP file"));
    }
    // --force must never cost the user the genome database the session needs.
    if (GUrl(output) == GUrl(genome)) {
        return CliStatus::usageError(QObject::tr("the session file and the genome database are the same file"));
    }
    GixOpStatusImpl checked;
    if (!InputFileCheck::isReadable(genome, checked)) {
        return CliStatus::failure(checked.getError());
    }
    // The genome is listed with the SNP files, so the output is checked against it as well.
    const CliStatus notAnInput = OutputFile::checkNotAnInput(output, QStringList{genome} + inputPaths);
    if (notAnInput.exitCode != CliStatus::kSuccess) {
        return notAnInput;
    }
    OutputFile outputFile(output);
    const CliStatus prepared = outputFile.prepare(force);
    if (prepared.exitCode != CliStatus::kSuccess) {
        return prepared;
    }
    CreateSessionSettings settings;
    settings.databaseUrl = GUrl(genome);
    // The task gets both places: the work path to create the session at, and below it the path the
    // user asked for.
    settings.sessionUrl = GUrl(outputFile.workPath());
    settings.finalSessionUrl = GUrl(output);
    settings.snpFileUrls = snpFiles;
    settings.snpFormat = format;
    settings.referenceCheck = referenceCheck;
    auto* task = new CreateSessionTask(settings);
    // Asked while the task is whole: the scheduler deletes it once it is done.
    bool refusedForReferences = false;
    // Connected before the run, or the state changes would be missed. The lambda writes to a local
    // by reference, so that local must outlive the task's run; with the task as context, the
    // connection ends when the task is deleted.
    QObject::connect(task, &Task::si_stateChanged, task, [task, &refusedForReferences] {
        if (task->isFinished()) {
            refusedForReferences = task->isRefusedForReferences();
        }
    });
    QString error = TaskRunner::run(task);
    if (error.isEmpty()) {
        return outputFile.commit();
    }
    // The task may be gone by now, so the flag is read and not the task. The hint is added to this
    // one kind of failure, since the option would not help with others.
    if (refusedForReferences) {
        error += QObject::tr(" (--check-ref warn imports it all the same)");
    }
    return CliStatus::failure(outputFile.namingOutput(error));
}

} // namespace Gix
