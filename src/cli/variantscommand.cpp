#include "cli/variantscommand.h"

#include <QVariantMap>

#include <cstdio>
#include <memory>
#include <optional>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/util/inputfilecheck.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvCore/consequence/consequenceterm.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/consequencefilter.h"
#include "MorvCore/filters/filterrunner.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/genelocation.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/session.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "MorvCore/view/variantfields.h"
#include "MorvCore/view/variantrowwriter.h"
#include "MorvCore/view/variantview.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/variantlistwriter.h"
#include "cli/interruption.h"
#include "cli/outputfile.h"

namespace Gix {

namespace {

struct FilterChoice {
    // As the filter registry knows it.
    QString filterId;
    QVariantMap parameters;
    // The --filter text, for messages.
    QString text;
};

// "consequence:WORD,..." and "impact:WORD,...": false with `error` naming
// the first word that names nothing and listing those there are. Impacts
// are taken in any case, terms only as ANN writes them.
bool parseConsequences(const QString& text, FilterChoice& choice, QString& error) {
    const bool byImpact = text.startsWith(QLatin1String("impact:"));
    QStringList words = ConsequenceFilter::wordsOf(text.mid(text.indexOf(QLatin1Char(':')) + 1));
    if (byImpact) {
        for (QString& word : words) {
            word = word.toUpper();
        }
    }
    const QStringList unknown =
        byImpact ? ConsequenceFilter::unknownImpacts(words) : ConsequenceFilter::unknownTerms(words);
    if (words.isEmpty() || !unknown.isEmpty()) {
        QStringList known;
        for (const Impact impact : Impacts::all()) {
            known.append(Impacts::word(impact));
        }
        if (!byImpact) {
            known = ConsequenceFilter::knownTermWords();
        }
        const QString listed = known.join(QLatin1Char(','));
        error = words.isEmpty()
                    ? QObject::tr("--filter %1 names no %2; they are: %3")
                          .arg(text, byImpact ? QObject::tr("impact") : QObject::tr("consequence"), listed)
                    : QObject::tr("--filter %1: unknown %2 %3; they are: %4")
                          .arg(text, byImpact ? QObject::tr("impact") : QObject::tr("consequence"), unknown.first(),
                               listed);
        return false;
    }
    choice.filterId = QLatin1String(VariationFilterRegistry::kConsequenceFilterId);
    choice.parameters.insert(QLatin1String(ConsequenceFilter::kTermsParameter),
                             byImpact ? QString() : words.join(QLatin1Char(',')));
    choice.parameters.insert(QLatin1String(ConsequenceFilter::kImpactsParameter),
                             byImpact ? words.join(QLatin1Char(',')) : QString());
    return true;
}

bool parseFilter(const QString& text, FilterChoice& choice, QString& error) {
    if (text == QLatin1String("all")) {
        choice.filterId = QLatin1String(VariationFilterRegistry::kAllVariantsId);
        return true;
    }
    if (text.startsWith(QLatin1String("region:"))) {
        // A chromosome name may hold ':' itself, the range never does; an
        // empty name before the colon is a slip, not "every chromosome".
        const QString region = text.mid(7);
        const qsizetype rangeColon = region.lastIndexOf(QLatin1Char(':'));
        if (rangeColon == 0) {
            return false;
        }
        const QString chromosome = rangeColon < 0 ? QString() : region.left(rangeColon);
        const QStringList bounds = region.mid(rangeColon + 1).split(QLatin1Char('-'));
        bool startOk = false;
        bool endOk = false;
        const qint64 start = bounds.size() == 2 ? bounds.at(0).toLongLong(&startOk) : 0;
        const qint64 end = bounds.size() == 2 ? bounds.at(1).toLongLong(&endOk) : 0;
        if (!startOk || !endOk) {
            return false;
        }
        choice.filterId = QLatin1String(VariationFilterRegistry::kRegionFilterId);
        choice.text = text;
        choice.parameters.insert(QLatin1String(SimpleVariationFilter::kStartPosParameter), start);
        choice.parameters.insert(QLatin1String(SimpleVariationFilter::kEndPosParameter), end);
        choice.parameters.insert(QLatin1String(SimpleVariationFilter::kChromosomeParameter), chromosome);
        return true;
    }
    if (text.startsWith(QLatin1String("consequence:")) || text.startsWith(QLatin1String("impact:"))) {
        return parseConsequences(text, choice, error);
    }
    if (text.startsWith(QLatin1String("gene:"))) {
        // Only the words: a label is for the GUI's eyes.
        const std::optional<GeneLocation> location = GeneLocations::fromWord(text.mid(5));
        if (location.has_value()) {
            choice.filterId = QLatin1String(VariationFilterRegistry::kGeneFilterId);
            choice.parameters.insert(QLatin1String(GeneFilter::kLocationParameter), GeneLocations::word(*location));
            return true;
        }
    }
    return false;
}

// Passing variants written between two looks for an interruption.
constexpr int kVariantsBetweenChecks = 4096;

// The status of a listing: each progress report looks for an interruption
// and a failed writer and cancels the run on either, so that the listing
// stops soon however few variants pass.
class ListingStatus : public GixOpStatusImpl {
public:
    explicit ListingStatus(const VariantRowWriter& writer) : writer(writer) {}

