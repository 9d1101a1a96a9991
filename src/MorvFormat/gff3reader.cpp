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

class FeatureCollector {
public:
    explicit FeatureCollector(const AnnotationLineReader& lines)
        : lines(lines) {
    }

    void addLine(LineKind kind, const QByteArrayView* columns, qint64 start, qint64 end, const Attributes& attributes);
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
    };

    // A Parent named before its feature came.
    enum class PendingRole { PartParent, FeatureParent, NameOnly };
    struct PendingParent {
        qsizetype nameOffset;
        quint32 nameLength;
        PendingRole role;
        quint32 target;
        qint64 lineNumber;
    };

    // Each entry of a Parent value, decoded.
    template<typename Visit>
    void forEachParent(QByteArrayView value, Visit visit);
    void addPending(QByteArrayView name, PendingRole role, quint32 target);
    // For a Parent value whose features are not needed, only known to exist.
    void checkParentNames(QByteArrayView value);
    void rememberPartId(QByteArrayView id);
    void addFeature(const QByteArrayView* columns, qint64 start, qint64 end, const Attributes& attributes);
    QByteArrayView textOf(const Feature& feature, TextField field) const;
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

void FeatureCollector::addPending(QByteArrayView name, PendingRole role, quint32 target) {
    pending.push_back(
        PendingParent{pendingNames.size(), static_cast<quint32>(name.size()), role, target, lines.lineNumber()});
    pendingNames.append(name.data(), name.size());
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

void FeatureCollector::addLine(LineKind kind, const QByteArrayView* columns, qint64 start, qint64 end,
                               const Attributes& attributes) {
    switch (kind) {
        case LineKind::Exon:
        case LineKind::Cds:
            rememberPartId(attributes.id);
            // An exon with two parents belongs to both.
            forEachParent(attributes.parent, [&](QByteArrayView name) {
                const quint32 parent = ids.find(name);
                const quint32 part = assembler.addPart(parent, start, end, kind == LineKind::Cds);
                if (parent == kNone) {
                    addPending(name, PendingRole::PartParent, part);
                }
            });
            return;
        case LineKind::OtherPart:
            rememberPartId(attributes.id);
            checkParentNames(attributes.parent);
            return;
        case LineKind::Feature:
            if (attributes.id.isEmpty()) {
                checkParentNames(attributes.parent);
                return;
            }
            addFeature(columns, start, end, attributes);
            return;
    }
}

void FeatureCollector::addFeature(const QByteArrayView* columns, qint64 start, qint64 end,
                                  const Attributes& attributes) {
    decoded.clear();
    appendDecoded(attributes.id, decoded);
    const quint32 index = ids.intern(decoded);
    if (index < features.size()) {
        // A feature of several lines, as a match of several parts is.
        assembler.extendSpan(index, start, end);
        checkParentNames(attributes.parent);
        return;
    }
    const GixStrand strand = columns[6] == "-" ? GixStrand::Complementary : GixStrand::Direct;
    assembler.addTranscript(assembler.chromosomeNumber(columns[0]), start, end, strand, lines.lineNumber());
    Feature feature;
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

void FeatureCollector::describe(quint32 index, AnnotatedTranscript& result) const {
    const Feature& transcript = features[index];
    // A feature without a parent is its own gene, as a gene holding its
    // exons is; its gene_name or gene attribute then names the gene before
    // its Name, which is more likely its own.
    const quint32 geneIndex = transcript.parent != kNone ? transcript.parent : index;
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
    // Features without parts are genes and the like, no transcripts.
    return assembler
        .handOn([this](quint32 index, AnnotatedTranscript& result) { describe(index, result); }, sink, os)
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
        collector.addLine(kindOf(columns[2]), columns, start, end, attributes);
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
