#pragma once

#include <QString>
#include <QWidget>

class QGridLayout;

namespace Gix {

class GixVariant;
class GixVariantTrack;

namespace SingleSnpReportNS {

// The SNP's own record as the session stores it: where it lies, its id, its
// reference and observed bases and the track it was read into. Rows the
// record leaves empty are left out.
class SnpRecordSection : public QWidget {
    Q_OBJECT
public:
    explicit SnpRecordSection(QWidget* parent = nullptr);

    // `sessionPath` is the file of the session holding the track.
    void setRecord(const GixVariant& variant, const GixVariantTrack& track, const QString& chromosomeName,
                   const QString& sessionPath);

private:
    QGridLayout* grid;
};

} // namespace SingleSnpReportNS
} // namespace Gix