    void setProgress(int progress) override {
        GixOpStatusImpl::setProgress(progress);
        if (!isCanceled() && (writer.hasFailed() || Interruption::requested())) {
            setCanceled(true);
        }
    }

private:
    const VariantRowWriter& writer;
};

// Whether the session keeps records that columns could read.
bool keepsRecords(GixDbi* session) {
    VariantRecordDbi* records = session == nullptr ? nullptr : session->getVariantRecordDbi();
    GixOpStatusImpl os;
    return records != nullptr && records->hasRecords(os) && !os.hasError();
}

// Writes each passing variant with the chromosome of its track; rows whose
// columns read their records or their consequences wait for a batch of them
// to be read at once.
class PrintingSink : public FilterRunSink {
public:
    PrintingSink(VariantRowWriter& writer, GixDbi* session, GixDbi* genome)
        : writer(writer), session(session), parts(writer.reads()) {
        if (!keepsRecords(session)) {
            parts.record = VariantRecordPart::None;
        }
        if (parts.consequences && genome != nullptr) {
            annotator = std::make_unique<ConsequenceAnnotator>(genome);
        }
    }

    void beginTrack(const GixVariantTrack& track, const QString& chromosome, GixOpStatus&) override {
        row.track = track;
        row.chromosome = chromosome;
    }

    // Looking for an interruption lets pending events run: not at every
    // variant.
    void add(const GixVariant& variant, GixOpStatus& os) override {
        if (writer.hasFailed() || (++written % kVariantsBetweenChecks == 0 && Interruption::requested())) {
            os.setCanceled(true);
            return;
        }
        row.variant = variant;
        if (parts.record == VariantRecordPart::None && annotator == nullptr) {
            writer.write(row);
            return;
        }
        pending.append(row);
        if (pending.size() >= kVariantsBetweenChecks) {
            writePending(os);
        }
    }

    void endTrack(GixOpStatus& os) override {
        writePending(os);
        if (writer.hasFailed()) {
            os.setCanceled(true);
        }
    }

private:
    void writePending(GixOpStatus& os) {
        VariantView::readRecords(session, pending, parts.record, os);
        if (annotator != nullptr) {
            VariantView::annotate(*annotator, pending, os);
        }
        for (const VariantRow& each : std::as_const(pending)) {
            writer.write(each);
        }
        pending.clear();
    }

