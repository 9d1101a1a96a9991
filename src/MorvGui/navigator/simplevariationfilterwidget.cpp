/*
 * Edits a chromosome name and two position bounds, and turns them into the filter's parameters.
 * The fields keep plain text: the validator restricts what can be typed, validate() parses the
 * bounds again and compares them, and getParameters() converts them without reporting errors, so
 * validate() should be asked first. The names for the combo box come from the caller, for which
 * sessionChromosomeNames() reads them from the open session.
 */
#include "MorvGui/navigator/simplevariationfilterwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/session.h"
#include "MorvFormat/variantlistwriter.h"
#include "MorvGui/navigator/filterwidgetform.h"

namespace Gix {

namespace {

// Lets only signed 64-bit decimal text be typed. QIntValidator stops at 32
// bits, which would make positions above 2147483647 impossible to enter.
class Int64Validator : public QValidator {
public:
    explicit Int64Validator(QObject* parent)
        : QValidator(parent) {
    }

    State validate(QString& input, int&) const override {
        // An empty field or a lone sign is a step on the way to a number. Calling it Invalid would
        // stop the user from clearing the field or starting a negative number.
        if (input.isEmpty() || input == QLatin1String("-") || input == QLatin1String("+")) {
            return Intermediate;
        }
        bool ok = false;
        // The conversion also checks the range: 9223372036854775807 is accepted, while
        // 9223372036854775808 overflows and cannot be typed.
        input.toLongLong(&ok);
        return ok ? Acceptable : Invalid;
    }
};

QLineEdit* makePositionEdit(QWidget* parent, const char* objectName, qint64 value) {
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(QLatin1String(objectName));
    // The edit is the validator's parent because setValidator() does not take ownership.
    edit->setValidator(new Int64Validator(edit));
    return edit;
}

} // namespace

SimpleVariationFilterWidget::SimpleVariationFilterWidget(qint64 startPos, qint64 endPos, const QString& chromosome,
                                                         const QStringList& chromosomeNames, QWidget* parent)
    : QWidget(parent) {
    QGridLayout* gridLayout =
        setUpFilterForm(this, "SimpleVariationFilterWidget", tr("Simple Filter"), tr("Variation Parameters"));
    QWidget* groupBox = gridLayout->parentWidget();
    QLabel* chromosomeLabel = makeLabel(groupBox, "chromosomeLabel", tr("Chromosome:"));
    gridLayout->addWidget(chromosomeLabel, 0, 0);
    chromosomeCombo = new QComboBox(groupBox);
    chromosomeCombo->setObjectName(QStringLiteral("chromosomeCombo"));
    chromosomeCombo->setEditable(true);
    // A typed name is a value, not a new entry of the list.
    chromosomeCombo->setInsertPolicy(QComboBox::NoInsert);
    chromosomeCombo->addItem(tr("All chromosomes"));
    chromosomeCombo->addItems(chromosomeNames);
    // Seen when the field is emptied, which getParameters() treats like the first entry.
    chromosomeCombo->lineEdit()->setPlaceholderText(tr("All chromosomes"));
    gridLayout->addWidget(chromosomeCombo, 0, 1, 1, 3);
    chromosomeLabel->setBuddy(chromosomeCombo);

    gridLayout->addWidget(makeLabel(groupBox, "label", tr("Region:")), 1, 0);
    startPosEdit = makePositionEdit(groupBox, "startPosEdit", startPos);
    gridLayout->addWidget(startPosEdit, 1, 1);
    gridLayout->addWidget(makeLabel(groupBox, "label_2", tr("-")), 1, 2);
    endPosEdit = makePositionEdit(groupBox, "endPosEdit", endPos);
    gridLayout->addWidget(endPosEdit, 1, 3);
    addClosingSpacer(gridLayout);

    if (chromosome.isEmpty()) {
        chromosomeCombo->setCurrentIndex(0);
    } else {
        // On an editable combo box this sets the text itself, so a name that is not in the list is
        // still shown.
        chromosomeCombo->setCurrentText(chromosome);
    }
}

QStringList SimpleVariationFilterWidget::sessionChromosomeNames() {
    const Session* session = AppContext::instance->getSession();
    const Database* genome = session == nullptr ? nullptr : session->database();
    if (genome == nullptr) {
        return QStringList();
    }
    GixOpStatusImpl os;
    const QList<VariantListWriter::Contig> contigs = VariantListWriter::genomeContigs(genome->dbi(), os);
    // A failed read gives an empty list and the error goes no further; names can still be typed
    // into the combo box.
    if (os.hasError()) {
        return QStringList();
    }
    QStringList names;
    for (const VariantListWriter::Contig& contig : contigs) {
        names.append(contig.name);
    }
    return names;
}

QVariantMap SimpleVariationFilterWidget::getParameters() {
    QString chromosome = chromosomeCombo->currentText().trimmed();
    // Compared with the entry's own text, so it works in any translation. An empty parameter is
    // what stands for all chromosomes.
    if (chromosome == chromosomeCombo->itemText(0)) {
        chromosome.clear();
    }
    return {
        {QLatin1String(SimpleVariationFilter::kStartPosParameter), startPosEdit->text().toLongLong()},
        {QLatin1String(SimpleVariationFilter::kEndPosParameter), endPosEdit->text().toLongLong()},
        {QLatin1String(SimpleVariationFilter::kChromosomeParameter), chromosome},
    };
}

bool SimpleVariationFilterWidget::validate(GixOpStatus& os) {
    bool ok = false;
    // Parsed here rather than taken from getParameters(), where a field without a number becomes 0
    // and looks like a real bound. The validator lets an empty field or a lone sign stand, so this
    // can fail.
    const qint64 startPos = startPosEdit->text().toLongLong(&ok);
    if (!ok) {
        os.setError(tr("Cannot convert start position value"));
        return false;
    }
    const qint64 endPos = endPosEdit->text().toLongLong(&ok);
    if (!ok) {
        os.setError(tr("Cannot convert end position value"));
        return false;
    }
    // An end of 0 is exempt from the order check: 500 to 0 passes, as does 500 to 500, but 500 to
    // 499 is refused.
    if (endPos == 0 || endPos >= startPos) {
        return true;
    }
    os.setError(tr("Start position is grater than end position"));
    return false;
}

QWidget* SimpleVariationFilterWidget::widget() {
    return this;
}

} // namespace Gix
