/*
 * Edits the INFO column of a VCF record line in place, and reads the ID from an "##INFO" line.
 * set() finds the column by counting tabs, then either adds the field at its end or, when the key
 * is present or the column has empty fields, rebuilds the column field by field. Other columns
 * keep their bytes, except that a line too short to have INFO is filled up with ".".
 */
#include "MorvFormat/vcf/vcfinfofield.h"

namespace Gix {

namespace {

const QByteArrayView kInfoLinePrefix("##INFO=<");
// CHROM POS ID REF ALT QUAL FILTER come before INFO.
constexpr int kColumnsBeforeInfo = 7;

// Whether the INFO column at the start of `info` holds the field `key`.
bool hasField(QByteArrayView info, QByteArrayView key) {
    const qsizetype tab = info.indexOf('\t');
    const QByteArrayView column = tab < 0 ? info : info.first(tab);
    // A hit counts only as a whole key: in "ADP=3;DP=4", "DP" at 1 follows an 'A' and is passed
    // over, and the one at 6 follows ';' and precedes '='.
    for (qsizetype at = column.indexOf(key); at >= 0; at = column.indexOf(key, at + 1)) {
        const qsizetype end = at + key.size();
        if ((at == 0 || column.at(at - 1) == ';') &&
            (end == column.size() || column.at(end) == '=' || column.at(end) == ';')) {
            return true;
        }
    }
    return false;
}

// Whether `info` is "." or fields none of which is empty.
bool hasOnlyWholeFields(QByteArrayView info) {
    if (info.isEmpty() || info.front() == ';' || info.back() == ';') {
        return false;
    }
    return info == QByteArrayView(".") || !info.contains(";;");
}

} // namespace

QByteArrayView VcfInfoField::declaredId(QByteArrayView line) {
    if (!line.startsWith(kInfoLinePrefix)) {
        return QByteArrayView();
    }
    // ID comes first as the format has it, but not every writer keeps to that.
    qsizetype idStart = -1;
    // The prefix ends in '<', so looking one character back is valid from the first step.
    // "##INFO=<Number=1,ID=DP>" gives "DP".
    for (qsizetype at = kInfoLinePrefix.size(); at + 3 <= line.size(); at++) {
        const char before = line.at(at - 1);
        if ((before == '<' || before == ',') && line.sliced(at).startsWith("ID=")) {
            idStart = at + 3;
            break;
        }
    }
    if (idStart < 0) {
        return QByteArrayView();
    }
    qsizetype idEnd = idStart;
    while (idEnd < line.size() && line.at(idEnd) != ',' && line.at(idEnd) != '>') {
        idEnd++;
    }
    // The result points into the caller's line and is good only as long as those bytes are.
    return line.sliced(idStart, idEnd - idStart);
}

void VcfInfoField::set(QByteArray& line, QByteArrayView key, QByteArrayView value) {
    qsizetype infoStart = 0;
    int columns = 0;
    while (columns < kColumnsBeforeInfo) {
        const qsizetype tab = line.indexOf('\t', infoStart);
        if (tab < 0) {
            break;
        }
        infoStart = tab + 1;
        columns++;
    }
    const bool hasInfo = columns == kColumnsBeforeInfo;
    // An empty value means removal. Without the field there is nothing to remove, and the line
    // stays as it is, not even padded.
    if (value.isEmpty() && (!hasInfo || !hasField(QByteArrayView(line).sliced(infoStart), key))) {
        return;
    }
    if (!hasInfo) {
        // A line that ends at ALT has 4 tabs, so this adds "." for QUAL and FILTER, and INFO
        // starts empty after one more tab.
        for (columns++; columns < kColumnsBeforeInfo; columns++) {
            line += "\t.";
        }
        line += '\t';
        infoStart = line.size();
    }
    qsizetype infoEnd = line.indexOf('\t', infoStart);
    if (infoEnd < 0) {
        infoEnd = line.size();
    }
    // A view into `line`, not to be read once `line` has changed; the new text is therefore
    // gathered in a buffer of its own first.
    const QByteArrayView info = QByteArrayView(line).sliced(infoStart, infoEnd - infoStart);
    // Most records: a new field after whole ones, which the rebuild below
    // would give back as they are.
    if (!value.isEmpty() && hasOnlyWholeFields(info) && !hasField(info, key)) {
        QByteArray field;
        field.reserve(key.size() + value.size() + 2);
        if (info != QByteArrayView(".")) {
            field += ';';
        }
        field += key;
        field += '=';
        field += value;
        // A lone "." stands for no fields, so it is replaced; joining to it would give
        // ".;KEY=value".
        if (info == QByteArrayView(".")) {
            line.replace(infoStart, infoEnd - infoStart, field);
        } else {
            line.insert(infoEnd, field);
        }
        return;
    }

    QByteArray written;
    bool placed = false;
    auto append = [&written](QByteArrayView field) {
        if (!written.isEmpty()) {
            written += ';';
        }
        written += field;
    };
    auto appendOwn = [&]() {
        placed = true;
        if (!value.isEmpty()) {
            append(key);
            written += '=';
            written += value;
        }
    };
    if (info != QByteArrayView(".")) {
        qsizetype start = 0;
        while (start <= info.size() && !info.isEmpty()) {
            qsizetype end = info.indexOf(';', start);
            if (end < 0) {
                end = info.size();
            }
            const QByteArrayView field = info.sliced(start, end - start);
            const qsizetype equals = field.indexOf('=');
            if ((equals < 0 ? field : field.first(equals)) == key) {
                // The new value takes the place of the first field with this key, and later ones
                // are dropped: setting DP to 5 in "DP=3;AF=1;DP=4" gives "DP=5;AF=1".
                if (!placed) {
                    appendOwn();
                }
            } else if (!field.isEmpty()) {
                append(field);
            }
            start = end + 1;
        }
    }
    if (!placed) {
        appendOwn();
    }
    // Removing the only field would leave an empty column, so "." is written.
    if (written.isEmpty()) {
        written = ".";
    }
    line.replace(infoStart, infoEnd - infoStart, written);
}

} // namespace Gix
