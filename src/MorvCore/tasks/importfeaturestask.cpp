#include "MorvCore/tasks/importfeaturestask.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/filenamingstatus.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/annotatedtranscript.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/morvgeneformatreader.h"

namespace Gix {

ImportFeaturesTask::ImportFeaturesTask(const GUrl& databaseUrl, const QString& alias, const GUrl& annotationUrl,
                                       bool createIfMissing)
    : Task(tr("Import features from %1").arg(annotationUrl.getURLString()), TaskFlag::None),
      dbiRef(QLatin1String(GixDbiFactoryIds::SQLite), databaseUrl.getURLString()),
      alias(alias),
      annotationUrl(annotationUrl),
      createIfMissing(createIfMissing) {
}

void ImportFeaturesTask::run() {
    // Told before the import opens the file: a stream is read by one reader
    // at a time, and the import then reads again what the look took.
    const AnnotationFormat format = alias.isEmpty() ? AnnotationFormats::detect(annotationUrl) : AnnotationFormat::MorvGene;
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(annotationUrl, stateInfo));
    if (adapter == nullptr) {
        return;
    }
    GixDbiConnection connection(dbiRef, createIfMissing, stateInfo);
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    // The task's name gives the annotation file: an error of the storage (a
    // full disk) must say it is the database's. Outlives the transaction,
    // which reports its commit on it.
    FileNamingStatus stored(stateInfo, dbiRef.dbiId);
    // One transaction for the file: it is fast, and a file that fails
    // half-way stores none of its genes.
    const std::unique_ptr<GixDbiTransaction> transaction = connection.dbi->startTransaction(stored);
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    if (format == AnnotationFormat::Unknown) {
        stateInfo.setError(tr("Not an annotation file (GTF, GFF3, BED or gene format): %1").arg(annotationUrl.getURLString()));
        return;
    }
    if (format != AnnotationFormat::MorvGene) {
        importTranscripts(format, adapter.get(), connection.dbi, stored);
        return;
    }
    MorvGeneFormatReader reader(adapter.get());
    const GeneHeader header = reader.readHeader(stateInfo);
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    const Chromosome chromosome =
        alias.isEmpty() ? chromosomeOfHeader(connection.dbi, header, stored) : findSequence(connection.dbi, alias, stored);
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    QStringList warnings;
    // A length that differs is most often a header written by hand, or of
    // another assembly: the records are read all the same.
    if (header.length != chromosome.length) {
        warnings.append(tr("%1, line 1: the header gives a length of %2 bases, but chromosome %3 has %4")
                            .arg(adapter->urlText(), QString::number(header.length), chromosome.name,
                                 QString::number(chromosome.length)));
    }
    reader.setChromosomeLength(chromosome.length);
    importGenes(reader, adapter.get(), connection.dbi, chromosome.id, stored);
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    warnings += reader.warnings();
    for (const QString& warning : std::as_const(warnings)) {
        stateInfo.addWarning(warning);
    }
}

ImportFeaturesTask::Chromosome ImportFeaturesTask::findSequence(GixDbi* dbi, const QString& name, GixOpStatus& stored) {
    std::unique_ptr<GixDbiIterator<GixDataId>> found =
        dbi->getObjectDbi()->getObjectsByVisualName(name, GixDataTypes::Sequence, stored);
    const bool exists = found != nullptr && found->hasNext();
    if (stored.isCanceledOrFailed()) {
        return Chromosome();
    }
    if (!exists) {
        stateInfo.setError(tr("Failed to find sequence in database: %1").arg(name));
        return Chromosome();
    }
    Chromosome chromosome;
    chromosome.id = found->next();
    chromosome.name = name;
    chromosome.length = dbi->getSequenceDbi()->getSequenceObject(chromosome.id, stored).length;
    return chromosome;
}

// A gene format file without an alias: the sequence its header names.
ImportFeaturesTask::Chromosome ImportFeaturesTask::chromosomeOfHeader(GixDbi* dbi, const GeneHeader& header,
                                                                      GixOpStatus& stored) {
    const ChromosomeNameResolver chromosomes(dbi, stored);
    if (stored.isCanceledOrFailed()) {
        return Chromosome();
    }
    const ChromosomeNameResolver::Chromosome found = chromosomes.find(header.sequenceName);
    if (!found.isFound()) {
        stateInfo.setError(tr("%1 annotates chromosome %2, which the genome lacks")
                               .arg(annotationUrl.getURLString(), header.sequenceName));
        return Chromosome();
    }
    return Chromosome{found.id, header.sequenceName, found.length};
}

