#include "MorvFormat/gff3reader.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/annotationlinereader.h"
#include "MorvFormat/annotationstringtable.h"
#include "MorvFormat/transcriptassembler.h"

namespace Gix {

namespace {

constexpr quint32 kNone = AnnotationStringTable::kNone;

QString tr(const char* text) {
    return Gff3Reader::tr(text);
}

// Exons and CDS make transcripts. The other parts of a transcript are never
// parents in practice, so their ids are only remembered as names a Parent
// may give, which keeps a file's millions of them out of the feature table.
enum class LineKind { Exon, Cds, OtherPart, Feature };

LineKind kindOf(QByteArrayView type) {
    if (type == "exon") {
        return LineKind::Exon;
    }
    if (type == "CDS") {
        return LineKind::Cds;
    }
    static const std::array<QByteArrayView, 7> otherParts = {
        "five_prime_UTR", "three_prime_UTR", "UTR", "start_codon", "stop_codon", "Selenocysteine", "intron"};
    if (std::find(otherParts.begin(), otherParts.end(), type) != otherParts.end()) {
        return LineKind::OtherPart;
    }
    return LineKind::Feature;
}

// The strand column; "." and "?" agree with either strand.
enum class LineStrand : quint8 { Unknown, Direct, Complementary };

LineStrand strandOf(QByteArrayView column) {
    if (column == "+") {
        return LineStrand::Direct;
    }
    return column == "-" ? LineStrand::Complementary : LineStrand::Unknown;
}

GixStrand storedStrand(LineStrand strand) {
    return strand == LineStrand::Complementary ? GixStrand::Complementary : GixStrand::Direct;
}

bool strandsDisagree(LineStrand a, LineStrand b) {
    return a != LineStrand::Unknown && b != LineStrand::Unknown && a != b;
}

QString strandText(LineStrand strand) {
    return strand == LineStrand::Complementary ? QStringLiteral("-") : QStringLiteral("+");
}

// The types of features that are transcripts even without exon lines, as
// FlyBase's pre_miRNA and miRNA are: one exon over their span.
bool isRnaType(QByteArrayView type) {
    return type.endsWith("RNA") || type == "transcript" || type == "primary_transcript" ||
           type == "pseudogenic_transcript";
}

// gene, ncRNA_gene, pseudogene and the like.
bool isGeneType(QByteArrayView type) {
    return type.endsWith("gene");
}

// What a feature keeps of its attributes besides its id, in this order.
enum TextField { Name, GeneName, GeneId, TranscriptId, Gene, TranscriptType, kTextFieldCount };

// Raw, still percent-encoded values; null when absent.
struct Attributes {
    QByteArrayView id;
    QByteArrayView parent;
    std::array<QByteArrayView, kTextFieldCount> texts;
    // transcript_type is taken before transcript_biotype, that before biotype.
    QByteArrayView transcriptBiotype;
    QByteArrayView biotype;
};

// key=value pairs separated by ';'. False with the bad pair in `badPart`
// when a pair has no key.
bool parseAttributes(QByteArrayView column, Attributes& attributes, QByteArrayView& badPart) {
    if (column == ".") {
        return true;
    }
    const AnnotationLineReader::AttributeField fields[] = {
        {"ID", &attributes.id},
        {"Parent", &attributes.parent},
        {"Name", &attributes.texts[Name]},
        {"gene_name", &attributes.texts[GeneName]},
        {"gene_id", &attributes.texts[GeneId]},
        {"transcript_id", &attributes.texts[TranscriptId]},
        {"gene", &attributes.texts[Gene]},
        {"transcript_type", &attributes.texts[TranscriptType]},
        {"transcript_biotype", &attributes.transcriptBiotype},
        {"biotype", &attributes.biotype},
    };
    qsizetype position = 0;
    QByteArrayView pair;
    while (AnnotationLineReader::nextField(column, ';', position, pair)) {
        pair = AnnotationLineReader::trimmedBlanks(pair);
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0) {
            badPart = pair;
            return false;
        }
        AnnotationLineReader::keepFirst(pair.first(equals), pair.sliced(equals + 1), fields);
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Appends `value` with every %XX replaced by its byte. A '%' not followed by
// two hex digits stays, as files write "50%" in free text.
void appendDecoded(QByteArrayView value, QByteArray& out) {
    if (!value.contains('%')) {
        out.append(value.data(), value.size());
        return;
    }
    for (qsizetype i = 0; i < value.size(); i++) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const int high = hexValue(value[i + 1]);
            const int low = hexValue(value[i + 2]);
            if (high >= 0 && low >= 0) {
                out.append(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.append(value[i]);
    }
}

QString firstOf(std::initializer_list<QByteArrayView> candidates) {
    for (QByteArrayView candidate : candidates) {
        if (!candidate.isEmpty()) {
            return QString::fromUtf8(candidate);
        }
    }
    return QString();
}

// Where an exon or CDS lies, to be held against its parent's place.
struct PartPlace {
    quint32 chromosome = kNone;
    LineStrand strand = LineStrand::Unknown;
    bool cds = false;
};

class FeatureCollector {
public:
    explicit FeatureCollector(const AnnotationLineReader& lines)
        : lines(lines),
          assembler(lines.adapter()->urlText()) {
    }

    // False after a line error.
    bool addLine(LineKind kind, const QByteArrayView* columns, qint64 start, qint64 end, const Attributes& attributes,
                 GixOpStatus& os);
    // Gives every Parent its feature; false after an error for the first
    // one that names none.
    bool resolveParents(GixOpStatus& os);
    // Hands the transcripts on; the number handed on.
    qint64 emitTranscripts(const TranscriptSink& sink, GixOpStatus& os);

private:
    // What the assembler does not hold of a feature; every feature is one
    // of its transcripts, and goes on as one if it gets parts.
    struct Feature {
        // The text fields lie one after the other in `texts`.
        qsizetype textOffset = 0;
        std::array<quint32, kTextFieldCount> textLengths = {};
        quint32 type = kNone;
        quint32 parent = kNone;
        LineStrand strand = LineStrand::Unknown;
    };

    // A Parent named before its feature came.
    enum class PendingRole { PartParent, FeatureParent, NameOnly };
    struct PendingParent {
        qsizetype nameOffset;
        quint32 nameLength;
        PendingRole role;
        quint32 target;
        qint64 lineNumber;
        PartPlace place;
    };

    // Each entry of a Parent value, decoded.
    template<typename Visit>
    void forEachParent(QByteArrayView value, Visit visit);
    void addPending(QByteArrayView name, PendingRole role, quint32 target, const PartPlace& place = PartPlace());
    // False after a line error, on line `lineNumber`, when the part does
    // not lie where its parent does.
    bool checkPartPlace(const PartPlace& place, quint32 parent, qint64 lineNumber, GixOpStatus& os);
    bool addPart(LineKind kind, const QByteArrayView* columns, qint64 start, qint64 end, const Attributes& attributes,
                 GixOpStatus& os);
    // For a Parent value whose features are not needed, only known to exist.
    void checkParentNames(QByteArrayView value);
    void rememberPartId(QByteArrayView id);
    bool addFeature(const QByteArrayView* columns, qint64 start, qint64 end, const Attributes& attributes,
                    GixOpStatus& os);
    QByteArrayView textOf(const Feature& feature, TextField field) const;
    bool hasRnaType(quint32 index) const { return isRnaType(types.at(features[index].type)); }
    // An RNA feature under a gene, or under such a feature.
    bool isTranscriptOfGene(quint32 index) const;
    // The gene of a transcript: the first ancestor not of an RNA type, the
    // transcript itself when it has no parent.
    quint32 geneOf(quint32 index) const;
    void describe(quint32 index, AnnotatedTranscript& result) const;

    const AnnotationLineReader& lines;
    TranscriptAssembler assembler;
    AnnotationStringTable types;
    // Feature ids: a feature's number, here and in the assembler, is that
    // of its id.
    AnnotationStringTable ids;
    std::vector<Feature> features;
    QByteArray texts;
    // Hashes of the ids of parts, sorted once when first needed.
    std::vector<size_t> partIds;
    bool partIdsSorted = false;
    std::vector<PendingParent> pending;
    QByteArray pendingNames;
    QByteArray decoded;
};

template<typename Visit>
void FeatureCollector::forEachParent(QByteArrayView value, Visit visit) {
    qsizetype position = 0;
    QByteArrayView entry;
    while (AnnotationLineReader::nextField(value, ',', position, entry)) {
        if (entry.isEmpty()) {
            continue;
        }
        decoded.clear();
        appendDecoded(entry, decoded);
        visit(QByteArrayView(decoded));
    }
}

void FeatureCollector::addPending(QByteArrayView name, PendingRole role, quint32 target, const PartPlace& place) {
    pending.push_back(PendingParent{pendingNames.size(), static_cast<quint32>(name.size()), role, target,
                                    lines.lineNumber(), place});
    pendingNames.append(name.data(), name.size());
}

// Stored under its parent, a part elsewhere would be moved to the parent's
// chromosome or strand without a word.
bool FeatureCollector::checkPartPlace(const PartPlace& place, quint32 parent, qint64 lineNumber, GixOpStatus& os) {
    const QString part = place.cds ? QStringLiteral("CDS") : QStringLiteral("exon");
    const QString parentId = QString::fromUtf8(ids.at(parent));
    if (place.chromosome != assembler.chromosomeOf(parent)) {
        IOAdapterUtils::setLineError(lines.adapter(), lineNumber,
                                     tr("The %1 lies on %2, its parent %3 on %4 (line %5)")
                                         .arg(part, assembler.chromosomeName(place.chromosome), parentId,
                                              assembler.chromosomeName(assembler.chromosomeOf(parent)))
                                         .arg(assembler.lineNumberOf(parent)),
                                     os);
        return false;
    }
    const LineStrand parentStrand = features[parent].strand;
    if (strandsDisagree(place.strand, parentStrand)) {
        IOAdapterUtils::setLineError(lines.adapter(), lineNumber,
                                     tr("The %1 lies on strand %2, its parent %3 on strand %4 (line %5)")
                                         .arg(part, strandText(place.strand), parentId, strandText(parentStrand))
                                         .arg(assembler.lineNumberOf(parent)),
                                     os);
        return false;
    }
    return true;
}

void FeatureCollector::checkParentNames(QByteArrayView value) {
    forEachParent(value, [this](QByteArrayView name) {
        if (ids.find(name) == kNone) {
            addPending(name, PendingRole::NameOnly, 0);
        }
    });
}

void FeatureCollector::rememberPartId(QByteArrayView id) {
    if (id.isEmpty()) {
        return;
    }
    decoded.clear();
    appendDecoded(id, decoded);
    partIds.push_back(qHash(QByteArrayView(decoded)));
    partIdsSorted = false;
}

bool FeatureCollector::addLine(LineKind kind, const QByteArrayView* columns, qint64 start, qint64 end,
                               const Attributes& attributes, GixOpStatus& os) {
    switch (kind) {
        case LineKind::Exon:
        case LineKind::Cds:
            return addPart(kind, columns, start, end, attributes, os);
        case LineKind::OtherPart:
            rememberPartId(attributes.id);
            checkParentNames(attributes.parent);
            return true;
        case LineKind::Feature:
            if (attributes.id.isEmpty()) {
                checkParentNames(attributes.parent);
                return true;
            }
            return addFeature(columns, start, end, attributes, os);
    }
    return true;
}

bool FeatureCollector::addPart(LineKind kind, const QByteArrayView* columns, qint64 start, qint64 end,
                               const Attributes& attributes, GixOpStatus& os) {
    rememberPartId(attributes.id);
    PartPlace place;
    place.chromosome = assembler.chromosomeNumber(columns[0]);
    place.strand = strandOf(columns[6]);
    place.cds = kind == LineKind::Cds;
    const qint8 phase = TranscriptAssembler::phaseOf(columns[7]);
    bool placed = true;
    // An exon with two parents belongs to both.
    forEachParent(attributes.parent, [&](QByteArrayView name) {
        if (!placed) {
            return;
        }
        const quint32 parent = ids.find(name);
        if (parent != kNone && !checkPartPlace(place, parent, lines.lineNumber(), os)) {
            placed = false;
            return;
        }
        const quint32 part = assembler.addPart(parent, start, end, place.cds, lines.lineNumber(), phase);
        if (parent == kNone) {
            addPending(name, PendingRole::PartParent, part, place);
        }
    });
    return placed;
}

bool FeatureCollector::addFeature(const QByteArrayView* columns, qint64 start, qint64 end,
                                  const Attributes& attributes, GixOpStatus& os) {
    decoded.clear();
    appendDecoded(attributes.id, decoded);
    const quint32 index = ids.intern(decoded);
    const quint32 chromosome = assembler.chromosomeNumber(columns[0]);
    if (index < features.size()) {
        // A feature of several lines, as a match of several parts is; one
        // elsewhere would widen the first over the gap between them.
        if (chromosome != assembler.chromosomeOf(index)) {
            lines.setLineError(tr("ID %1 is on %2 here and on %3 on line %4")
                                   .arg(QString::fromUtf8(decoded), assembler.chromosomeName(chromosome),
                                        assembler.chromosomeName(assembler.chromosomeOf(index)))
                                   .arg(assembler.lineNumberOf(index)),
                               os);
            return false;
        }
        assembler.addSpanLine(index, start, end, lines.lineNumber());
        checkParentNames(attributes.parent);
        return true;
    }
    const LineStrand strand = strandOf(columns[6]);
    assembler.addTranscript(chromosome, storedStrand(strand), lines.lineNumber());
    assembler.addSpanLine(index, start, end, lines.lineNumber());
    Feature feature;
    feature.strand = strand;
    feature.type = types.intern(columns[2]);
    feature.textOffset = texts.size();
    std::array<QByteArrayView, kTextFieldCount> values = attributes.texts;
    if (values[TranscriptType].isNull()) {
        values[TranscriptType] =
            !attributes.transcriptBiotype.isNull() ? attributes.transcriptBiotype : attributes.biotype;
    }
    for (int field = 0; field < kTextFieldCount; field++) {
        const qsizetype before = texts.size();
        appendDecoded(values[field], texts);
        feature.textLengths[field] = static_cast<quint32>(texts.size() - before);
    }
    features.push_back(feature);
    bool first = true;
    forEachParent(attributes.parent, [&](QByteArrayView name) {
        const quint32 parent = ids.find(name);
        if (first) {
            features[index].parent = parent;
        }
        if (parent == kNone) {
            addPending(name, first ? PendingRole::FeatureParent : PendingRole::NameOnly, index);
        }
        first = false;
    });
    return true;
}

QByteArrayView FeatureCollector::textOf(const Feature& feature, TextField field) const {
    qsizetype offset = feature.textOffset;
    for (int before = 0; before < field; before++) {
        offset += feature.textLengths[before];
    }
    return QByteArrayView(texts.constData() + offset, feature.textLengths[field]);
}

bool FeatureCollector::resolveParents(GixOpStatus& os) {
    for (const PendingParent& reference : pending) {
        const QByteArrayView name(pendingNames.constData() + reference.nameOffset, reference.nameLength);
        const quint32 parent = ids.find(name);
        if (parent != kNone) {
            if (reference.role == PendingRole::PartParent) {
                if (!checkPartPlace(reference.place, parent, reference.lineNumber, os)) {
                    return false;
                }
                assembler.setTranscriptOf(reference.target, parent);
            } else if (reference.role == PendingRole::FeatureParent) {
                features[reference.target].parent = parent;
            }
            continue;
        }
        // A part as a parent: rare, and of no transcript, but no error.
        if (!partIdsSorted) {
            std::sort(partIds.begin(), partIds.end());
            partIdsSorted = true;
        }
        if (std::binary_search(partIds.begin(), partIds.end(), qHash(name))) {
            continue;
        }
        IOAdapterUtils::setLineError(lines.adapter(), reference.lineNumber,
                                     tr("Parent %1 names no feature of the file").arg(QString::fromUtf8(name)), os);
        return false;
    }
    pending.clear();
    pendingNames.clear();
    return true;
}

bool FeatureCollector::isTranscriptOfGene(quint32 index) const {
    // Bounded, as Parent links may run in a circle.
    quint32 current = index;
    for (size_t climbed = 0; climbed < features.size(); climbed++) {
        const quint32 parent = features[current].parent;
        if (!hasRnaType(current) || parent == kNone) {
            return false;
        }
        if (isGeneType(types.at(features[parent].type))) {
            return true;
        }
        current = parent;
    }
    return false;
}

quint32 FeatureCollector::geneOf(quint32 index) const {
    quint32 gene = features[index].parent;
    if (gene == kNone) {
        return index;
    }
    // A miRNA lies under its pre_miRNA, and that under the gene.
    for (size_t climbed = 0; climbed < features.size() && hasRnaType(gene) && features[gene].parent != kNone;
         climbed++) {
        gene = features[gene].parent;
    }
    return gene;
}

void FeatureCollector::describe(quint32 index, AnnotatedTranscript& result) const {
    const Feature& transcript = features[index];
    // A feature without a parent is its own gene, as a gene holding its
    // exons is; its gene_name or gene attribute then names the gene before
    // its Name, which is more likely its own.
    const quint32 geneIndex = geneOf(index);
    const Feature& gene = features[geneIndex];
    result.transcriptId = firstOf({textOf(transcript, TranscriptId), ids.at(index)});
    if (geneIndex != index) {
        result.geneName =
            firstOf({textOf(gene, Name), textOf(gene, GeneName), textOf(transcript, Gene), ids.at(geneIndex)});
    } else {
        result.geneName = firstOf({textOf(gene, GeneName), textOf(gene, Gene), textOf(gene, Name), ids.at(geneIndex)});
    }
    result.geneId = firstOf({textOf(gene, GeneId), ids.at(geneIndex)});
    result.type = firstOf({textOf(transcript, TranscriptType), types.at(transcript.type)});
}

qint64 FeatureCollector::emitTranscripts(const TranscriptSink& sink, GixOpStatus& os) {
    // Other features without parts are genes and the like, no transcripts;
    // breakpoints and polyA sites under a gene neither.
    return assembler
        .handOn([this](quint32 index, AnnotatedTranscript& result) { describe(index, result); },
                [this](quint32 index) { return isTranscriptOfGene(index); }, sink, os)
        .handedOn;
}

} // namespace

void Gff3Reader::readTranscripts(IOAdapter* adapter, const TranscriptSink& sink, GixOpStatus& os) {
    AnnotationLineReader lines(adapter);
    FeatureCollector collector(lines);
    QByteArrayView columns[AnnotationLineReader::kFeatureColumnCount];
    while (lines.readLine(os)) {
        const QByteArrayView line = lines.line();
        if (line.startsWith("##FASTA")) {
            break;
        }
        if (line.startsWith('#') || AnnotationLineReader::isBlank(line)) {
            continue;
        }
        qint64 start = 0;
        qint64 end = 0;
        if (!lines.splitFeatureLine(columns, start, end, os)) {
            return;
        }
        Attributes attributes;
        QByteArrayView badPart;
        if (!parseAttributes(columns[8], attributes, badPart)) {
            lines.setAttributeError(badPart, os);
            return;
        }
        if (!collector.addLine(kindOf(columns[2]), columns, start, end, attributes, os)) {
            return;
        }
    }
    if (os.isCanceledOrFailed() || !collector.resolveParents(os)) {
        return;
    }
    const qint64 handedOn = collector.emitTranscripts(sink, os);
    if (handedOn == 0 && !os.isCanceledOrFailed()) {
        os.setError(tr("No transcripts found in %1").arg(adapter->urlText()));
    }
}

} // namespace Gix
