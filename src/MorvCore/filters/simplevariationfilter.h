#pragma once

#include <QString>

#include <limits>
#include <optional>

#include "MorvCore/filters/variationfilter.h"

namespace Gix {

class GixDbi;

// The region filter: a closed range of positions, both bounds inclusive,
// on one chromosome or on all of them. A variant with an end position lies
// in the range when both its ends do; one whose end position is 0 (a VCF
// variant) when its start does.
class SimpleVariationFilter : public VariationFilter {
    Q_OBJECT
public:
    static constexpr const char* kFilterName = "SIMPLE_FILTER";
    static constexpr const char* kStartPosParameter = "START_POS_PARAMETER";
    static constexpr const char* kEndPosParameter = "END_POS_PARAMETER";
    static constexpr const char* kChromosomeParameter = "CHROMOSOME_PARAMETER";

    explicit SimpleVariationFilter(QObject* parent = nullptr);

    // With a chromosome set, only variants of a genome scope whose sequence
    // is the one that name stands for pass, matched as an import matches a
    // file's names ("1" for chr1, "MT" for chrM, the exact name first); a scope without a feature store or
    // without a sequence passes none. The name is read once per scope, at
    // its first variant; a failed read sets its error on `os` and passes
    // none of the scope's variants.
    bool checkVariant(const GixVariant& variant, GixOpStatus& os) override;
    QString getFilterName() const override;
    VariationFilterWidget* createParametersWidget() override;
    // "START_POS_PARAMETER" and "END_POS_PARAMETER" as signed 64-bit
    // numbers, "CHROMOSOME_PARAMETER" as text (empty: every chromosome); a
    // value whose key is absent stays as it was. No check: an end below the
    // start lets no variant pass, nor does a name the genome lacks.
    void setParameters(const QVariantMap& parameters) override;
    std::unique_ptr<VariationFilter> clone() const override;
    QVariantMap getParameters() const override;
    void setGenomeScope(GixFeatureDbi* featureDbi, const GixDataId& sequenceId) override;

    qint64 getStartPos() const { return startPos; }
    qint64 getEndPos() const { return endPos; }
    QString getChromosome() const { return chromosome; }

private:
    bool scopeIsOnChromosome(GixOpStatus& os);

    // The end is kept as given rather than as a length from the start, so
    // that no pair of bounds can overflow: start 0 and the largest length
    // are the end 9223372036854775807.
    qint64 startPos = 0;
    qint64 endPos = std::numeric_limits<qint64>::max();
    QString chromosome;
    GixFeatureDbi* featureDbi = nullptr;
    GixDataId sequenceId;
    // Whether the scope's sequence is `chromosome`; unset until the first
    // variant of a scope asks, and again after a new scope or chromosome.
    std::optional<bool> onChromosome;
    // The genome's sequence `chromosome` stands for, once looked up in
    // `resolvedGenome`; null until then, and again after a new chromosome.
    GixDbi* resolvedGenome = nullptr;
    GixDataId resolvedSequence;
};

} // namespace Gix
