/*
 * Decides which annotation format a file has, and passes transcript files on to the matching
 * reader. Detection judges the start of the file first and turns to the file name only when the
 * content gives no answer. The content is tested for a gene format header, then for a GFF version
 * line, then by a vote of the data lines, and last for a gene record. Gene format files are
 * recognized here, but readTranscripts() refuses them.
 */
#include "MorvFormat/annotationformat.h"

#include <QByteArrayView>
#include <QList>

#include <array>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/annotationlinereader.h"
#include "MorvFormat/bedannotationreader.h"
#include "MorvFormat/gff3reader.h"
#include "MorvFormat/gtfreader.h"

namespace Gix {

namespace {

constexpr int kGffColumns = AnnotationLineReader::kFeatureColumnCount;
// Enough columns to see a BED line's start and end.
constexpr int kBedColumnsSeen = 3;

bool isCoordinate(QByteArrayView text) {
    qint64 value = 0;
    return AnnotationLineReader::parseCoordinate(text, value);
}

// The Morv gene format's first line: '#', then name, length and "bp"
// separated by single spaces.
bool isGeneHeader(QByteArrayView line) {
    if (!line.startsWith('#')) {
        return false;
    }
    // split() keeps empty tokens, so a doubled space gives a fourth one and the line is refused,
    // while "#chr1 1000 bp" gives exactly three. The length is not checked to be a number.
    const QList<QByteArray> tokens = line.sliced(1).toByteArray().split(' ');
    return tokens.size() == 3 && tokens.at(2).trimmed() == "bp";
}

// What the attribute column's first pair looks like: "key=value" in GFF3,
// "key value" in GTF.
AnnotationFormat attributeStyle(QByteArrayView attributes) {
    // The first separator met decides, so later ones cannot mislead: ID=gene 1 is GFF3 by its '=',
    // and gene_id "a=b" is GTF by its space. A ';' before either gives Unknown.
    for (char c : attributes) {
        if (c == '=') {
            return AnnotationFormat::Gff3;
        }
        if (c == ' ' || c == '"') {
            return AnnotationFormat::Gtf;
        }
        if (c == ';') {
            break;
        }
    }
    return AnnotationFormat::Unknown;
}

AnnotationFormat lineFormat(QByteArrayView line) {
    QByteArrayView columns[kGffColumns];
    const int tabColumns = AnnotationLineReader::splitColumns(line, '\t', columns, kGffColumns);
    // The fourth and fifth columns of a GFF line are its start and end. A line that passes is
    // judged by its attributes alone and is not tried as BED afterwards, even if they give
    // Unknown.
    if (tabColumns == kGffColumns && isCoordinate(columns[3]) && isCoordinate(columns[4])) {
        return attributeStyle(columns[8]);
    }
    // BED files may use blanks instead of tabs, so a line such as "chr1 100 200" is split at
    // blanks. A line with any tab keeps the tab split, so that blanks inside a column do not shift
    // the coordinates.
    const int bedColumns =
        line.contains('\t') ? tabColumns : AnnotationLineReader::splitAtBlanks(line, columns, kBedColumnsSeen);
    if (bedColumns >= kBedColumnsSeen && isCoordinate(columns[1]) && isCoordinate(columns[2])) {
        return AnnotationFormat::Bed;
    }
    return AnnotationFormat::Unknown;
}

// Lines that get no vote: comments, blank lines and the display settings a BED file may hold.
bool isIgnoredLine(QByteArrayView line) {
    return line.startsWith('#') || AnnotationLineReader::isBlank(line) || line.startsWith("track") ||
           line.startsWith("browser");
}

// The format most data lines have, GFF3 before GTF before BED on a tie;
// Unknown when no line has one.
AnnotationFormat formatByContent(const QByteArray& head) {
    // These are views into head, not copies, so they are valid only as long as head is.
    QList<QByteArrayView> lines;
    for (qsizetype start = 0; start < head.size();) {
        qsizetype end = head.indexOf('\n', start);
        const bool complete = end >= 0;
        if (!complete) {
            end = head.size();
        }
        QByteArrayView line(head.constData() + start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // The head may end inside a line: its last part counts only when
        // it is all there is.
        if (complete || lines.isEmpty()) {
            lines.append(line);
        }
        // With "ab\ncd", the first pass takes "ab" and sets start to 3. The second finds no
        // newline, drops "cd" and sets start to 6, past the size of 5, which ends the loop.
        start = end + 1;
    }
    if (lines.isEmpty()) {
        return AnnotationFormat::Unknown;
    }
    // Needs its own test before the vote, which passes over lines starting with '#'.
    if (isGeneHeader(lines.first())) {
        return AnnotationFormat::MorvGene;
    }
    // Indexed by the numeric value of the format, so there must be a slot for every enumerator,
    // Unknown included.
    std::array<int, 5> votes = {};
    for (QByteArrayView line : lines) {
        // Settles the format at once, whatever the lines before it voted. It must come before
        // isIgnoredLine(), which would drop it as a comment.
        if (line.startsWith("##gff-version 3")) {
            return AnnotationFormat::Gff3;
        }
        if (!isIgnoredLine(line)) {
            votes[static_cast<size_t>(lineFormat(line))]++;
        }
    }
    AnnotationFormat best = AnnotationFormat::Unknown;
    int bestVotes = 0;
    for (AnnotationFormat format : {AnnotationFormat::Gff3, AnnotationFormat::Gtf, AnnotationFormat::Bed}) {
        // The strict comparison keeps the earlier format on a tie. Votes for Unknown are never
        // compared, so one BED line among ten unrecognized ones still gives BED.
        if (votes[static_cast<size_t>(format)] > bestVotes) {
            best = format;
            bestVotes = votes[static_cast<size_t>(format)];
        }
    }
    // Reached when no line got a known format: a gene file with a malformed header is still
    // recognized by a record line. The leading newline in the pattern ties "GN " to the start of a
    // line.
    if (best == AnnotationFormat::Unknown && head.contains("\nGN ")) {
        return AnnotationFormat::MorvGene;
    }
    return best;
}

AnnotationFormat formatByName(const QString& fileName) {
    QString name = fileName.toLower();
    // Lets "Sample.GTF.gz" match as "sample.gtf".
    if (name.endsWith(QLatin1String(".gz"))) {
        name.chop(3);
    }
    const std::array<std::pair<const char*, AnnotationFormat>, 5> extensions = {{
        {".gene", AnnotationFormat::MorvGene},
        {".gtf", AnnotationFormat::Gtf},
        {".gff", AnnotationFormat::Gff3},
        {".gff3", AnnotationFormat::Gff3},
        {".bed", AnnotationFormat::Bed},
    }};
    // The order of the entries does not matter, since none of the extensions is the ending of
    // another.
    for (const auto& [extension, format] : extensions) {
        if (name.endsWith(QLatin1String(extension))) {
            return format;
        }
    }
    return AnnotationFormat::Unknown;
}

} // namespace

AnnotationFormat AnnotationFormats::detect(const QByteArray& head, const QString& fileName) {
    const AnnotationFormat byContent = formatByContent(head);
    return byContent != AnnotationFormat::Unknown ? byContent : formatByName(fileName);
}

AnnotationFormat AnnotationFormats::detect(const GUrl& url) {
    // If the header comes back empty, the content gives Unknown and the extension alone decides.
    return detect(IOAdapterUtils::readFileHeader(url, kDetectionBytes), url.fileName());
}

QString AnnotationFormats::formatName(AnnotationFormat format) {
    switch (format) {
        case AnnotationFormat::MorvGene:
            return tr("Morv gene format");
        case AnnotationFormat::Gtf:
            return QStringLiteral("GTF");
        case AnnotationFormat::Gff3:
            return QStringLiteral("GFF3");
        case AnnotationFormat::Bed:
            return QStringLiteral("BED");
        case AnnotationFormat::Unknown:
            break;
    }
    return tr("Unknown format");
}

QString AnnotationFormats::fileDialogFilter() {
    // Lists the extensions formatByName() knows, each also with .gz; a new one has to be added in
    // both places.
    return tr("Annotation files") +
           QStringLiteral(" (*.gtf *.gtf.gz *.gff *.gff3 *.gff.gz *.gff3.gz *.bed *.bed.gz *.gene *.gene.gz);;") +
           tr("All files") + QStringLiteral(" (*)");
}

void AnnotationFormats::readTranscripts(AnnotationFormat format, IOAdapter* adapter, const TranscriptSink& sink,
                                        GixOpStatus& os) {
    RECOVERY_CHECK(adapter != nullptr, QStringLiteral("IO adapter is NULL!"), );
    // Gene-format files are read gene by gene with MorvGeneFormatReader.
    RECOVERY_CHECK_EXT(format != AnnotationFormat::MorvGene,
                       QStringLiteral("Gene-format files are not read as transcripts"),
                       os.setError(tr("Not a genome-wide annotation file: %1").arg(adapter->urlText())), );
    switch (format) {
        case AnnotationFormat::Gtf:
            GtfReader::readTranscripts(adapter, sink, os);
            return;
        case AnnotationFormat::Gff3:
            Gff3Reader::readTranscripts(adapter, sink, os);
            return;
        case AnnotationFormat::Bed:
            BedAnnotationReader::readTranscripts(adapter, sink, os);
            return;
        // Listed so that the switch names each format; Unknown leaves it for the error below.
        case AnnotationFormat::MorvGene:
        case AnnotationFormat::Unknown:
            break;
    }
    os.setError(tr("Unknown annotation format: %1").arg(adapter->urlText()));
}

} // namespace Gix
