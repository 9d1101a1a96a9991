// A process of its own that writes filter results into a session, for the
// tests that kill it at any moment of its writes:
//   morv_filter_writer SESSION attach|recompute START LOCATION
// sets the region filter's start to START and the gene filter's location to
// the LOCATION-th location, then computes both filters whose stored results
// answer other parameters, as a navigator showing each would ("attach"), and
// then ("recompute") the region filter again with the start START + 1.
// Prints "loaded" once the session is open and "attached" after the first
// computations, each on a line of its own; exit code 0 on success.

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/genelocation.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/filterrunner.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/session.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "support/scopeddbiregistry.h"

using namespace Gix;

namespace {

void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const QString& message) {
    QTextStream(stderr) << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        return fail(QStringLiteral("usage: morv_filter_writer SESSION attach|recompute START LOCATION"));
    }
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    ScopedDbiRegistry dbiRegistry;
    VariationFilterRegistry filterRegistry;
    context->setVariationFilterRegistry(&filterRegistry);
    VariationFilterRegistry::registerBuiltInFilters();

    const qint64 start = arguments.at(3).toLongLong();
    const QString regionName = QLatin1String(VariationFilterRegistry::kRegionFilterId);
    const QString geneName = QLatin1String(VariationFilterRegistry::kGeneFilterId);
    filterRegistry.getFilter(regionName)->setParameters(
        {{QLatin1String(SimpleVariationFilter::kStartPosParameter), start}});
    filterRegistry.getFilter(geneName)->setParameters(
        {{QLatin1String(GeneFilter::kLocationParameter),
          GeneLocations::word(GeneLocations::all().value(arguments.at(4).toInt()))}});

    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(arguments.at(1)), os);
    if (session == nullptr) {
        return fail(os.getError());
    }
    // The session remembers the parameters its results answer: new ones
    // reach an attach only as stored ones.
    if (arguments.at(2) == QLatin1String("attach")) {
        for (const QString& name : {regionName, geneName}) {
            const VariationFilter* filter = filterRegistry.getFilter(name);
            session->dbi()->setProperty(
                QLatin1String(SessionFilterState::kParametersPropertyPrefix) + filter->getFilterName(),
                SessionFilterState::encodeParameters(filter->getParameters()), os);
        }
        if (os.hasError()) {
            return fail(os.getError());
        }
    }
    say("loaded");
    const Database* database = session->database();
    GixDbi* genome = database == nullptr ? nullptr : database->dbi();
    for (const QString& name : {regionName, geneName}) {
        VariationFilter* filter = filterRegistry.getFilter(name);
        qint64 variantCount = 0;
        const QString inputs = SessionFilterState::describeInputs(session->dbi(), genome, variantCount, os);
        if (!os.hasError() && !SessionFilterState::storesResultsFor(session->dbi(), *filter, inputs)) {
            FilterRunner::computeResults(*filter, session->dbi(), genome, os);
        }
    }
    say("attached");
    if (!os.hasError() && arguments.at(2) == QLatin1String("recompute")) {
        VariationFilter* region = filterRegistry.getFilter(regionName);
        region->setParameters({{QLatin1String(SimpleVariationFilter::kStartPosParameter), start + 1}});
        FilterRunner::computeResults(*region, session->dbi(), genome, os);
    }
    const int code = os.hasError() ? fail(os.getError()) : 0;
    session.reset();
    context->setVariationFilterRegistry(nullptr);
    return code;
}
