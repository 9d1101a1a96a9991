/*
 * Handles an export in two steps: ask() has the user choose a file and works out its format, and
 * start() runs the export as a top-level task. One table ties each file type's label to its suffix
 * and format, and its order is also the order of the dialog's filters, so a filter's index finds
 * its table entry.
 */
#include "MorvGui/navigator/exportvariantsdialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/lastuseddirhelper.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvCore/tasks/exportvariantstask.h"
#include "MorvGui/mainwindow/taskerrorbox.h"

namespace Gix {

namespace {

struct ExportFormat {
    const char* filter;
    const char* suffix;
    VariantListWriter::Format format;
};

const ExportFormat kExportFormats[] = {
    {QT_TRANSLATE_NOOP("MainWindowImpl", "VCF (*.vcf)"), "vcf", VariantListWriter::Format::Vcf},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "BED (*.bed)"), "bed", VariantListWriter::Format::Bed},
    {QT_TRANSLATE_NOOP("MainWindowImpl", "Tab-separated table (*.tsv)"), "tsv", VariantListWriter::Format::Tsv},
};

// Uses the context the table's labels are marked with; under another one their translations would
// not be found.
QString tr(const char* text) {
    return QCoreApplication::translate("MainWindowImpl", text);
}

} // namespace

namespace ExportVariantsDialog {

bool ask(QWidget* parent, QString& path, VariantListWriter::Format& format) {
    LastUsedDirHelper dirHelper;
    QStringList filters;
    for (const ExportFormat& each : kExportFormats) {
        filters.append(tr(each.filter));
    }
    QFileDialog dialog(parent, tr("Export variants"), dirHelper.dir, filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QLatin1String(kExportFormats[0].suffix));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
        // Follows the chosen file type, so a name typed without a suffix gets the matching one. An
        // unknown filter has index -1, which is raised to 0, the VCF entry.
        dialog.setDefaultSuffix(QLatin1String(kExportFormats[std::max<qsizetype>(0, filters.indexOf(filter))].suffix));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    path = dialog.selectedFiles().constFirst();
    dirHelper.url = path;
    format = kExportFormats[std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()))].format;
    // Comes after the file type so that a recognised suffix wins: "calls.BED" is looked up as
    // "bed" even when the VCF type is selected.
    VariantListWriter::parseFormat(QFileInfo(path).suffix().toLower(), format);
    return true;
}

void start(const QString& path, VariantListWriter::Format format, const QString& filterName,
           const VariantRowSelection& selection, QWidget* boxParent) {
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    RECOVERY_CHECK(scheduler != nullptr, QStringLiteral("No task scheduler"));
    auto* task = new ExportVariantsTask(GUrl(path).getURLString(), format, filterName, selection);
    // Connected before registration so that no state change of the registered task is missed.
    showErrorWhenTaskFails(task, boxParent);
    scheduler->registerTopLevelTask(task);
}

} // namespace ExportVariantsDialog

} // namespace Gix
