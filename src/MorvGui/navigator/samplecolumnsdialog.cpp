/*
 * Shows the samples as a checkable list with a search field above it. The constructor fills the
 * list in the given order, typing in the field runs narrow(), which only hides or shows rows, and
 * the caller reads checkedSamples() afterwards. The check marks live in the list items alone, so
 * closing with Cancel leaves it to the caller to disregard them.
 */
#include "MorvGui/navigator/samplecolumnsdialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QVBoxLayout>

namespace Gix {

SampleColumnsDialog::SampleColumnsDialog(const QStringList& samples, const QStringList& checked, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("sampleColumnsDialog"));
    setWindowTitle(tr("Genotype columns"));
    auto* layout = new QVBoxLayout(this);
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("sampleSearchEdit"));
    searchEdit->setPlaceholderText(tr("Find samples"));
    searchEdit->setClearButtonEnabled(true);
    layout->addWidget(searchEdit);
    sampleList = new QListWidget(this);
    sampleList->setObjectName(QStringLiteral("sampleList"));
    // Lets the view measure one item instead of each, which matters for long lists.
    sampleList->setUniformItemSizes(true);
    // A set keeps the lookup per sample cheap however many are checked.
    const QSet<QString> shown(checked.cbegin(), checked.cend());
    for (const QString& sample : samples) {
        auto* item = new QListWidgetItem(sample, sampleList);
        // Without the selectable flag rows can be checked but not highlighted, so no selection can
        // be mistaken for the choice.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(shown.contains(sample) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(sampleList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(searchEdit, &QLineEdit::textChanged, this, &SampleColumnsDialog::narrow);
}

QStringList SampleColumnsDialog::checkedSamples() const {
    QStringList samples;
    for (int row = 0; row < sampleList->count(); row++) {
        // Goes over hidden rows as well, so narrowing the list does not drop samples from the
        // result.
        const QListWidgetItem* item = sampleList->item(row);
        if (item->checkState() == Qt::Checked) {
            samples.append(item->text());
        }
    }
    return samples;
}

// Hidden items keep their check: a narrowed list chooses among the others.
void SampleColumnsDialog::narrow(const QString& text) {
    // Blank text shows the whole list again. Typing " s1 " keeps "S10" and hides "T2".
    const QString wanted = text.trimmed();
    for (int row = 0; row < sampleList->count(); row++) {
        QListWidgetItem* item = sampleList->item(row);
        item->setHidden(!wanted.isEmpty() && !item->text().contains(wanted, Qt::CaseInsensitive));
    }
}

} // namespace Gix
