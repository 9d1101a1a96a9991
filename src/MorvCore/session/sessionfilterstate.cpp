#include "MorvCore/session/sessionfilterstate.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrlQuery>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/consequencefilter.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/filters/variationfilter.h"

namespace Gix {

namespace {

// The consequence filter's answers come from the annotator's code as much
// as from the stored data, and they improve between versions: its note
// names the annotator's revision. The other filters' notes stay as they
// were, so that their stored results still answer.
QString answersRevision(const QString& filterName) {
    if (filterName != QLatin1String(ConsequenceFilter::kFilterName)) {
        return QString();
    }
    return QStringLiteral("; annotator %1").arg(ConsequenceAnnotator::kRevision);
}

// Part of every results note: raised whenever a filter comes to answer
// differently for the same parameters, so that results stored by an earlier
// version are computed again. 2: the gene filter's "Untranslated region
// (UTR)" passes the untranslated parts of exons, where it passed the SNPs
// in no gene (now "Intergenic"). 3: the note lists the result tracks with
// their counts, and a session's tracks are bound to their chromosomes by
// name.
constexpr int kResultsVersion = 3;

QString resultsProperty(const QString& filterName) {
    return QLatin1String(SessionFilterState::kResultsPropertyPrefix) + filterName;
}

QString parametersProperty(const QString& filterName) {
    return QLatin1String(SessionFilterState::kParametersPropertyPrefix) + filterName;
}

// The tracks the session lists under `filterName`, each with its count of
// variants: what a stored note ties the results to. Another program that
// computes the filter anew (an earlier Morv, which knows no note) replaces
// the tracks and leaves the note: its tracks have other ids, and their
// counts answer other parameters.
QString describeResults(GixDbi* session, const QString& filterName, GixOpStatus& os) {
    GixVariantDbi* variantDbi = session->getVariantDbi();
    const QList<GixVariantTrack> results =
        FilterTableUtils::getTracksByFilterName(filterName, session->getFilterTableDbi(), variantDbi, os);
    QStringList trackTexts;
    for (const GixVariantTrack& track : results) {
        const qint64 count = variantDbi->countVariants(track.id, os);
        if (os.isCanceledOrFailed()) {
            return QString();
        }
        trackTexts.append(QString::number(dbIdOf(track.id)) + QLatin1Char('/') + QString::number(count));
    }
    return QStringLiteral("; rows %1").arg(trackTexts.join(QLatin1Char(',')));
}

} // namespace

// Values as text: the store keeps text, and the filters read their
// parameters from text as well as from numbers.
QString SessionFilterState::encodeParameters(const QVariantMap& parameters) {
    QUrlQuery query;
    for (auto value = parameters.cbegin(); value != parameters.cend(); ++value) {
        query.addQueryItem(value.key(), value.value().toString());
    }
    return query.toString(QUrl::FullyEncoded);
}

QVariantMap SessionFilterState::decodeParameters(const QString& text) {
    QVariantMap parameters;
    for (const auto& [key, value] : QUrlQuery(text).queryItems(QUrl::FullyDecoded)) {
        parameters.insert(key, value);
    }
    return parameters;
}

bool SessionFilterState::storesResults(const QString& filterName) {
    return filterName != QLatin1String(AllVariantsFilter::kFilterName);
}

// The imported tracks never change once stored, and a genome database is
// replaced, never rewritten: their ids, counts and the genome file's size
// and time tell whether stored results still answer.
QString SessionFilterState::describeInputs(GixDbi* session, GixDbi* genome, qint64& variantCount, GixOpStatus& os) {
    variantCount = 0;
    if (os.isCanceledOrFailed()) {
        return QString();
    }
    GixVariantDbi* variantDbi = session == nullptr ? nullptr : session->getVariantDbi();
    const QList<GixVariantTrack> initialTracks = FilterTableUtils::getInitialTracks(
        session == nullptr ? nullptr : session->getFilterTableDbi(), variantDbi, os);
    if (os.isCanceledOrFailed()) {
        return QString();
    }
    QStringList trackTexts;
    qint64 total = 0;
    for (const GixVariantTrack& track : initialTracks) {
        const qint64 count = variantDbi->countVariants(track.id, os);
        if (os.isCanceledOrFailed()) {
            return QString();
        }
        trackTexts.append(dataIdText(track.id) + QLatin1Char('/') + QString::number(count));
        total += count;
    }
    variantCount = total;
    const QFileInfo genomeFile(genome == nullptr ? QString() : genome->getDbiId());
    return QStringLiteral("tracks %1; genome %2/%3")
        .arg(trackTexts.join(QLatin1Char(',')))
        .arg(genomeFile.size())
        .arg(genomeFile.lastModified().toMSecsSinceEpoch());
}

QString SessionFilterState::resultsNote(const QString& filterName, const QVariantMap& parameters,
                                        const QString& inputs) {
    QStringList texts;
    for (auto value = parameters.cbegin(); value != parameters.cend(); ++value) {
        texts.append(value.key() + QLatin1Char('=') + value.value().toString());
    }
    return QStringLiteral("results %1; filter %2; parameters %3; %4%5")
        .arg(kResultsVersion)
        .arg(filterName, texts.join(QLatin1Char('&')), inputs, answersRevision(filterName));
}

// The tracks are read only when the note matches up to them: a filter due
// anyway costs no reads. Results noted with the former parameters answer
// the same question and stay as they are: showing a session writes nothing,
// and the next computation of the filter notes the stable words.
bool SessionFilterState::storesResultsFor(GixDbi* session, const VariationFilter& filter, const QString& inputs) {
    if (session == nullptr) {
        return false;
    }
    const QString filterName = filter.getFilterName();
    GixOpStatusImpl readStatus;
    const QString stored = session->getProperty(resultsProperty(filterName), QString(), readStatus);
    if (readStatus.hasError()) {
        return false;
    }
    QString note = resultsNote(filterName, filter.getParameters(), inputs);
    if (!stored.startsWith(note)) {
        note = resultsNote(filterName, filter.getFormerParameters(), inputs);
    }
    if (!stored.startsWith(note)) {
        return false;
    }
    const QString results = describeResults(session, filterName, readStatus);
    return !readStatus.hasError() && stored.size() == note.size() + results.size() && stored.endsWith(results);
}

void SessionFilterState::noteResults(GixDbi* session, const QString& filterName, const QVariantMap& parameters,
                                     const QString& inputs, GixOpStatus& os) {
    if (session == nullptr || os.isCanceledOrFailed()) {
        return;
    }
    const QString results = describeResults(session, filterName, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    session->setProperty(resultsProperty(filterName), resultsNote(filterName, parameters, inputs) + results, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    session->setProperty(parametersProperty(filterName), encodeParameters(parameters), os);
}

std::optional<QVariantMap> SessionFilterState::storedParameters(GixDbi* session, const QString& filterName) {
    if (session == nullptr) {
        return std::nullopt;
    }
    GixOpStatusImpl readStatus;
    const QString stored = session->getProperty(parametersProperty(filterName), QString(), readStatus);
    if (readStatus.hasError() || stored.isEmpty()) {
        return std::nullopt;
    }
    return decodeParameters(stored);
}

QString SessionFilterState::storedCurrentFilter(GixDbi* session) {
    if (session == nullptr) {
        return QString();
    }
    GixOpStatusImpl readStatus;
    const QString shown = session->getProperty(QLatin1String(kCurrentFilterProperty), QString(), readStatus);
    return readStatus.hasError() ? QString() : shown;
}

void SessionFilterState::storeCurrentFilter(GixDbi* session, const QString& filterName, GixOpStatus& os) {
    if (session == nullptr || os.isCanceledOrFailed()) {
        return;
    }
    GixOpStatusImpl readStatus;
    if (session->getProperty(QLatin1String(kCurrentFilterProperty), QString(), readStatus) == filterName &&
        !readStatus.hasError()) {
        return;
    }
    session->setProperty(QLatin1String(kCurrentFilterProperty), filterName, os);
    Database::nameFileInError(session->getDbiId(), os);
}

} // namespace Gix
