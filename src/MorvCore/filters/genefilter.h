#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "MorvCore/filters/genelocation.h"
#include "MorvCore/filters/variationfilter.h"

namespace Gix {

class GenePlaceIndex;

// Where a variant's start position lies relative to the genes of its
// chromosome, each gene being one transcript. The location is one of seven
// (GeneLocations gives their words and labels), in this order:
//   any          every variant passes, without a lookup;
//   gene         some gene is there;
//   exon         some gene there has an exon there;
//   cds          some gene there has an exon there, inside that gene's
//                coding region;
//   utr          some gene there has an exon there, outside that gene's
//                coding region or in a gene without one;
//   intron       some gene there has no exon there;
//   intergenic   no gene is there.
// Any other text lets no variant pass. A variant covered by two genes can
// pass both exon and intron, or both cds and utr. The genes are those of
// the genome scope (VariationFilter::setGenomeScope), read into memory
// (GenePlaceIndex) at the first variant of a scope that needs them; without
// a feature store every lookup fails a recovery check and the variant does
// not pass, and so does a variant whose status failed or whose read met a
// storage error.
class GeneFilter : public VariationFilter {
    Q_OBJECT
public:
    static constexpr const char* kFilterName = "GENE_FILTER";
    static constexpr const char* kLocationParameter = "LOCATION_PARAMETER";

    explicit GeneFilter(QObject* parent = nullptr);
    ~GeneFilter() override;

    bool checkVariant(const GixVariant& variant, GixOpStatus& os) override;
    QString getFilterName() const override;
    VariationFilterWidget* createParametersWidget() override;
    // "LOCATION_PARAMETER": the location's word, or the label sessions
    // stored before words (GeneLocations::fromStored); the location stays
    // when the key is absent.
    void setParameters(const QVariantMap& parameters) override;
    std::unique_ptr<VariationFilter> clone() const override;
    // The location's word; any other text as it was set.
    QVariantMap getParameters() const override;
    // The location's untranslated label.
    QVariantMap getFormerParameters() const override;
    // Forgets the genes read for the previous scope.
    void setGenomeScope(GixFeatureDbi* featureDbi, const GixDataId& sequenceId) override;

    // The location's word; any other text as it was set.
    QString getLocation() const { return locationText; }

private:
    QString locationText;
    // Decided once per parameter change rather than per variant; nullopt
    // for a text that names no location.
    std::optional<GeneLocation> location = GeneLocation::Any;
    GixFeatureDbi* featureDbi = nullptr;
    GixDataId sequenceId;
    // Null until a variant of the scope needs it, and after a failed read.
    std::unique_ptr<GenePlaceIndex> index;
};

} // namespace Gix
