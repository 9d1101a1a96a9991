#include "cli/variantscommand.h"

#include <QVariantMap>

#include <memory>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/session.h"

namespace Gix {

namespace {

// The gene filter's five locations, by the words the command line uses, in
// the order of GeneFilter::locationNames().
const char* const kLocationWords[] = {"any", "gene", "exon", "intron", "utr"};

struct FilterChoice {
    QString displayName;
    QVariantMap parameters;
};

bool parseFilter(const QString& text, FilterChoice& choice) {
    if (text == QLatin1String("all")) {
        choice.displayName = QLatin1String(VariationFilterRegistry::kAllVariantsName);
        return true;
    }
    if (text.startsWith(QLatin1String("region:"))) {
        const QStringList bounds = text.mid(7).split(QLatin1Char('-'));
        bool startOk = false;
        bool endOk = false;
        const qint64 start = bounds.size() == 2 ? bounds.at(0).toLongLong(&startOk) : 0;
        const qint64 end = bounds.size() == 2 ? bounds.at(1).toLongLong(&endOk) : 0;
        if (!startOk || !endOk) {
            return false;
        }
        choice.displayName = QLatin1String(VariationFilterRegistry::kRegionFilterName);
        choice.parameters.insert(QLatin1String(SimpleVariationFilter::kStartPosParameter), start);
        choice.parameters.insert(QLatin1String(SimpleVariationFilter::kEndPosParameter), end);
        return true;
    }
    if (text.startsWith(QLatin1String("gene:"))) {
        const QString word = text.mid(5);
        const QStringList locations = GeneFilter::locationNames();
        for (int i = 0; i < static_cast<int>(std::size(kLocationWords)) && i < locations.size(); i++) {
            if (word == QLatin1String(kLocationWords[i])) {
                choice.displayName = QLatin1String(VariationFilterRegistry::kGeneFilterName);
                choice.parameters.insert(QLatin1String(GeneFilter::kLocationParameter), locations.at(i));
                return true;
            }
        }
    }
    return false;
}

} // namespace

CliStatus VariantsCommand::run(const QStringList& arguments, QTextStream& out) {
    QString sessionPath;
    FilterChoice choice{QLatin1String(VariationFilterRegistry::kAllVariantsName), QVariantMap()};
    for (int i = 0; i < arguments.size(); i++) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--filter")) {
            if (i + 1 >= arguments.size() || !parseFilter(arguments.at(i + 1), choice)) {
                return CliStatus::usageError(
                    QObject::tr("--filter takes all, region:START-END or gene:any|gene|exon|intron|utr"));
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

    VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
    VariationFilter* filter = registry == nullptr ? nullptr : registry->getFilter(choice.displayName);
    if (filter == nullptr) {
        return CliStatus::failure(QObject::tr("No filter %1").arg(choice.displayName));
    }
    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(sessionPath), os);
    if (session == nullptr) {
        return CliStatus::failure(os.getError());
    }
    filter->setParameters(choice.parameters);

    CliStatus status = CliStatus::success();
    {
        VariationFilterController controller(registry);
        controller.setSession(session.get(), os);
        if (!os.hasError()) {
            controller.setCurrentFilter(choice.displayName, os);
        }
        if (!os.hasError()) {
            out << "chromosome\tpublic_id\tposition\tref\tobserved\n";
            for (int row = 0; row < controller.getRowCount() && !os.hasError(); row++) {
                const GixVariant variant = controller.getVariant(row, os);
                out << controller.getChromosomeName(row) << '\t' << variant.publicId << '\t' << variant.startPos << '\t'
                    << QString::fromLatin1(variant.refData) << '\t' << QString::fromLatin1(variant.obsData) << '\n';
            }
        }
        controller.detachSession();
        if (os.hasError()) {
            status = CliStatus::failure(os.getError());
        }
    }
    return status;
}

} // namespace Gix
