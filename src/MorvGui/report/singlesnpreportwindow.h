#pragma once

#include <QString>

#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvarianttrack.h"
#include "MorvGui/mainwindow/mwmdiwindow.h"

namespace Gix {

// One SNP in a document window: its id, where it lies, a painted overview of
// the transcripts at its position, a section per transcript saying where the
// SNP lies in it, the SNP's own record and its samples' genotypes. Built
// completely at construction, where it reads the genes from the current
// session's genome database and the record from the session, once each;
// afterwards it never touches storage.
class SingleSnpReportWindow : public MWMDIWindow {
    Q_OBJECT
public:
    // `track` is the variant's track: its sequence keeps the gene lookup on
    // the variant's chromosome (an empty id looks on every sequence).
    // `chromosomeName` is shown as the chromosome.
    explicit SingleSnpReportWindow(const GixVariant& variant, const GixVariantTrack& track = GixVariantTrack(),
                                   const QString& chromosomeName = QString());
    ~SingleSnpReportWindow() override;

public Q_SLOTS:
    // The variant's start position cut to 32 bits.
    int getVariantLocation();

private:
    GixVariant variant;
};

} // namespace Gix
