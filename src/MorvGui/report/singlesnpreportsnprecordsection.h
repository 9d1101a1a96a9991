#pragma once

#include <QString>
#include <QWidget>

class QGridLayout;

namespace Gix {

class GixVariant;
class GixVariantTrack;
class VcfHeader;
class VcfRecord;
struct GixVariantFile;

namespace SingleSnpReportNS {

// The SNP's own record as the session stores it: where it lies, its id, its
// reference and observed bases and the track it was read into, then its
// kinds, the file it came from and the rest of its line: QUAL, FILTER with
// each filter's description and every INFO field with its description.
// Rows the record leaves empty are left out.
class SnpRecordSection : public QWidget {
    Q_OBJECT
public:
    explicit SnpRecordSection(QWidget* parent = nullptr);

    // `sessionPath` is the file of the session holding the track.
    void setRecord(const GixVariant& variant, const GixVariantTrack& track, const QString& chromosomeName,
                   const QString& sessionPath);
    // The VariantKinds mask of the variant's alleles.
    void setKinds(int kinds);
    void setSourceFile(const GixVariantFile& file);
    // QUAL, FILTER and INFO of `record`, read from a file with `header`;
    // `variant` names the alleles that per-allele values belong to.
    void setFields(const VcfRecord& record, const VcfHeader& header, const GixVariant& variant);
    // Says, in place of QUAL, FILTER and INFO, why there are none.
    void setNoRecordData(const QString& reason);

    // An INFO value longer than this is cut, its whole text in its tooltip.
    static constexpr int kShownValueLength = 160;
    // An INFO value longer than this wraps.
    static constexpr int kWrappedValueLength = 40;

private:
    void addInfoFields(const VcfRecord& record, const VcfHeader& header, const GixVariant& variant);

    QGridLayout* grid;
};

} // namespace SingleSnpReportNS
} // namespace Gix