// Transcripts reach the sink one at a time, so storing them keeps no more
// than the reader itself holds.
void ImportFeaturesTask::importTranscripts(AnnotationFormat format, IOAdapter* adapter, GixDbi* dbi,
                                           GixOpStatus& stored) {
    ChromosomeNameResolver chromosomes(dbi, stored);
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    qint64 storedCount = 0;
    const TranscriptSink sink = [&](AnnotatedTranscript& transcript, GixOpStatus& os) {
        const ChromosomeNameResolver::Chromosome chromosome = chromosomes.find(transcript.chromosome);
        if (!chromosome.isFound()) {
            chromosomes.noteSkipped(transcript.chromosome);
            return;
        }
        if (transcript.end > chromosome.length) {
            IOAdapterUtils::setLineError(adapter, transcript.lineNumber,
                                         tr("%1 ends at %2, past the end of chromosome %3 (%4 bases)")
                                             .arg(transcript.transcriptId)
                                             .arg(transcript.end)
                                             .arg(transcript.chromosome)
                                             .arg(chromosome.length),
                                         os);
            return;
        }
        // The span was widened to hold the coding region; a coding region
        // beyond the exons would count its bases as intron.
        if (transcript.hasCodingRegion() && !transcript.exons.empty()) {
            const qint64 exonsStart = transcript.exons.front().start;
            qint64 exonsEnd = exonsStart;
            for (const AnnotatedTranscript::Interval& exon : transcript.exons) {
                exonsEnd = std::max(exonsEnd, exon.end);
            }
            if (transcript.codingStart < exonsStart || transcript.codingEnd > exonsEnd) {
                // The CDS line that lies outside, where there is one.
                const qint64 cdsLine =
                    transcript.codingStart < exonsStart ? transcript.codingStartLine : transcript.codingEndLine;
                IOAdapterUtils::setLineError(adapter, cdsLine != 0 ? cdsLine : transcript.lineNumber,
                                             tr("the coding region %1..%2 of %3 lies outside its exons (%4..%5)")
                                                 .arg(transcript.codingStart)
                                                 .arg(transcript.codingEnd)
                                                 .arg(transcript.transcriptId)
                                                 .arg(exonsStart)
                                                 .arg(exonsEnd),
                                             os);
                return;
            }
        }
        QList<FeatureWithKeys> gene = transcript.toGeneRecord();
        FileNamingStatus storedTranscript(os, dbiRef.dbiId);
        storeGene(gene, dbi, chromosome.id, storedTranscript);
        storedCount++;
    };
    AnnotationFormats::readTranscripts(format, adapter, sink, stateInfo);
    if (stateInfo.isCanceledOrFailed() || chromosomes.skippedCount() == 0) {
        return;
    }
    if (storedCount == 0) {
        stateInfo.setError(chromosomes.nothingMatchedError(annotationUrl.getURLString()));
        return;
    }
    stateInfo.addWarning(chromosomes.skippedWarning(annotationUrl.getURLString(), tr("transcript"), tr("transcripts")));
}

// The reader reports "Empty record found!" for a call past the last record,
// so the end of the input is tested between records: reaching it after a
// stored record is the normal end. The first record is always read, so a
// file with none is an error.
void ImportFeaturesTask::importGenes(MorvGeneFormatReader& reader, IOAdapter* adapter, GixDbi* dbi,
                                     const GixDataId& sequenceId, GixOpStatus& stored) {
    QList<FeatureWithKeys> gene = reader.readNextGene(stateInfo);
    while (!stateInfo.isCanceledOrFailed()) {
        storeGene(gene, dbi, sequenceId, stored);
        if (stateInfo.isCanceledOrFailed()) {
            return;
        }
        stateInfo.setProgress(adapter->progressPercent());
        const bool atEnd = adapter->atEnd();
        // atEnd() cannot tell a failed read from the end of the data.
        if (adapter->hasReadError()) {
            stateInfo.setError(adapter->getReadError());
            return;
        }
        if (atEnd) {
            return;
        }
        gene = reader.readNextGene(stateInfo);
    }
}

// The reader's list is the gene first, then its parts; never empty without
// an error.
void ImportFeaturesTask::storeGene(QList<FeatureWithKeys>& gene, GixDbi* dbi, const GixDataId& sequenceId,
                                   GixOpStatus& stored) {
    RECOVERY_CHECK(!gene.isEmpty(), QStringLiteral("Empty gene record without an error"), );
    FeatureWithKeys& head = gene.first();
    head.feature.sequenceId = sequenceId;
    QList<GixFeature> parts;
    QList<QList<GixFeatureKey>> partKeys;
    parts.reserve(gene.size() - 1);
    partKeys.reserve(gene.size() - 1);
    for (qsizetype i = 1; i < gene.size(); i++) {
        FeatureWithKeys& part = gene[i];
        part.feature.location.strand = head.feature.location.strand;
        parts.append(std::move(part.feature));
        partKeys.append(std::move(part.keys));
    }
    dbi->getFeatureDbi()->createFeatureTree(head.feature, head.keys, parts, partKeys, stored);
}

} // namespace Gix
