/*
 * Parses VCF header lines one at a time into samples, filters, contigs and numbered INFO and
 * FORMAT keys. A key's number is its index in its list, and a hash beside each list finds it by
 * id. Both grow together through addKey() and nothing is removed, so a number stays good for the
 * header's life. Declared keys have to be added before undeclared ones for a stored file to get
 * its numbers back.
 */
#include "MorvFormat/vcf/vcfheader.h"

#include <QCoreApplication>

#include "GixCore/dbi/variantrecorddbi.h"

namespace Gix {

namespace {

// The "Key=Value" pairs of "##INFO=<ID=DP,Number=1,...>", values unquoted
// ("\"" and "\\" unescaped).
QHash<QByteArray, QByteArray> structuredFields(QByteArrayView body) {
    QHash<QByteArray, QByteArray> fields;
    qsizetype at = 0;
    while (at < body.size()) {
        const qsizetype equals = body.indexOf('=', at);
        if (equals < 0) {
            break;
        }
        const QByteArray key = body.sliced(at, equals - at).trimmed().toByteArray();
        QByteArray value;
        at = equals + 1;
        // A quoted value may hold commas, so it ends at the closing quote: Description="a, b"
        // gives "a, b". A backslash makes the next byte literal, so an escaped quote does not end
        // the value.
        if (at < body.size() && body[at] == '"') {
            ++at;
            while (at < body.size() && body[at] != '"') {
                if (body[at] == '\\' && at + 1 < body.size()) {
                    ++at;
                }
                value.append(body[at]);
                ++at;
            }
            ++at;
            // Whatever stands between the closing quote and the next comma is skipped.
            while (at < body.size() && body[at] != ',') {
                ++at;
            }
        } else {
            qsizetype end = body.indexOf(',', at);
            if (end < 0) {
                end = body.size();
            }
            value = body.sliced(at, end - at).toByteArray();
            at = end;
        }
        ++at;
        // The first of two equal keys holds.
        if (!fields.contains(key)) {
            fields.insert(key, value);
        }
    }
    return fields;
}

bool readNumber(const QByteArray& text, VcfFieldDef& def) {
    if (text == "A") {
        def.number = VcfFieldDef::Number::PerAltAllele;
    } else if (text == "R") {
        def.number = VcfFieldDef::Number::PerAllele;
    } else if (text == "G") {
        def.number = VcfFieldDef::Number::PerGenotype;
    } else if (text == ".") {
        def.number = VcfFieldDef::Number::Any;
    } else {
        bool ok = false;
        const int count = text.toInt(&ok);
        // A missing Number arrives here as empty text, fails to convert and is refused like a
        // negative count. "2" gives Fixed with a count of 2.
        if (!ok || count < 0) {
            return false;
        }
        def.number = VcfFieldDef::Number::Fixed;
        def.count = count;
    }
    return true;
}

bool readType(const QByteArray& text, VcfFieldDef& def) {
    static const QHash<QByteArray, VcfFieldDef::Type> types = {
        {"Integer", VcfFieldDef::Type::Integer}, {"Float", VcfFieldDef::Type::Float},
        {"Flag", VcfFieldDef::Type::Flag},       {"Character", VcfFieldDef::Type::Character},
        {"String", VcfFieldDef::Type::String},
    };
    // The match is exact, including case; a missing Type is empty text and is not found.
    const auto found = types.constFind(text);
    if (found == types.constEnd()) {
        return false;
    }
    def.type = *found;
    return true;
}

QString headerError(const char* text) {
    return QCoreApplication::translate("VcfHeader", text);
}

// Returns the new key's number. The caller has to check that the key is new: a second insert would
// point the id at another number, while records stored earlier still use the first.
int addKey(QList<VcfFieldDef>& defs, QHash<QByteArray, int>& byKey, const VcfFieldDef& def) {
    const int index = int(defs.size());
    defs.append(def);
    byKey.insert(def.id, index);
    return index;
}

} // namespace

VcfHeader VcfHeader::fromFile(const GixVariantFile& file) {
    VcfHeader header;
    // Lines go in first and in file order, since this order numbers the declared keys. Splitting
    // leaves an empty piece after the last LF, which would otherwise add a blank line to text().
    for (const QByteArray& line : file.header.split('\n')) {
        if (!line.isEmpty()) {
            header.addLine(line);
        }
    }
    // The stored sample list only fills in when the header text names no samples.
    if (header.sampleNames.isEmpty() && !file.samples.isEmpty()) {
        header.sampleNames = file.samples;
    }
    // Undeclared keys continue the numbering: after three declared INFO keys, the first of these
    // gets number 3.
    for (const QString& key : file.extraInfoKeys) {
        header.useInfoKey(key.toUtf8());
    }
    for (const QString& key : file.extraFormatKeys) {
        header.useFormatKey(key.toUtf8());
    }
    return header;
}

QString VcfHeader::addLine(const QByteArray& rawLine) {
    QByteArrayView line(rawLine);
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    // The line is stored before it is parsed, so text() also has the lines refused below.
    lines.append(line.data(), line.size());
    lines.append('\n');

    if (line.startsWith("#CHROM")) {
        columnsLine = true;
        // Columns are tab-separated; a file that separates them by spaces
        // is still read, its sample names then cannot hold spaces.
        const QList<QByteArray> columns = line.contains('\t') ? line.toByteArray().split('\t')
                                                              : line.toByteArray().simplified().split(' ');
        // The index of FORMAT counted from 0, after CHROM to INFO at 0 to 7. Samples start at 9,
        // so a line of ten columns names one sample.
        constexpr int kFormatColumn = 8;
        formatColumn = columns.size() > kFormatColumn;
        // A further "#CHROM" line replaces the samples instead of adding to them.
        sampleNames.clear();
        for (qsizetype i = kFormatColumn + 1; i < columns.size(); ++i) {
            sampleNames.append(QString::fromUtf8(columns[i]));
        }
        return {};
    }

    const bool isInfo = line.startsWith("##INFO=<");
    const bool isFormat = line.startsWith("##FORMAT=<");
    const bool isFilter = line.startsWith("##FILTER=<");
    const bool isContig = line.startsWith("##contig=<");
    if (!isInfo && !isFormat && !isFilter && !isContig) {
        return {};
    }
    const qsizetype open = line.indexOf('<');
    if (!line.endsWith('>')) {
        return headerError("The line does not end with '>'");
    }
    // Passes on what lies between the angle brackets: "##INFO=<ID=DP>" has 14 characters with '<'
    // at 7, so 14 - 7 - 2 = 5 are taken, "ID=DP".
    const QHash<QByteArray, QByteArray> fields = structuredFields(line.sliced(open + 1, line.size() - open - 2));
    const QByteArray id = fields.value("ID");
    if (id.isEmpty()) {
        return headerError("The line has no ID");
    }
    if (isFilter) {
        if (!filters.contains(id)) {
            filters.insert(id, QString::fromUtf8(fields.value("Description")));
        }
        return {};
    }
    if (isContig) {
        if (!contigIds.contains(QString::fromUtf8(id))) {
            contigIds.append(QString::fromUtf8(id));
        }
        return {};
    }

    // Built aside and added only once everything is read, so a refused line takes no number and
    // shifts no later key.
    VcfFieldDef def;
    def.id = id;
    def.description = QString::fromUtf8(fields.value("Description"));
    if (!readNumber(fields.value("Number"), def)) {
        return headerError("The line has no Number of A, R, G, '.' or a count");
    }
    if (!readType(fields.value("Type"), def)) {
        return headerError("The line has no Type of Integer, Float, Flag, Character or String");
    }
    QList<VcfFieldDef>& defs = isInfo ? info : format;
    QHash<QByteArray, int>& byKey = isInfo ? infoByKey : formatByKey;
    // This also holds for a key that useInfoKey() or useFormatKey() added earlier: its number may
    // be in use, so it keeps its place.
    if (byKey.contains(id)) {
        return headerError("The key is declared again; its first declaration holds");
    }
    addKey(defs, byKey, def);
    return {};
}

int VcfHeader::infoIndex(const QByteArray& id) const {
    return infoByKey.value(id, -1);
}

int VcfHeader::formatIndex(const QByteArray& id) const {
    return formatByKey.value(id, -1);
}

int VcfHeader::useInfoKey(const QByteArray& id) {
    const auto found = infoByKey.constFind(id);
    if (found != infoByKey.constEnd()) {
        return *found;
    }
    // The type and number stay at the defaults of VcfFieldDef, a String of any count, as no line
    // says otherwise.
    VcfFieldDef def;
    def.id = id;
    def.declared = false;
    return addKey(info, infoByKey, def);
}

int VcfHeader::useFormatKey(const QByteArray& id) {
    const auto found = formatByKey.constFind(id);
    if (found != formatByKey.constEnd()) {
        return *found;
    }
    VcfFieldDef def;
    def.id = id;
    def.declared = false;
    return addKey(format, formatByKey, def);
}

namespace {

// Walks the list in number order, so fromFile() can add the keys again in this order and arrive at
// the same numbers.
QStringList undeclared(const QList<VcfFieldDef>& defs) {
    QStringList keys;
    for (const VcfFieldDef& def : defs) {
        if (!def.declared) {
            keys.append(QString::fromUtf8(def.id));
        }
    }
    return keys;
}

} // namespace

QStringList VcfHeader::extraInfoKeys() const {
    return undeclared(info);
}

QStringList VcfHeader::extraFormatKeys() const {
    return undeclared(format);
}

} // namespace Gix
