#include "MorvCore/consequence/annformat.h"

namespace Gix {

namespace {

const char* const kHeaderLine =
    "##INFO=<ID=ANN,Number=.,Type=String,Description=\"Functional annotations: 'Allele | Annotation | "
    "Annotation_Impact | Gene_Name | Gene_ID | Feature_Type | Feature_ID | Transcript_BioType | Rank | HGVS.c | "
    "HGVS.p | cDNA.pos / cDNA.length | CDS.pos / CDS.length | AA.pos / AA.length | Distance | ERRORS / WARNINGS / "
    "INFO'\">";

// One field's text as an INFO value can hold it. White space becomes '_' and
// the INFO separators are percent-encoded, as the annotators write them;
// '|' is encoded too, which they leave as it is, splitting the field in two
// for every reader. '%' stays, as they keep it.
void appendField(QByteArray& entry, const QByteArray& text) {
    for (const char c : text) {
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            entry += '_';
            break;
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
            entry += c;
        }
    }
}

void appendField(QByteArray& entry, const QString& text) {
    appendField(entry, text.toUtf8());
}

// "52/300"; empty where the position does not apply.
void appendPosition(QByteArray& entry, qint64 position, qint64 length) {
    if (position <= 0) {
        return;
    }
    entry += QByteArray::number(position);
    entry += '/';
    entry += QByteArray::number(length);
}

} // namespace

QByteArray AnnFormat::headerLine() {
    return QByteArray(kHeaderLine);
}

QByteArray AnnFormat::entry(const TranscriptConsequence& consequence) {
    QByteArray entry;
    appendField(entry, consequence.allele);
    entry += '|';
    appendField(entry, ConsequenceTerms::joined(consequence.terms));
    entry += '|';
    appendField(entry, Impacts::word(consequence.impact));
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
    appendField(entry, consequence.messages.join(QLatin1Char('&')));
    return entry;
}

QByteArray AnnFormat::value(const VariantConsequences& consequences) {
    QByteArray value;
    for (const TranscriptConsequence& consequence : consequences) {
        if (!value.isEmpty()) {
            value += ',';
        }
        value += entry(consequence);
    }
    return value;
}

} // namespace Gix
