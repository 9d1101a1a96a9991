#pragma once

#include <QListWidgetItem>
#include <QString>

#include "GixCore/globals/gurl.h"

namespace Gix {

// A FASTA file of the new database with the alias its sequence is stored
// under; shown as "alias : url".
class NewDatabaseWizardSequencesPageListItem : public QListWidgetItem {
public:
    NewDatabaseWizardSequencesPageListItem(const GUrl& fastaUrl, const QString& alias);

    const GUrl& fastaUrl() const { return url; }
    const QString& alias() const { return sequenceAlias; }
    // Rebuilds the text too.
    void setAlias(const QString& alias);

private:
    void updateText();

    GUrl url;
    QString sequenceAlias;
};

} // namespace Gix
