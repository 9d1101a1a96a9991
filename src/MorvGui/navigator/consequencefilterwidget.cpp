/*
 * Builds a two-level check tree of impacts and their terms, and reads it back as two comma-joined
 * lists. The constructor resolves the given words to terms, fills the tree, then applies whole
 * impacts; getParameters() walks the same tree and validate() judges its result. Each item keeps
 * its word under Qt::UserRole, and only that is read back, so the translated group labels stay out
 * of the parameters.
 */
#include "MorvGui/navigator/consequencefilterwidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>

#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/consequence/consequenceterm.h"
#include "MorvCore/filters/consequencefilter.h"
#include "MorvGui/navigator/filterwidgetform.h"

namespace Gix {

namespace {

// Tall enough for the MODERATE and LOW groups without scrolling.
constexpr int kTreeMinimumHeight = 320;

QString impactLabel(Impact impact) {
    switch (impact) {
    case Impact::High:
        return ConsequenceFilterWidget::tr("HIGH: the protein is likely truncated or lost");
    case Impact::Moderate:
        return ConsequenceFilterWidget::tr("MODERATE: the protein may change");
    case Impact::Low:
        return ConsequenceFilterWidget::tr("LOW: mostly harmless");
    case Impact::Modifier:
        return ConsequenceFilterWidget::tr("MODIFIER: outside the coding sequence");
    }
    // There is no default label, so a compiler can warn about an impact without a text; this
    // return covers values outside the cases.
    return QString();
}

} // namespace

ConsequenceFilterWidget::ConsequenceFilterWidget(const QStringList& terms, const QStringList& impacts,
                                                 QWidget* parent)
    : QWidget(parent) {
    QGridLayout* gridLayout =
        setUpFilterForm(this, "ConsequenceFilterWidget", tr("Consequence Filter"), tr("Consequences to Keep"));
    QWidget* groupBox = gridLayout->parentWidget();
    QLabel* label = makeLabel(groupBox, "label",
                              tr("A SNP passes when one of its consequences, on any transcript, is checked:"));
    label->setWordWrap(true);
    gridLayout->addWidget(label, 0, 0);
    termTree = new QTreeWidget(groupBox);
    termTree->setObjectName(QStringLiteral("termTree"));
    termTree->setHeaderHidden(true);
    termTree->setMinimumHeight(kTreeMinimumHeight);
    gridLayout->addWidget(termTree, 1, 0);
    label->setBuddy(termTree);

    QList<ConsequenceTerm> keptTerms;
    for (const QString& word : terms) {
        // Terms named twice do no harm, since the list is only queried with contains().
        keptTerms += ConsequenceTerms::matchingWord(word);
    }
    for (const Impact impact : Impacts::all()) {
        auto* group = new QTreeWidgetItem(termTree, {impactLabel(impact)});
        group->setData(0, Qt::UserRole, Impacts::word(impact));
        // Auto-tristate works both ways: the group's state follows its children (all checked gives
        // Checked, a mix PartiallyChecked), and setting the group's state passes it down to them.
        group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const ConsequenceTerm term : ConsequenceTerms::all()) {
            if (ConsequenceTerms::impact(term) != impact) {
                continue;
            }
            auto* item = new QTreeWidgetItem(group, {ConsequenceTerms::word(term)});
            item->setData(0, Qt::UserRole, ConsequenceTerms::word(term));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The state is set for unchecked terms too, because an item without a check state is
            // drawn without a check box.
            item->setCheckState(0, keptTerms.contains(term) ? Qt::Checked : Qt::Unchecked);
        }
        // After the children: an impact kept checks them all.
        if (impacts.contains(Impacts::word(impact))) {
            group->setCheckState(0, Qt::Checked);
        }
        // Groups have to be open before the column is measured below: rows under a collapsed group
        // do not count towards its content width.
        group->setExpanded(true);
    }
    // Wide enough for the longest term under its group's indentation: an
    // elided term cannot be told from its neighbours.
    termTree->resizeColumnToContents(0);
    // The scroll bar and both frame edges are added to the column: 300 pixels of column, a 14
    // pixel bar and a 1 pixel frame give 300 + 14 + 2 = 316.
    termTree->setMinimumWidth(termTree->columnWidth(0) + termTree->verticalScrollBar()->sizeHint().width() +
                              2 * termTree->frameWidth());
}

QVariantMap ConsequenceFilterWidget::getParameters() {
    QStringList terms;
    QStringList impacts;
    for (int index = 0; index < termTree->topLevelItemCount(); index++) {
        const QTreeWidgetItem* group = termTree->topLevelItem(index);
        // A fully checked group is stored as its impact and its terms are skipped, so they are not
        // listed twice. Checking every term by hand gives the same state and so the same result.
        // With HIGH checked whole and one term under LOW, impacts gets the HIGH word and terms
        // gets that single term.
        if (group->checkState(0) == Qt::Checked) {
            impacts.append(group->data(0, Qt::UserRole).toString());
            continue;
        }
        for (int child = 0; child < group->childCount(); child++) {
            if (group->child(child)->checkState(0) == Qt::Checked) {
                terms.append(group->child(child)->data(0, Qt::UserRole).toString());
            }
        }
    }
    return {{QLatin1String(ConsequenceFilter::kTermsParameter), terms.join(QLatin1Char(','))},
            {QLatin1String(ConsequenceFilter::kImpactsParameter), impacts.join(QLatin1Char(','))}};
}

bool ConsequenceFilterWidget::validate(GixOpStatus& os) {
    const QVariantMap parameters = getParameters();
    if (parameters.value(QLatin1String(ConsequenceFilter::kTermsParameter)).toString().isEmpty() &&
        parameters.value(QLatin1String(ConsequenceFilter::kImpactsParameter)).toString().isEmpty()) {
        os.setError(tr("Check at least one consequence or impact to keep"));
        return false;
    }
    return true;
}

QWidget* ConsequenceFilterWidget::widget() {
    return this;
}

} // namespace Gix
