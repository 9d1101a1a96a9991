#pragma once

#include <QList>
#include <QString>

#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvarianttrack.h"
#include "MorvGui/mainwindow/mwmdiwindow.h"

namespace Gix {

namespace SingleSnpReportNS {
class ConsequenceLookup;
class GeneSection;
class GeneralInformationSection;
} // namespace SingleSnpReportNS

// One SNP in a document window: its id, where it lies, a painted overview of
// the transcripts at its position, a section per transcript saying where the
// SNP lies in it, the SNP's own record and its samples' genotypes. Built
// completely at construction, where it reads the genes from the current
// session's genome database and the record from the session, once each.
// What the SNP does to each transcript follows a moment later: it is worked
// out on a thread of its own (ConsequenceLookup), as its first step reads
// the gene index of the whole chromosome.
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
    // A transcript's section, by the transcript's name.
    struct TranscriptSection {
        QString name;
        SingleSnpReportNS::GeneSection* section = nullptr;
    };

    void startAnnotation(const GixDataId& sequenceId);
    // Adds the consequence lines the lookup found, or the error it met.
    void showConsequences();

    GixVariant variant;
    SingleSnpReportNS::GeneralInformationSection* general = nullptr;
    QList<TranscriptSection> transcriptSections;
    // A child of the window; null without a genome database.
    SingleSnpReportNS::ConsequenceLookup* lookup = nullptr;
};

} // namespace Gix
