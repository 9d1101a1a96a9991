#include "cli/createdbcommand.h"

#include <QFileInfo>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/inputstreams.h"
#include "GixCore/util/inputfilecheck.h"
#include "MorvCore/createdatabasesettings.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "MorvFormat/annotationformat.h"
#include "MorvFormat/morvgeneformatreader.h"
#include "cli/outputfile.h"
#include "cli/taskrunner.h"

namespace Gix {

namespace {

// "ALIAS=PATH", or PATH with the alias taken from the file name up to its
// first '.', as the new-database wizard does. A stream's name (/dev/fd/63,
// /dev/stdin) says nothing of what it holds: it gives no alias, and a
// stream of one record is refused for the lack of one.
ChromosomeInput chromosomeInput(const QString& argument) {
    ChromosomeInput input;
    const int equals = argument.indexOf(QLatin1Char('='));
    const QString path = equals > 0 ? argument.mid(equals + 1) : argument;
    input.fastaUrl = GUrl(path);
    if (equals > 0) {
        input.alias = argument.left(equals);
    } else if (!InputStreams::isStream(path)) {
        input.alias = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
    }
    return input;
}

} // namespace

CliStatus CreateDbCommand::run(const QStringList& arguments) {
    QString output;
    bool force = false;
    QList<ChromosomeInput> inputs;
    QStringList geneFiles;
    // As the user named them.
    QStringList inputPaths;
    for (int i = 0; i < arguments.size(); i++) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--force")) {
            force = true;
        } else if (argument == QLatin1String("--fasta") || argument == QLatin1String("--genes")) {
            if (i + 1 >= arguments.size()) {
                return CliStatus::usageError(QObject::tr("%1 needs a file").arg(argument));
            }
            const QString value = arguments.at(++i);
            if (argument == QLatin1String("--fasta")) {
                const int equals = value.indexOf(QLatin1Char('='));
                if (equals == 0) {
                    return CliStatus::usageError(QObject::tr("--fasta %1: the alias before '=' is empty").arg(value));
                }
                if (value.isEmpty() || equals == value.size() - 1) {
                    return CliStatus::usageError(QObject::tr("--fasta %1: no FASTA file is named").arg(value));
                }
                inputs.append(chromosomeInput(value));
                inputPaths.append(value.mid(equals + 1));
            } else {
                geneFiles.append(value);
                inputPaths.append(value);
            }
        } else if (argument.startsWith(QLatin1String("--"))) {
            return CliStatus::usageError(QObject::tr("unknown option %1").arg(argument));
        } else if (output.isEmpty()) {
            output = argument;
        } else {
            return CliStatus::usageError(QObject::tr("unexpected argument %1").arg(argument));
        }
    }
    if (output.isEmpty() || inputs.isEmpty()) {
        return CliStatus::usageError(QObject::tr("create-db needs an output file and at least one --fasta"));
    }

    const CliStatus notAnInput = OutputFile::checkNotAnInput(output, inputPaths);
    if (notAnInput.exitCode != CliStatus::kSuccess) {
        return notAnInput;
    }

    // A gene format file joins the input its header names; every other
    // annotation file, and a gene format file naming a chromosome that no
    // alias gives (one of a multi-record FASTA file), names its chromosomes
    // itself and is imported once every sequence is stored.
    QList<GUrl> genomeWideAnnotations;
    for (const QString& geneFile : geneFiles) {
        const GUrl url(geneFile);
        GixOpStatusImpl checked;
        if (!InputFileCheck::isReadable(url.getURLString(), checked)) {
            return CliStatus::failure(checked.getError());
        }
        const AnnotationFormat format = AnnotationFormats::detect(url);
        if (format == AnnotationFormat::Unknown) {
            return CliStatus::failure(
                QObject::tr("Not an annotation file (GTF, GFF3, BED or gene format): %1").arg(url.getURLString()));
        }
        if (format != AnnotationFormat::MorvGene) {
            genomeWideAnnotations.append(url);
            continue;
        }
        GixOpStatusImpl os;
        const GeneHeader header = MorvGeneFormatReader::readGeneHeader(url, os);
        if (os.hasError()) {
            return CliStatus::failure(os.getError());
        }
        auto paired = std::find_if(inputs.begin(), inputs.end(),
                                   [&](const ChromosomeInput& input) { return input.alias == header.sequenceName; });
        if (paired == inputs.end()) {
            genomeWideAnnotations.append(url);
        } else {
            paired->annotationUrls.append(url);
        }
    }

    OutputFile outputFile(output);
    const CliStatus prepared = outputFile.prepare(force);
    if (prepared.exitCode != CliStatus::kSuccess) {
        return prepared;
    }
    CreateDatabaseSettings settings;
    settings.databaseUrl = GUrl(outputFile.workPath());
    settings.inputs = inputs;
    settings.annotationUrls = genomeWideAnnotations;
    const QString error = TaskRunner::run(new CreateDatabaseTask(settings));
    return error.isEmpty() ? outputFile.commit() : CliStatus::failure(outputFile.namingOutput(error));
}

} // namespace Gix
