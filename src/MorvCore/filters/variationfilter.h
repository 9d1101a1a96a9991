#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

#include "GixCore/dbi/gixdataid.h"

namespace Gix {

class GixFeatureDbi;
class GixOpStatus;
class GixVariant;
class VariationFilterWidget;

// Decides, variant by variant, whether a variant belongs to a filtered view
// of a session's SNPs. A filter's parameters live in the object: they start
// from fixed values and change through setParameters(); what the
// filtered-track table stores is getFilterName(), and the session notes the
// parameters its stored results were computed with. Used on the GUI thread
// only; a run on a worker thread works on a clone().
class VariationFilter : public QObject {
    Q_OBJECT
public:
    ~VariationFilter() override;

    // True when the variant passes. A filter never sets an error on `os`;
    // the storage it reads may.
    virtual bool checkVariant(const GixVariant& variant, GixOpStatus& os) = 0;
    // The name under which the filter's tracks are stored in the
    // filtered-track table.
    virtual QString getFilterName() const = 0;
    // A new editor showing the current parameters, without parent and owned
    // by the caller; null while the GUI installed no editor for the filter
    // (VariationFilterWidget::setMaker), as in the command-line tool.
    virtual VariationFilterWidget* createParametersWidget() = 0;
    virtual void setParameters(const QVariantMap& parameters) = 0;
    // Every parameter the answers of checkVariant() depend on, under the
    // keys setParameters() takes, as stable words and numbers (never
    // translated text); empty for a filter without any.
    virtual QVariantMap getParameters() const;
    // The parameters as sessions stored them before they stored stable
    // words (the gene filter's location as its untranslated label), so that
    // results stored then are still known for what they answer;
    // getParameters() for a filter whose stored form never changed.
    virtual QVariantMap getFormerParameters() const;
    // A new filter of the same kind with the same parameters, without
    // parent and without genome scope: what a run on a worker thread uses
    // while this one may change.
    virtual std::unique_ptr<VariationFilter> clone() const = 0;

    // Where the variants of the following checkVariant() calls lie: among
    // the genes of `featureDbi` (a genome database's feature store, not
    // owned; null when there is none) on the sequence `sequenceId` (empty:
    // any sequence). Whoever runs the filter sets it before each track and
    // clears it afterwards, so that no store outlives its database in here.
    // Filters that do not look at genes ignore it.
    virtual void setGenomeScope(GixFeatureDbi* featureDbi, const GixDataId& sequenceId);

protected:
    explicit VariationFilter(QObject* parent = nullptr);
};

} // namespace Gix
