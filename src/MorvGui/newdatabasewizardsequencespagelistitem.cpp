/*
 * Composes the row's text from the alias and the file's URL, again after each alias change, so
 * text set from outside would be lost at the next setAlias.
 */
#include "MorvGui/newdatabasewizardsequencespagelistitem.h"

namespace Gix {

NewDatabaseWizardSequencesPageListItem::NewDatabaseWizardSequencesPageListItem(const GUrl& fastaUrl,
                                                                               const QString& alias)
    : url(fastaUrl), sequenceAlias(alias) {
    updateText();
}

void NewDatabaseWizardSequencesPageListItem::setAlias(const QString& alias) {
    sequenceAlias = alias;
    updateText();
}

void NewDatabaseWizardSequencesPageListItem::updateText() {
    setText(sequenceAlias + QStringLiteral(" : ") + url.getURLString());
}

} // namespace Gix
