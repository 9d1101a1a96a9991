/*
 * Works out where a position lies within a gene: which exon or intron, numbered along the
 * transcript, and on which side of the coding region. Nearly all of it rests on
 * transcriptionOrder(), which sorts the exons by strand without moving them; the strand therefore
 * has to be set before coding segments, exon numbers or places are asked for. placeAt() computes
 * the place and describePlace() turns it into translated text.
 */
#include "MorvCore/genes/geneinfo.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

#include "MorvCore/genes/genelookup.h"
#include "MorvFormat/codingframe.h"

namespace Gix {

namespace {

bool contains(const GixRegion& region, qint64 position) {
    // The end is exclusive: a region from 100 to 150 contains 149 but not 150.
    return region.start <= position && position < region.endPos();
}

// Which end of the coding region `position` lies beyond, by strand.
GenePlace::Coding codingPart(const GeneInfo& gene, qint64 position) {
    if (!gene.hasCodingRegion()) {
        return GenePlace::Coding::NonCoding;
    }
    if (contains(gene.codingRegion, position)) {
        return GenePlace::Coding::CodingRegion;
    }
    const bool beforeStart = position < gene.codingRegion.start;
    // Any strand other than Complementary is treated as forward. With a coding region from 100 to
    // 200, position 90 is in the 5' UTR on the forward strand and in the 3' UTR on the
    // complementary one.
    const bool forward = gene.strand != GixStrand::Complementary;
    return beforeStart == forward ? GenePlace::Coding::FivePrimeUtr : GenePlace::Coding::ThreePrimeUtr;
}

QString tr(const char* text) {
    return QCoreApplication::translate("GeneInfo", text);
}

} // namespace

bool GeneInfo::hasExonAt(qint64 position) const {
    return std::any_of(exons.begin(), exons.end(), [position](const GixRegion& exon) { return contains(exon, position); });
}

// Returns indexes into `exons`, not regions. Exons starting at 300, 100 and 200 give 1, 2, 0, and
// on the complementary strand 0, 2, 1.
QVector<qsizetype> GeneInfo::transcriptionOrder() const {
    QVector<qsizetype> order(exons.size());
    for (qsizetype i = 0; i < order.size(); i++) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        const GixRegion& first = exons.at(a);
        const GixRegion& second = exons.at(b);
        return first.start != second.start ? first.start < second.start : first.length < second.length;
    });
    if (strand == GixStrand::Complementary) {
        std::reverse(order.begin(), order.end());
    }
    return order;
}

void GeneInfo::setCodingSegments(const QString& storedPhases) {
    codingSegments.clear();
    if (!hasCodingRegion()) {
        return;
    }
    std::vector<qint64> lengths;
    for (const qsizetype index : transcriptionOrder()) {
        const GixRegion& exon = exons.at(index);
        // Cuts the exon down to its coding part. Exons 100 to 200 and 300 to 400 with a coding
        // region from 150 to 350 give 150 to 200 and 300 to 350; an exon wholly outside gives
        // start >= end and is skipped.
        const qint64 start = std::max(exon.start, codingRegion.start);
        const qint64 end = std::min(exon.endPos(), codingRegion.endPos());
        if (start < end) {
            codingSegments.append(CodingSegment{GixRegion(start, end - start), 0});
            lengths.push_back(end - start);
        }
    }
    // Stored phases are preferred; when none result from the text, they are derived from the
    // segment lengths. Those lengths must be in transcription order, as the reading frame carries
    // over from one segment to the next.
    std::vector<qint8> phases = CodingFrame::phasesOfText(storedPhases, lengths.size());
    if (phases.empty()) {
        phases = CodingFrame::phasesFromFrameZero(lengths);
    }
    for (qsizetype i = 0; i < codingSegments.size(); i++) {
        codingSegments[i].phase = phases[size_t(i)];
    }
}

int GeneInfo::exonNumber(qsizetype index) const {
    const QVector<qsizetype> order = transcriptionOrder();
    const qsizetype at = order.indexOf(index);
    // Numbers start at 1, which leaves 0 to say that there is no exon with that index.
    return at < 0 ? 0 : int(at + 1);
}

// An intron is the gap after an exon in transcription order; a position in
// that gap lies before the next exon's start on the plus strand and after its
// end on the minus strand.
GenePlace GeneInfo::placeAt(qint64 position) const {
    GenePlace place;
    const QVector<qsizetype> order = transcriptionOrder();
    for (qsizetype i = 0; i < order.size(); i++) {
        // Where exons overlap, the first in transcription order wins.
        if (contains(exons.at(order.at(i)), position)) {
            place.part = GenePlace::Part::Exon;
            place.number = int(i + 1);
            place.exonIndex = order.at(i);
            place.count = int(order.size());
            place.coding = codingPart(*this, position);
            return place;
        }
    }
    place.count = int(order.size());
    if (order.isEmpty() || !contains(region, position)) {
        return place;
    }
    const bool forward = strand != GixStrand::Complementary;
    // The position is known to be in no exon, so the first exon still ahead of it ends the intron.
    // With exons 100 to 200, 300 to 400 and 500 to 600, position 250 is in intron 1 of 2 on the
    // plus strand and in intron 2 of 2 on the minus strand.
    for (qsizetype i = 0; i + 1 < order.size(); i++) {
        const GixRegion& next = exons.at(order.at(i + 1));
        const bool beforeNext = forward ? position < next.start : position >= next.endPos();
        if (beforeNext) {
            place.part = GenePlace::Part::Intron;
            place.number = int(i + 1);
            place.count = int(order.size() - 1);
            return place;
        }
    }
    return place;
}

QString describePlace(const GenePlace& place) {
    switch (place.part) {
    case GenePlace::Part::Intron:
        return tr("intron %1 of %2").arg(place.number).arg(place.count);
    case GenePlace::Part::NoExon:
        // A count of 0 tells a gene without exons from a position that merely misses them.
        return place.count == 0 ? tr("no exons annotated") : tr("outside the exons");
    case GenePlace::Part::Exon:
        break;
    }
    const QString exon = tr("exon %1 of %2").arg(place.number).arg(place.count);
    switch (place.coding) {
    case GenePlace::Coding::CodingRegion:
        return exon + tr(", coding region");
    case GenePlace::Coding::FivePrimeUtr:
        return exon + tr(", 5' UTR");
    case GenePlace::Coding::ThreePrimeUtr:
        return exon + tr(", 3' UTR");
    case GenePlace::Coding::NonCoding:
        break;
    }
    return exon + tr(", non-coding");
}

QList<GeneInfo> findGenes(const GixRegion& region, const GixDataId& sequenceId, GixFeatureDbi* featureDbi,
                          GixOpStatus& os) {
    return GeneLookup(featureDbi, sequenceId).findGenes(region, os);
}

} // namespace Gix
