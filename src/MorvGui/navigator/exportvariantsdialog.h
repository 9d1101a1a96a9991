#pragma once

#include <QString>

#include "MorvCore/variantrowselection.h"
#include "MorvFormat/variantlistwriter.h"

class QWidget;

namespace Gix {

// The export of the navigator's rows, shared by File > "Export variants..."
// and the table's "Export selected...".
namespace ExportVariantsDialog {

// Asks for the target file and its format, starting in the folder used
// last: the file's suffix says the format, without one the file type
// chosen. False when the user cancels.
bool ask(QWidget* parent, QString& path, VariantListWriter::Format& format);
// Starts an ExportVariantsTask of `filterName`'s rows (stored name) that
// `selection` picks; a failure is shown in a message box over `boxParent`.
void start(const QString& path, VariantListWriter::Format format, const QString& filterName,
           const VariantRowSelection& selection, QWidget* boxParent);

} // namespace ExportVariantsDialog

} // namespace Gix
