#pragma once

#include <QStringList>

#include <memory>

#include "MorvCore/filters/variationfilter.h"

namespace Gix {

class GenePlaceIndex;

// Where a variant's start position lies relative to the genes of its
// chromosome, each gene being one transcript. The location is one of seven
// texts, in this order:
//   "Any"                         every variant passes, without a lookup;
//   "Gene"                        some gene is there;
//   "Exon"                        some gene there has an exon there;
//   "Coding region (CDS)"         some gene there has an exon there, inside
//                                 that gene's coding region;
//   "Untranslated region (UTR)"   some gene there has an exon there, outside
//                                 that gene's coding region or in a gene
//                                 without one;
//   "Intron"                      some gene there has no exon there;
//   "Intergenic"                  no gene is there.
// Any other text lets no variant pass. A variant covered by two genes can
// pass both "Exon" and "Intron", or both "Coding region (CDS)" and
// "Untranslated region (UTR)". The genes are those of the genome scope
// (VariationFilter::setGenomeScope), read into memory (GenePlaceIndex) at
// the first variant of a scope that needs them; without a feature store
// every lookup fails a recovery check and the variant does not pass, and so
// does a variant whose status failed or whose read met a storage error.
class GeneFilter : public VariationFilter {
    Q_OBJECT
public:
    static constexpr const char* kFilterName = "GENE_FILTER";
    static constexpr const char* kLocationParameter = "LOCATION_PARAMETER";

    explicit GeneFilter(QObject* parent = nullptr);
    ~GeneFilter() override;

    // The seven location texts, translated, in the order above.
    static QStringList locationNames();

    bool checkVariant(const GixVariant& variant, GixOpStatus& os) override;
    QString getFilterName() const override;
    VariationFilterWidget* createParametersWidget() override;
    // "LOCATION_PARAMETER" as text; the location stays when the key is
    // absent.
    void setParameters(const QVariantMap& parameters) override;
    QVariantMap getParameters() const override;
    // Forgets the genes read for the previous scope.
    void setGenomeScope(GixFeatureDbi* featureDbi, const GixDataId& sequenceId) override;

    QString getLocation() const { return location; }

private:
    // The places of locationNames(), in its order.
    enum class Place { Any, Gene, Exon, CodingExon, UntranslatedExon, Intron, Intergenic, Unknown };

    QString location;
    // Decided once per parameter change rather than per variant.
    Place place = Place::Any;
    GixFeatureDbi* featureDbi = nullptr;
    GixDataId sequenceId;
    // Null until a variant of the scope needs it, and after a failed read.
    std::unique_ptr<GenePlaceIndex> index;
};

} // namespace Gix
