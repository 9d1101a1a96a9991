/*
 * Keeps one FASTA file's row in step with its fields: a change to the alias, mark, progress or
 * scan outcome goes through a setter that stores it and calls updateText(). That method rebuilds
 * the text, tooltip and colour from the scan state, which starts as Scanning and is ended by
 * setScanResult() or setScanError(). Nothing here starts or follows a scan; the item only holds a
 * pointer to the task so that it can cancel it.
 */
#include "MorvGui/wizards/newdatabasewizardsequencespagelistitem.h"

#include <QBrush>
#include <QCoreApplication>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/task.h"
#include "GixCore/globals/taskscheduler.h"

namespace Gix {

namespace {

// The names a file of several records shows in its text; the tooltip has more.
constexpr int kNamesInText = 3;
// A tooltip taller than a screen helps nobody: assemblies have thousands of scaffolds.
constexpr int kNamesInToolTip = 500;

QString pageTr(const char* text) {
    return QCoreApplication::translate("NewDatabaseWizardSequencesPage", text);
}

// translate() puts the count in place of %n and picks the plural form for it; a %1 in the text
// stays for a later arg().
QString pageTrCount(const char* text, int count) {
    return QCoreApplication::translate("NewDatabaseWizardSequencesPage", text, nullptr, count);
}

} // namespace

NewDatabaseWizardSequencesPageListItem::NewDatabaseWizardSequencesPageListItem(const GUrl& fastaUrl,
                                                                               const QString& alias)
    : url(fastaUrl), sequenceAlias(alias) {
    updateText();
}

NewDatabaseWizardSequencesPageListItem::~NewDatabaseWizardSequencesPageListItem() {
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    // The QPointer turns null by itself when the task is deleted, so a scan that is already gone
    // is not canceled here.
    if (scan != nullptr && scheduler != nullptr) {
        scheduler->cancelTask(scan);
    }
}

void NewDatabaseWizardSequencesPageListItem::setAlias(const QString& alias) {
    sequenceAlias = alias;
    updateText();
}

Task* NewDatabaseWizardSequencesPageListItem::scanTask() const {
    return scan;
}

void NewDatabaseWizardSequencesPageListItem::setScanTask(Task* task) {
    scan = task;
}

void NewDatabaseWizardSequencesPageListItem::setScanProgress(int percent) {
    scanProgress = percent;
    updateText();
}

void NewDatabaseWizardSequencesPageListItem::setScanResult(const QStringList& recordNames) {
    // State and names must both be set before updateText(), which branches on them. An empty list
    // still counts as scanned: the row then shows a count of 0 and its alias is not editable.
    scanState = ScanState::Scanned;
    names = recordNames;
    updateText();
}

void NewDatabaseWizardSequencesPageListItem::setScanError(const QString& error) {
    scanState = ScanState::Failed;
    scanError = error;
    updateText();
}

QStringList NewDatabaseWizardSequencesPageListItem::chromosomeNames() const {
    if (!isScanned()) {
        return {};
    }
    // With one record the alias stands in for the header name, so alias "chrA" and header "seq1"
    // give "chrA". With two or more, the header names are returned and the alias is ignored.
    return names.size() == 1 ? QStringList{sequenceAlias} : names;
}

void NewDatabaseWizardSequencesPageListItem::setFlagged(bool flag) {
    if (flag == flagged) {
        return;
    }
    flagged = flag;
    updateText();
}

QColor NewDatabaseWizardSequencesPageListItem::flaggedColor() {
    return QColor(176, 0, 32);
}

void NewDatabaseWizardSequencesPageListItem::updateText() {
    const bool marked = flagged || scanFailed();
    // An invalid QVariant clears the role, and the row falls back to the view's own text colour. A
    // failed scan keeps the colour even when its mark is cleared.
    setData(Qt::ForegroundRole, marked ? QVariant(QBrush(flaggedColor())) : QVariant());
    if (scanState == ScanState::Failed) {
        setText(fileName() + QStringLiteral(" : ") + scanError);
        setToolTip(scanError);
        return;
    }
    if (scanState == ScanState::Scanning) {
        const QString reading = fileName() + QStringLiteral(" : ") + pageTr("reading chromosome names…");
        // Progress -1 leaves the percentage out, while 0 already shows "0%" and 40 shows "40%".
        setText(scanProgress < 0 ? reading : reading + QStringLiteral(" %1%").arg(scanProgress));
        setToolTip(url.getURLString());
        return;
    }
    if (names.size() == 1) {
        setText(sequenceAlias + QStringLiteral(" : ") + url.getURLString());
        // The text holds the whole URL here, and the tooltip left from the scanning state has to
        // be cleared.
        setToolTip(QString());
        return;
    }
    showChromosomes();
}

void NewDatabaseWizardSequencesPageListItem::showChromosomes() {
    // mid() copes with shorter lists. Five names a to e give "5 chromosomes (a, b, c, …)".
    QStringList shown = names.mid(0, kNamesInText);
    if (names.size() > kNamesInText) {
        shown.append(QStringLiteral("…"));
    }
    setText(fileName() + QStringLiteral(" : ") + pageTrCount("%n chromosomes (%1)", static_cast<int>(names.size()))
                                                     .arg(shown.join(QStringLiteral(", "))));
    // Rich text, which a tooltip wraps.
    QStringList listed = names.mid(0, kNamesInToolTip);
    if (names.size() > kNamesInToolTip) {
        // With 1200 names, 500 are listed and the last entry says that 700 more follow.
        listed.append(pageTrCount("and %n more", static_cast<int>(names.size() - kNamesInToolTip)));
    }
    // Paths and header lines can hold characters such as < or &, which rich text would take for
    // markup, so each part is escaped. The three values go into one arg() call, which does not
    // replace a "%2" that happens to stand in the URL.
    setToolTip(QStringLiteral("<p>%1</p><p>%2</p><p>%3</p>")
                   .arg(url.getURLString().toHtmlEscaped(),
                        pageTr("Each record is a chromosome named by its header line:").toHtmlEscaped(),
                        listed.join(QStringLiteral(", ")).toHtmlEscaped()));
}

QString NewDatabaseWizardSequencesPageListItem::fileName() const {
    return url.fileName();
}

} // namespace Gix
