#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Gix {

struct GixVariantFile;

// One "##INFO" or "##FORMAT" line, or a key a file uses without one (then
// declared: false, a String of Number ".").
struct VcfFieldDef {
    enum class Number { Fixed, PerAltAllele, PerAllele, PerGenotype, Any };
    enum class Type { Integer, Float, Flag, Character, String };

    QByteArray id;
    Number number = Number::Any;
    // The count of Number::Fixed.
    int count = 1;
    Type type = Type::String;
    QString description;
    bool declared = true;
};

// What the header of a VCF file says, and the keys its records used without
// a header line. Keys are numbered: the header's INFO (and FORMAT) lines in
// their order, then the undeclared keys in the order they were first met;
// the record codec stores keys by these numbers, so a header read back from a
// GixVariantFile numbers them as the import did.
class VcfHeader {
public:
    VcfHeader() = default;
    // The header of a stored file, with its undeclared keys.
    static VcfHeader fromFile(const GixVariantFile& file);

    // Takes one header line ("##..." or "#CHROM..."), with or without its
    // line break. A "##INFO" or "##FORMAT" line it cannot read is kept as
    // a line but declares nothing; the returned text says why, empty when
    // the line was read.
    QString addLine(const QByteArray& line);
    // Every line added, each with an LF.
    const QByteArray& text() const { return lines; }

    // The samples of the "#CHROM" line, and whether that line had a FORMAT
    // column.
    const QStringList& samples() const { return sampleNames; }
    bool hasFormatColumn() const { return formatColumn; }
    // Whether a "#CHROM" line was added: without one a file names no
    // samples, and its records' sample columns are not kept.
    bool hasColumnsLine() const { return columnsLine; }

    const QList<VcfFieldDef>& infoFields() const { return info; }
    const QList<VcfFieldDef>& formatFields() const { return format; }
    // The key's number; -1 when neither declared nor met.
    int infoIndex(const QByteArray& id) const;
    int formatIndex(const QByteArray& id) const;
    // The number of a key met in a record, adding it as undeclared when it
    // is new.
    int useInfoKey(const QByteArray& id);
    int useFormatKey(const QByteArray& id);
    // The undeclared keys, in the order met: what a GixVariantFile stores.
    QStringList extraInfoKeys() const;
    QStringList extraFormatKeys() const;

    // The "##FILTER" descriptions by filter id, and the "##contig" ids in
    // their order.
    const QHash<QByteArray, QString>& filterDescriptions() const { return filters; }
    const QStringList& contigs() const { return contigIds; }

private:
    QByteArray lines;
    QStringList sampleNames;
    bool formatColumn = false;
    bool columnsLine = false;
    QList<VcfFieldDef> info;
    QList<VcfFieldDef> format;
    QHash<QByteArray, int> infoByKey;
    QHash<QByteArray, int> formatByKey;
    QHash<QByteArray, QString> filters;
    QStringList contigIds;
};

} // namespace Gix
