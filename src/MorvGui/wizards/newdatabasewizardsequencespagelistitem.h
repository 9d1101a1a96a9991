#pragma once

#include <QColor>
#include <QListWidgetItem>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "GixCore/globals/gurl.h"

namespace Gix {

class Task;

// A FASTA file of the new database, with what the scan of its headers
// found. Until the scan ends the item shows its progress; then a file of one
// record shows "alias : url" (its chromosome is stored under the alias), a
// file of several records its count and first names (each record is a
// chromosome named by its header), and a file that could not be read the
// error.
class NewDatabaseWizardSequencesPageListItem : public QListWidgetItem {
public:
    NewDatabaseWizardSequencesPageListItem(const GUrl& fastaUrl, const QString& alias);
    // Cancels a scan still running: nobody waits for it any more.
    ~NewDatabaseWizardSequencesPageListItem() override;

    const GUrl& fastaUrl() const { return url; }
    // From the file name; the chromosome's name only for a file of one record.
    const QString& alias() const { return sequenceAlias; }
    // Rebuilds the text too.
    void setAlias(const QString& alias);

    // The scan the item waits for; owned by the scheduler.
    Task* scanTask() const;
    void setScanTask(Task* task);
    // -1 while there is no value yet.
    void setScanProgress(int percent);
    void setScanResult(const QStringList& recordNames);
    void setScanError(const QString& error);

    bool isScanned() const { return scanState == ScanState::Scanned; }
    bool scanFailed() const { return scanState == ScanState::Failed; }
    bool holdsSeveralChromosomes() const { return isScanned() && names.size() > 1; }
    // Only a file of one record has an alias that names something.
    bool hasEditableAlias() const { return isScanned() && names.size() == 1; }
    // The names its chromosomes will be stored under; empty until scanned.
    QStringList chromosomeNames() const;

    // Marks the item as one the page reports a problem with, or clears the mark.
    void setFlagged(bool flagged);
    // The text colour of flagged items and failed scans.
    static QColor flaggedColor();

private:
    enum class ScanState { Scanning, Scanned, Failed };

    void updateText();
    // The count and first names of a file of several records, all in the tooltip.
    void showChromosomes();
    QString fileName() const;

    GUrl url;
    QString sequenceAlias;
    QPointer<Task> scan;
    ScanState scanState = ScanState::Scanning;
    int scanProgress = -1;
    QStringList names;
    QString scanError;
    bool flagged = false;
};

} // namespace Gix
