#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "GixCore/dbi/gixdataid.h"
#include "MorvCore/filters/variationfilter.h"

namespace Gix {

class ConsequenceAnnotator;
class GixDbi;

// What a variant does to the transcripts of the genome scope: it passes
// when some (allele, transcript) consequence of it (ConsequenceAnnotator)
// has a kept term among its terms, or has a kept impact (ANN's impact of
// the entry, that of its most severe term). The parameters are words, as
// ANN writes them: terms (ConsequenceTerms::word, or a parent word such as
// "inframe_deletion") and impacts ("HIGH", ...), each comma-joined; words
// that name nothing are kept as they are and match nothing. With neither,
// no variant passes. Without a feature store every check fails a recovery
// check and the variant does not pass; so does a variant whose status
// failed or whose annotation met a storage error.
class ConsequenceFilter : public VariationFilter {
    Q_OBJECT
public:
    static constexpr const char* kFilterName = "CONSEQUENCE_FILTER";
    static constexpr const char* kTermsParameter = "TERMS_PARAMETER";
    static constexpr const char* kImpactsParameter = "IMPACTS_PARAMETER";

    explicit ConsequenceFilter(QObject* parent = nullptr);
    ~ConsequenceFilter() override;

    bool checkVariant(const GixVariant& variant, GixOpStatus& os) override;
    QString getFilterName() const override;
    VariationFilterWidget* createParametersWidget() override;
    // "TERMS_PARAMETER" and "IMPACTS_PARAMETER": comma-joined words (a
    // string list is taken too); each list stays when its key is absent.
    // Words come back deduplicated, in the order given.
    void setParameters(const QVariantMap& parameters) override;
    std::unique_ptr<VariationFilter> clone() const override;
    QVariantMap getParameters() const override;
    // Annotates with the genome database the feature store belongs to.
    void setGenomeScope(GixFeatureDbi* featureDbi, const GixDataId& sequenceId) override;

    QStringList getTerms() const { return termWords; }
    QStringList getImpacts() const { return impactWords; }

    // The words a term parameter takes: every term's, then the parent
    // words.
    static QStringList knownTermWords();
    // The words of `words` that name no term (no impact), in their order.
    static QStringList unknownTerms(const QStringList& words);
    static QStringList unknownImpacts(const QStringList& words);
    // A parameter's words: a comma-joined string or a list, blanks dropped.
    static QStringList wordsOf(const QVariant& value);

private:
    QStringList termWords;
    QStringList impactWords;
    // Decided once per parameter change: bits by the terms' and impacts'
    // values.
    quint64 keptTerms = 0;
    quint32 keptImpacts = 0;
    GixDbi* genomeDbi = nullptr;
    GixDataId sequenceId;
    // Null until a variant of the scope needs it; one per genome database.
    std::unique_ptr<ConsequenceAnnotator> annotator;
};

} // namespace Gix
