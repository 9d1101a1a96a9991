#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

namespace Gix {

// Chooses which samples' genotype columns the navigator shows, for a
// session of more samples than a menu lists: the samples in a list with a
// check box each, narrowed to those whose names hold the text typed above
// it.
class SampleColumnsDialog : public QDialog {
    Q_OBJECT
public:
    // `samples` in the session's order; `checked` those shown now.
    SampleColumnsDialog(const QStringList& samples, const QStringList& checked, QWidget* parent);

    // The samples checked, in the session's order.
    QStringList checkedSamples() const;

private:
    void narrow(const QString& text);

    QLineEdit* searchEdit = nullptr;
    QListWidget* sampleList = nullptr;
};

} // namespace Gix
