#pragma once

#include <QString>

#include <memory>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/task.h"
#include "MorvCore/variantrowselection.h"
#include "MorvFormat/variantlistwriter.h"

namespace Gix {

class DatabaseFileReplacement;


// Writes the stored rows of one filter of the open session (its stored
// name: "Default" for every imported SNP), in the navigator's order or
// those of `selection` in its order, to a
// file as VariantListWriter writes them: what `morv variants
// --output-format` writes for the same filter, a TSV listing under the
// columns the selection names, VCF as the session's files had it with each
// record's ANN field added (VcfAnnotator), as `morv annotate` writes it.
// Built in a part file beside the target and renamed over it once complete;
// a failed or canceled export leaves what was there. Progress follows the
// rows written.
class ExportVariantsTask : public Task {
    Q_OBJECT
public:
    ExportVariantsTask(const QString& targetPath, VariantListWriter::Format format, const QString& filterName,
                       const VariantRowSelection& selection = VariantRowSelection());
    ~ExportVariantsTask() override;

    // Takes the session's databases, so that a session closed meanwhile is
    // still read whole, and chooses the part file.
    void prepare() override;
    void run() override;
    // Renames the part file over the target, or removes it.
    ReportResult report() override;

private:
    QString targetPath;
    VariantListWriter::Format format;
    QString filterName;
    VariantRowSelection selection;
    GixDbiConnection sessionConnection;
    GixDbiConnection genomeConnection;
    std::unique_ptr<DatabaseFileReplacement> replacement;
};

} // namespace Gix