    VariantRowWriter& writer;
    GixDbi* session;
    VariantRowParts parts;
    std::unique_ptr<ConsequenceAnnotator> annotator;
    VariantRow row;
    QList<VariantRow> pending;
    qint64 written = 0;
};

// Prints what `filter` lets through in the navigator's row order (track
// after track, each in insertion order), without storing anything: a look
// must not change the session file. Results the session stores that still
// answer the filter are read as they are, through their view (the "All"
// view is the imported tracks themselves); otherwise the filter runs over
// the imported tracks. True when interrupted; a failed write ends the
// listing too, for the caller to report.
bool listPassingVariants(Session& session, VariationFilter* filter, VariantRowWriter& writer, GixOpStatus& os) {
    Database* genome = session.database();
    GixDbi* genomeDbi = genome == nullptr ? nullptr : genome->dbi();
    writer.keepRecords(session.dbi(), os);
    writer.writeHeader(VariantListWriter::genomeContigs(genomeDbi, os));
    if (os.isCanceledOrFailed()) {
        return false;
    }
    for (const QString& warning : os.getWarnings()) {
        std::fprintf(stderr, "morv: warning: %s\n", warning.toLocal8Bit().constData());
    }
    ListingStatus listing(writer);
    const QString filterName = filter->getFilterName();
    bool stored = !SessionFilterState::storesResults(filterName);
    if (!stored) {
        qint64 variantCount = 0;
        const QString inputs = SessionFilterState::describeInputs(session.dbi(), genomeDbi, variantCount, listing);
        stored = !listing.hasError() && SessionFilterState::storesResultsFor(session.dbi(), *filter, inputs);
    }
    if (stored && !listing.isCanceledOrFailed()) {
        const std::unique_ptr<VariantView> view =
            VariantView::open(session.getConnection(), genome == nullptr ? GixDbiConnection() : genome->getConnection(),
                              filterName, std::nullopt, false, listing);
        if (view != nullptr) {
            view->readRows(
                0, view->rowCount(), writer.reads(),
                [&writer, &listing](qint64 row, const VariantRow& variantRow) {
                    if (writer.hasFailed() || ((row + 1) % kVariantsBetweenChecks == 0 && Interruption::requested())) {
                        listing.setCanceled(true);
                        return false;
                    }
                    writer.write(variantRow);
                    return true;
                },
                listing);
        }
    } else if (!listing.isCanceledOrFailed()) {
        PrintingSink sink(writer, session.dbi(), genomeDbi);
        FilterRunner::run(*filter, session.dbi(), genomeDbi, sink, listing);
    }
    writer.finish();
    if (listing.hasError()) {
        os.setError(listing.getError());
        return false;
    }
    return listing.isCanceled() && !writer.hasFailed();
}

// A region that can hold nothing is a slip: a start after its end, or a
// chromosome the genome lacks (matched as an import matches names). A named
// chromosome becomes the genome's own name for it.
CliStatus checkRegion(FilterChoice& choice, Session& session) {
    const QString startKey = QLatin1String(SimpleVariationFilter::kStartPosParameter);
    const QString endKey = QLatin1String(SimpleVariationFilter::kEndPosParameter);
    const QString chromosomeKey = QLatin1String(SimpleVariationFilter::kChromosomeParameter);
    const qint64 start = choice.parameters.value(startKey).toLongLong();
    const qint64 end = choice.parameters.value(endKey).toLongLong();
    if (start > end) {
        return CliStatus::usageError(
            QObject::tr("--filter %1: the start %2 lies after the end %3").arg(choice.text).arg(start).arg(end));
    }
    const QString chromosome = choice.parameters.value(chromosomeKey).toString();
    Database* genome = session.database();
    if (chromosome.isEmpty() || genome == nullptr || genome->dbi() == nullptr) {
        return CliStatus::success();
    }
    GixOpStatusImpl os;
    const ChromosomeNameResolver resolver(genome->dbi(), os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    const ChromosomeNameResolver::Chromosome found = resolver.find(chromosome);
    if (!found.isFound()) {
        return CliStatus::usageError(
            QObject::tr("--filter %1: the genome has no chromosome %2").arg(choice.text, chromosome));
    }
    choice.parameters.insert(chromosomeKey, genome->sequenceName(found.id));
    return CliStatus::success();
}

// A chromosome of the session's SNPs whose name a VCF reader cannot take
// would make the file unreadable from its first record there, so it fails
// before anything is written. A genome chromosome whose name is read but is
// no valid contig ID keeps its records without a ##contig line.
CliStatus checkVcfChromosomes(Session& session) {
    Database* genome = session.database();
    GixOpStatusImpl os;
    const QList<VariantListWriter::Contig> contigs =
        VariantListWriter::genomeContigs(genome == nullptr ? nullptr : genome->dbi(), os);
    GixDbi* dbi = session.dbi();
    const QList<GixVariantTrack> tracks =
        dbi == nullptr ? QList<GixVariantTrack>()
                       : FilterTableUtils::getInitialTracks(dbi->getFilterTableDbi(), dbi->getVariantDbi(), os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    QStringList written;
    for (const GixVariantTrack& track : tracks) {
        written.append(genome == nullptr ? QString() : genome->sequenceName(track.sequence));
    }
    if (!VariantListWriter::checkVcfChromosomes(contigs, written, os)) {
        return CliStatus::failure(os.getError());
    }
    for (const QString& warning : os.getWarnings()) {
        std::fprintf(stderr, "morv: warning: %s\n", warning.toLocal8Bit().constData());
    }
    return CliStatus::success();
}

// The --fields columns, as the session's files name their fields.
CliStatus chooseColumns(Session& session, const QStringList& names, QList<VariantColumn>& columns) {
    GixOpStatusImpl os;
    std::shared_ptr<const VariantFields> fields;
    if (keepsRecords(session.dbi())) {
        fields = VariantFields::read(session.dbi(), os);
        if (fields == nullptr) {
            return CliStatus::failure(os.getError());
        }
    }
    QString error;
    if (!VariantColumns(fields).queryColumns(names, columns, error)) {
        return CliStatus::usageError(QObject::tr("--fields: %1").arg(error));
    }
    return CliStatus::success();
}

} // namespace

CliStatus VariantsCommand::run(const QStringList& arguments, QTextStream& out) {
    QString sessionPath;
    QString outputPath;
    bool force = false;
    QStringList fieldNames;
    VariantListWriter::Format format = VariantListWriter::Format::Tsv;
    FilterChoice choice{QLatin1String(VariationFilterRegistry::kAllVariantsId), QVariantMap(), QString()};
    for (int i = 0; i < arguments.size(); i++) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--output-format")) {
            if (i + 1 >= arguments.size() || !VariantListWriter::parseFormat(arguments.at(i + 1), format)) {
                return CliStatus::usageError(QObject::tr("--output-format takes tsv, vcf or bed"));
            }
            i++;
        } else if (argument == QLatin1String("-o")) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                return CliStatus::usageError(QObject::tr("-o takes the file to write"));
            }
            outputPath = arguments.at(++i);
        } else if (argument == QLatin1String("--fields")) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                return CliStatus::usageError(
                    QObject::tr("--fields takes a comma-separated list: CHROM,POS,ID,REF,ALT,QUAL,FILTER,TYPE,"
                                "SOURCE,CSQ,IMPACT,GENE,ANN,INFO/TAG,FMT/TAG"));
            }
            fieldNames = arguments.at(++i).split(QLatin1Char(','));
        } else if (argument == QLatin1String("--force")) {
            force = true;
        } else if (argument == QLatin1String("--filter")) {
            QString error;
            if (i + 1 >= arguments.size() || !parseFilter(arguments.at(i + 1), choice, error)) {
                return CliStatus::usageError(
                    !error.isEmpty() ? error
                                     : QObject::tr("--filter takes all, region:[CHROMOSOME:]START-END, "
                                                   "gene:any|gene|exon|cds|utr|intron|intergenic, "
                                                   "consequence:TERM[,TERM...] or impact:IMPACT[,IMPACT...]"));
            }
            i++;
        } else if (sessionPath.isEmpty() && !argument.startsWith(QLatin1String("--"))) {
            sessionPath = argument;
        } else {
            return CliStatus::usageError(QObject::tr("unexpected argument %1").arg(argument));
        }
    }
    if (sessionPath.isEmpty()) {
        return CliStatus::usageError(QObject::tr("variants needs a session file"));
    }
    if (!fieldNames.isEmpty() && format != VariantListWriter::Format::Tsv) {
        return CliStatus::usageError(QObject::tr("--fields chooses the columns of a tsv listing"));
    }

    VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
    VariationFilter* filter = registry == nullptr ? nullptr : registry->getFilter(choice.filterId);
    if (filter == nullptr) {
        return CliStatus::failure(QObject::tr("No filter %1").arg(choice.filterId));
    }
    if (!outputPath.isEmpty()) {
        const CliStatus notAnInput = OutputFile::checkNotAnInput(outputPath, {sessionPath});
        if (notAnInput.exitCode != CliStatus::kSuccess) {
            return notAnInput;
        }
    }
    GixOpStatusImpl os;
    if (!InputFileCheck::isReadable(sessionPath, os)) {
        return CliStatus::failure(os.getError());
    }
    std::unique_ptr<Session> session = Session::load(GUrl(sessionPath), os);
    if (session == nullptr) {
        return CliStatus::failure(os.getError());
    }
    if (choice.filterId == QLatin1String(VariationFilterRegistry::kRegionFilterId)) {
        const CliStatus region = checkRegion(choice, *session);
        if (region.exitCode != CliStatus::kSuccess) {
            return region;
        }
    }
    filter->setParameters(choice.parameters);
    QList<VariantColumn> columns;
    if (!fieldNames.isEmpty()) {
        const CliStatus chosen = chooseColumns(*session, fieldNames, columns);
        if (chosen.exitCode != CliStatus::kSuccess) {
            return chosen;
        }
    }
    if (format == VariantListWriter::Format::Vcf) {
        const CliStatus contigs = checkVcfChromosomes(*session);
        if (contigs.exitCode != CliStatus::kSuccess) {
            return contigs;
        }
    }

    if (outputPath.isEmpty()) {
        // Standard output's writes are checked where it is finished.
        VariantRowWriter writer(format, out, columns);
        const bool interrupted = listPassingVariants(*session, filter, writer, os);
        if (os.hasError()) {
            return CliStatus::failure(os.getError());
        }
        return interrupted ? CliStatus::failure(QObject::tr("Interrupted")) : CliStatus::success();
    }
    // The genome database is known once the session is open; nothing is
    // written yet.
    const Database* genome = session->database();
    if (genome != nullptr && genome->dbi() != nullptr) {
        const CliStatus notAnInput = OutputFile::checkNotAnInput(outputPath, {genome->dbi()->getDbiId()});
        if (notAnInput.exitCode != CliStatus::kSuccess) {
            return notAnInput;
        }
    }
    // A file is written whole beside the output, then renamed over it: a
    // failed or interrupted run leaves what was there.
    OutputFile output(outputPath);
    const CliStatus opened = output.openListing(force);
    if (opened.exitCode != CliStatus::kSuccess) {
        return opened;
    }
    QTextStream fileOut(output.listing());
    VariantRowWriter writer(format, fileOut, columns);
    const bool interrupted = listPassingVariants(*session, filter, writer, os);
    fileOut.flush();
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    if (interrupted) {
        return CliStatus::failure(QObject::tr("Interrupted"));
    }
    return output.commit();
}

} // namespace Gix
