#include "cli/genescommand.h"

#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/util/inputfilecheck.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/geneinfo.h"

namespace Gix {

CliStatus GenesCommand::run(const QStringList& arguments, QTextStream& out) {
    if (arguments.size() != 3) {
        return CliStatus::usageError(QObject::tr("genes needs a genome database, a chromosome and a position"));
    }
    bool positionOk = false;
    const qint64 position = arguments.at(2).toLongLong(&positionOk);
    if (!positionOk) {
        return CliStatus::usageError(QObject::tr("not a position: %1").arg(arguments.at(2)));
    }
    GixOpStatusImpl os;
    if (!InputFileCheck::isReadable(arguments.at(0), os)) {
        return CliStatus::failure(os.getError());
    }
    std::unique_ptr<Database> database = Database::load(GUrl(arguments.at(0)), os);
    if (database == nullptr) {
        return CliStatus::failure(os.getError());
    }
    GixDbi* dbi = database->dbi();
    std::unique_ptr<GixDbiIterator<GixDataId>> sequences =
        dbi->getObjectDbi()->getObjectsByVisualName(arguments.at(1), GixDataTypes::Sequence, os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    if (sequences == nullptr || !sequences->hasNext()) {
        return CliStatus::failure(QObject::tr("No chromosome %1 in %2").arg(arguments.at(1), arguments.at(0)));
    }
    // The report window looks at the one base the SNP starts at.
    const QList<GeneInfo> genes = findGenes(GixRegion(position, 1), sequences->next(), dbi->getFeatureDbi(), os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    // at_position stays as scripts read it; location words the place as the report does.
    out << "name\taccession\tnote\tstart\tlength\texons\tat_position\tlocation\n";
    for (const GeneInfo& gene : genes) {
        out << gene.name << '\t' << gene.accession << '\t' << gene.note << '\t' << gene.region.start << '\t'
            << gene.region.length << '\t' << gene.exons.size() << '\t'
            << (gene.hasExonAt(position) ? "exon" : "intron") << '\t' << describePlace(gene.placeAt(position)) << '\n';
    }
    return CliStatus::success();
}

} // namespace Gix
