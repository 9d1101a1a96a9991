#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWizard>

#include "MorvCore/createdatabasesettings.h"

namespace Gix {

// Gathers the settings of a new genome database over four pages and runs its
// creation on the last one. Nothing happens after it closes: a creation
// still running goes on under the scheduler.
class NewDatabaseWizard : public QWizard {
    Q_OBJECT
public:
    enum PageId { GeneralPageId = 0, SequencesPageId = 1, AnnotationsPageId = 2, TaskProgressPageId = 3 };

    explicit NewDatabaseWizard(QWidget* parent = nullptr);

    // Before exec(): lists the FASTA files on the sequences page (aliased and
    // read as its add does) and the annotation files on the annotations page
    // (as its add does, once the sequences are known), and proposes a
    // location beside the first FASTA file. The wizard still starts on its
    // first page, which says so. For files handed over on the command line
    // or dropped.
    void addInputFiles(const QStringList& fastaFiles, const QStringList& annotationFiles);

    // Shared by all pages.
    CreateDatabaseSettings& settings() { return databaseSettings; }
    // The database path the user picked in the save dialog, which asked
    // about an existing file already; empty when the path was typed.
    QString confirmedLocation() const { return confirmedDatabasePath; }
    void setConfirmedLocation(const QString& path) { confirmedDatabasePath = path; }
    // The chromosome names of each input whose FASTA file holds several
    // records, by the file's URL text, as its scan read them; the other
    // inputs are one chromosome each, named by the alias. Set on leaving the
    // sequences page.
    const QHash<QString, QStringList>& headerNamedChromosomes() const { return recordNamesByFile; }
    void setHeaderNamedChromosomes(const QHash<QString, QStringList>& names) { recordNamesByFile = names; }

private:
    CreateDatabaseSettings databaseSettings;
    QString confirmedDatabasePath;
    QHash<QString, QStringList> recordNamesByFile;
};

} // namespace Gix
