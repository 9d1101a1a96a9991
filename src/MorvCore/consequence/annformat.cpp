#include "MorvCore/consequence/annformat.h"

#include <QStringView>

#include <vector>

namespace Gix {

namespace {

const char* const kHeaderLine =
    "##INFO=<ID=ANN,Number=.,Type=String,Description=\"Functional annotations: 'Allele | Annotation | "
    "Annotation_Impact | Gene_Name | Gene_ID | Feature_Type | Feature_ID | Transcript_BioType | Rank | HGVS.c | "
    "HGVS.p | cDNA.pos / cDNA.length | CDS.pos / CDS.length | AA.pos / AA.length | Distance | ERRORS / WARNINGS / "
    "INFO'\">";

// The bytes a field keeps as they are: all but white space, the INFO
// separators and '|'.
struct PlainTable {
    bool plain[256];

    constexpr PlainTable() : plain() {
        for (int i = 0; i < 256; i++) {
            plain[i] = true;
        }
        for (const char c : {' ', '\t', '\n', '\r', ',', ';', '=', '|'}) {
            plain[static_cast<unsigned char>(c)] = false;
        }
    }
};

constexpr PlainTable kPlain;

bool isPlain(char c) {
    return kPlain.plain[static_cast<unsigned char>(c)];
}

void appendEscaped(QByteArray& entry, char c) {
    switch (c) {
    case ',':
        entry += "%2C";
        break;
    case ';':
        entry += "%3B";
        break;
    case '=':
        entry += "%3D";
        break;
    case '|':
        entry += "%7C";
        break;
    default:
        entry += '_';
    }
}

// One field's text as an INFO value can hold it. White space becomes '_' and
// the INFO separators are percent-encoded, as the annotators write them;
// '|' is encoded too, which they leave as it is, splitting the field in two
// for every reader. '%' stays, as they keep it. Runs of plain bytes go in at
// once: an entry has sixteen fields, a run millions of entries.
void appendField(QByteArray& entry, QByteArrayView text) {
    const char* const bytes = text.data();
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); i++) {
        if (!isPlain(bytes[i])) {
            entry.append(bytes + run, i - run);
            appendEscaped(entry, bytes[i]);
            run = i + 1;
        }
    }
    entry.append(bytes + run, text.size() - run);
}

// Most fields are plain ASCII: those are written straight into the entry,
// without a UTF-8 copy of their own.
void appendField(QByteArray& entry, QStringView text) {
    const qsizetype size = text.size();
    const char16_t* const units = text.utf16();
    bool plainAscii = true;
    for (qsizetype i = 0; i < size && plainAscii; i++) {
        plainAscii = units[i] < 0x80 && isPlain(char(units[i]));
    }
    if (!plainAscii) {
        appendField(entry, QByteArrayView(text.toUtf8()));
        return;
    }
    const qsizetype at = entry.size();
    entry.resize(at + size);
    char* const out = entry.data() + at;
    for (qsizetype i = 0; i < size; i++) {
        out[i] = char(units[i]);
    }
}

// The words of the terms and impacts as fields hold them, by their number:
// an ANN field has a few per entry, millions of entries a run.
const std::vector<QByteArray>& termFields() {
    static const std::vector<QByteArray> fields = [] {
        std::vector<QByteArray> words(size_t(ConsequenceTerms::all().size()));
        for (const ConsequenceTerm term : ConsequenceTerms::all()) {
            QByteArray field;
            appendField(field, ConsequenceTerms::word(term));
            words[size_t(term)] = field;
        }
        return words;
    }();
    return fields;
}

const std::vector<QByteArray>& impactFields() {
    static const std::vector<QByteArray> fields = [] {
        std::vector<QByteArray> words(size_t(Impacts::all().size()));
        for (const Impact impact : Impacts::all()) {
            QByteArray field;
            appendField(field, Impacts::word(impact));
            words[size_t(impact)] = field;
        }
        return words;
    }();
    return fields;
}

void appendTerms(QByteArray& entry, const QList<ConsequenceTerm>& terms) {
    const std::vector<QByteArray>& fields = termFields();
    for (qsizetype i = 0; i < terms.size(); i++) {
        if (i > 0) {
            entry += '&';
        }
        entry += fields[size_t(terms.at(i))];
    }
}

void appendMessages(QByteArray& entry, const QStringList& messages) {
    for (qsizetype i = 0; i < messages.size(); i++) {
        if (i > 0) {
            entry += '&';
        }
        appendField(entry, messages.at(i));
    }
}

// An entry's usual size, reserved ahead of a value's entries.
constexpr qsizetype kEntryBytes = 160;

// "52/300"; empty where the position does not apply.
void appendPosition(QByteArray& entry, qint64 position, qint64 length) {
    if (position <= 0) {
        return;
    }
    entry += QByteArray::number(position);
    entry += '/';
    entry += QByteArray::number(length);
}

void appendEntry(QByteArray& entry, const TranscriptConsequence& consequence) {
    appendField(entry, consequence.allele);
    entry += '|';
    appendTerms(entry, consequence.terms);
    entry += '|';
    entry += impactFields()[size_t(consequence.impact)];
    entry += '|';
    appendField(entry, consequence.geneName);
    entry += '|';
    appendField(entry, consequence.geneId);
    entry += '|';
    appendField(entry, consequence.featureType);
    entry += '|';
    appendField(entry, consequence.featureId);
    entry += '|';
    appendField(entry, consequence.biotype);
    entry += '|';
    appendPosition(entry, consequence.rank, consequence.rankCount);
    entry += '|';
    appendField(entry, consequence.hgvsC);
    entry += '|';
    appendField(entry, consequence.hgvsP);
    entry += '|';
    appendPosition(entry, consequence.cdnaPosition, consequence.cdnaLength);
    entry += '|';
    appendPosition(entry, consequence.cdsPosition, consequence.cdsLength);
    entry += '|';
    appendPosition(entry, consequence.proteinPosition, consequence.proteinLength);
    entry += '|';
    if (consequence.distance >= 0) {
        entry += QByteArray::number(consequence.distance);
    }
    entry += '|';
    appendMessages(entry, consequence.messages);
}

} // namespace

QByteArray AnnFormat::headerLine() {
    return QByteArray(kHeaderLine);
}

QByteArray AnnFormat::entry(const TranscriptConsequence& consequence) {
    QByteArray entry;
    appendEntry(entry, consequence);
    return entry;
}

QByteArray AnnFormat::value(const VariantConsequences& consequences) {
    QByteArray value;
    value.reserve(kEntryBytes * consequences.size());
    for (const TranscriptConsequence& consequence : consequences) {
        if (!value.isEmpty()) {
            value += ',';
        }
        appendEntry(value, consequence);
    }
    return value;
}

} // namespace Gix
