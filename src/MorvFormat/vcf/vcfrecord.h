#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "GixCore/dbi/variantrecorddbi.h"

namespace Gix {

class VcfHeader;

// The values of one INFO field, or of one FORMAT field of one sample, as
// stored. Values that did not read as their declared type are kept as the
// text they were (isText), and so are String and Character values. A
// missing element ("." in a list) is std::nullopt; a flag has no values.
struct VcfValues {
    enum class Kind { Absent, Flag, Integer, Float, Text };

    Kind kind = Kind::Absent;
    QList<std::optional<qint32>> integers;
    QList<std::optional<float>> floats;
    // Kind::Text: the text as the file had it, commas included.
    QByteArray text;

    bool isAbsent() const { return kind == Kind::Absent; }
    // Elements of a list; a text's comma-separated parts.
    int size() const;
    // Element `index` as a number, nullopt when missing, absent or text that
    // is no number: what sorting and comparisons use.
    std::optional<double> number(int index) const;
    // As bcftools query prints the field: elements comma-joined, floats as
    // it formats them, a missing element ".", a flag "1"; "." when absent.
    QString toText() const;
};

// One sample's genotype: its alleles in order (0 REF, 1 the first ALT, -1
// missing "."), and before each allele after the first whether it is phased
// ('|'). Empty when the sample has no GT.
struct VcfGenotype {
    QList<int> alleles;
    QList<bool> phased;

    bool isEmpty() const { return alleles.isEmpty(); }
    // "0|1", "./.", "1".
    QString numbers() const;
    // The same with the alleles' bases: "A|G"; `alts` is the ALT column.
    QString bases(const QByteArray& ref, const QByteArray& alts) const;
};

// What a VCF record line holds past its ALT column, packed into a
// GixVariantRecord: QUAL as a float, FILTER as its text, INFO and FORMAT
// keys by their header numbers, values typed by their declarations in the
// smallest integer width that holds them (as BCF does), genotypes at a byte
// per allele (two bits when the record has one ALT), and the samples' block
// deflated when that makes it smaller.
class VcfRecordEncoder {
public:
    // What made a record's values be kept as text, for the import's
    // warnings.
    struct Problems {
        bool undeclaredKey = false;
        bool notOfDeclaredType = false;
        bool alleleBeyondAlts = false;
    };

    // Keys the header lacks are added to it as they are met.
    explicit VcfRecordEncoder(VcfHeader* header);
    ~VcfRecordEncoder();

    // Encodes `columns`: the line from its QUAL column on, without the line
    // break (empty when the line ends at ALT, as a header-less VCF's may; its
    // QUAL, FILTER and INFO are then missing). `altCount` is the number of ALT
    // alleles (0 for "."). Fills record.site, record.samples and record.kinds
    // is left as it is. False, with `error` set, when the record cannot be
    // kept as it came: another number of sample columns than the header
    // names.
    bool encode(const QByteArray& columns, int altCount, int chromosomeIndex, GixVariantRecord& record,
                Problems& problems, QString& error);

private:
    // Buffers and the deflate stream kept from record to record, so that
    // encoding allocates nothing but the record's own bytes.
    struct Scratch;

    VcfHeader* header;
    std::unique_ptr<Scratch> scratch;
};

// A record decoded from its GixVariantRecord, for reading its values.
class VcfRecord {
public:
    // False when the bytes are not what VcfRecordEncoder writes (a damaged
    // file); the record then reads as empty. An empty site (a record of a
    // format without one, or none at all) reads as missing QUAL, FILTER and
    // no INFO.
    bool read(const GixVariantRecord& record);

    std::optional<float> qual() const;
    // As the file had it ("PASS", "q10;s50"); empty for ".".
    QByteArray filter() const;
    int chromosomeIndex() const;

    // The INFO fields in the record's order, by their header numbers.
    QList<int> infoKeys() const;
    // Absent when the record lacks the key.
    VcfValues info(int key) const;

    // False when the record was read without its samples, or has none.
    bool hasSamples() const;
    int sampleCount() const;
    // The FORMAT keys in the record's order, by their header numbers.
    QList<int> formatKeys() const;
    VcfValues format(int key, int sample) const;
    VcfGenotype genotype(int sample) const;

    // The columns from QUAL on as a VCF line writes them, without a line
    // break: the values the file had (numbers as exact as stored, keys in
    // the record's order). `withSamples` false leaves out FORMAT and the
    // samples.
    QByteArray vcfColumns(const VcfHeader& header, bool withSamples) const;
    // QUAL as bcftools query prints it; "." when missing.
    QString qualText() const;

private:
    struct Decoded;
    std::shared_ptr<const Decoded> decoded;
};

} // namespace Gix
