/*
 * Turns the columns of a VCF line from QUAL onwards into two compact byte blocks and reads those
 * back as values, genotypes or VCF text. VcfRecordEncoder::encode splits the columns, has the
 * header map INFO and FORMAT names to numbers and declared types, and stores a typed form where
 * the text parses as declared and the text itself otherwise. It works in one set of buffers that
 * is overwritten from record to record. VcfRecord::read checks and indexes both blocks into a
 * Decoded, which the accessors and vcfColumns then use. The blocks hold key numbers, not names, so
 * vcfColumns needs a header with the numbering used for encoding.
 */
#include "MorvFormat/vcf/vcfrecord.h"

#include <QCoreApplication>
#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <zlib.h>

#include "MorvFormat/vcf/vcfheader.h"

namespace Gix {

namespace {

// The site block: version, chromosome index, QUAL, FILTER, then the INFO
// entries (key number, a byte of value type and count, values).
constexpr quint8 kSiteVersion = 1;
// The samples block starts with a flag byte; deflated blocks then give
// their raw length. Raw, it holds the sample count, the FORMAT keys, and
// per key a byte of value type and count per sample, then every sample's
// values.
constexpr quint8 kSamplesRaw = 0;
constexpr quint8 kSamplesDeflated = 1;
// Raw deflate: the block's own length says where it ends, and a record
// needs no zlib header nor checksum of its own (the database's pages are
// what guards the bytes).
constexpr int kRawDeflate = -15;
// Typed values of a few samples are compact already: deflating a block of
// some hundred bytes saves a few of them and costs three times the encoding
// (a stream reset and its Huffman trees per record).
constexpr size_t kDeflateAbove = 512;
// A block longer than this is damage, not a record.
constexpr quint64 kMaxSamplesBytes = quint64(1) << 31;
// readSamples turns down a larger count before it narrows it to int and sizes its per-sample lists
// by it.
constexpr quint64 kMaxSamples = quint64(1) << 24;

// Value types as BCF numbers them, and the genotype forms.
enum ValueType : quint8 {
    // No value bytes follow a flag. The type numbers share a byte with the count in putDescriptor,
    // so they must stay below 16.
    kFlag = 0,
    kInt8 = 1,
    kInt16 = 2,
    kInt32 = 3,
    kFloat = 5,
    kText = 7,
    // One byte per allele: (allele + 1) << 1 | phased, 0 for '.', and
    // kGenotype8End after the last allele of a shorter ploidy.
    kGenotype8 = 8,
    // The codes of kGenotype8 in two bytes each, low byte first, for records with an allele above
    // kGenotype8MaxAllele.
    kGenotype16 = 9,
    // GT kept as the text it was (an allele beyond the ALTs, or no GT line
    // in the header): text, known as the genotype.
    kGenotypeText = 10,
    // Biallelic genotypes whose alleles after the first are all phased or
    // all unphased: a phase byte, then two bits per allele (0 REF, 1 ALT,
    // 2 '.', 3 past a shorter ploidy), four to a byte from the low bits.
    // A cohort's GT block in a quarter of the bytes, which deflates the
    // faster for it.
    kGenotype2 = 11,
};

// BCF's markers of a missing value and of the end of a shorter vector; the
// values below the lowest kept integer are reserved for them.
constexpr qint32 kInt8Missing = -128, kInt8End = -127, kInt8Min = -120;
// The eight values from -32768 to -32761 are kept free for markers, so -32760 is the lowest number
// stored in this width; integerType widens anything below it.
constexpr qint32 kInt16Missing = -32768, kInt16End = -32767, kInt16Min = -32760;
constexpr qint32 kInt32Missing = std::numeric_limits<qint32>::min();
constexpr qint32 kInt32End = kInt32Missing + 1;
// Held as 64 bits because parseIntegers compares it with values that need not fit 32 bits. An
// integer outside the range makes the whole value be kept as text.
constexpr qint64 kInt32Min = qint64(kInt32Missing) + 8;
// These patterns are NaNs, so they have to be compared as bits: as floats they equal nothing, not
// even themselves. parseFloat lets through no NaN but the plain one, 0x7FC00000 with either sign,
// so a parsed number cannot be mistaken for a marker.
constexpr quint32 kFloatMissing = 0x7F800001;
constexpr quint32 kFloatEnd = 0x7F800002;
// A QUAL that is no number: its text follows.
constexpr quint32 kQualAsText = 0x7F800003;
// The low byte of kGenotype16End, which lets putGenotypes narrow codes and end markers alike by
// cutting off the high byte. The highest code beside it is a phased allele 125: (125 + 1) << 1 | 1
// = 253.
constexpr quint32 kGenotype8End = 0xFF;
constexpr quint32 kGenotype16End = 0xFFFF;
// The highest allele each genotype form holds beside its end marker.
constexpr int kGenotype8MaxAllele = 125;
constexpr int kGenotype16MaxAllele = 32766;

// An integer list element that is '.'.
constexpr qint64 kMissingInteger = std::numeric_limits<qint64>::min();

// A view of bytes owned elsewhere: the caller's line while encoding, the byte arrays of Decoded
// after reading. Null data means the value is absent, while data with size 0 is a value that is
// present but empty. The stored form keeps the two apart, so test present() rather than the size.
struct Span {
    const char* data = nullptr;
    int size = 0;

    bool present() const { return data != nullptr; }
    bool isDot() const { return size == 1 && data[0] == '.'; }
};

// Seven bits to a byte from the low end, the top bit set on each byte that has a successor. 300
// becomes 0xAC 0x02: the low seven bits 0x2C with the top bit, then 300 >> 7 = 2. The conversion
// to char drops the bits above the eighth.
void putVarint(std::string& out, quint64 value) {
    while (value >= 0x80) {
        out.push_back(char(value | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

// A value's type and count in one byte, as BCF writes them: the count in
// the high nibble, 15 for one that follows as a varint.
constexpr size_t kCountFollows = 15;

// Three kInt8 values give 0x31. A count of 15 or more puts 15 in the nibble and the full count
// behind it: twenty kInt8 values give 0xF1 0x14. Exactly 15 must take the long form too, since the
// reader expects a varint after that nibble.
void putDescriptor(std::string& out, quint8 type, size_t count) {
    out.push_back(char((std::min(count, kCountFollows) << 4) | type));
    if (count >= kCountFollows) {
        putVarint(out, count);
    }
}

// Shifting the bytes out makes the stored order low byte first on every host; the readers undo it
// with qFromLittleEndian.
void putU16(std::string& out, quint32 value) {
    const char bytes[2] = {char(value), char(value >> 8)};
    out.append(bytes, 2);
}

void putU32(std::string& out, quint32 value) {
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

// Copies the bytes, as reading a float through an integer pointer would be undefined behaviour.
// The markers are recognised on these bits.
quint32 floatBits(float value) {
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(quint32 bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void putText(std::string& out, const char* data, size_t size) {
    putVarint(out, size);
    out.append(data, size);
}

// The number must fill the whole range, so "12x" and an empty element fail. std::from_chars also
// takes no leading blank or plus sign. A failure is not an error for the record: the callers then
// keep the field as text.
bool parseInteger(const char* begin, const char* end, qint64& value) {
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

// Through a double, as bcftools reads a float, so that a value between two
// floats rounds as it rounds there.
bool parseFloat(const char* begin, const char* end, float& value) {
    // A number beyond the range of a double, such as 1e400, fails here and stays text like any
    // other unreadable value.
    double wide = 0;
    const auto result = std::from_chars(begin, end, wide);
    if (result.ec != std::errc() || result.ptr != end || begin == end) {
        return false;
    }
    value = float(wide);
    // A NaN with a payload would not be written back as it came.
    return !std::isnan(value) || (floatBits(value) & 0x7FFFFFFF) == 0x7FC00000;
}

// Comma-separated integers, '.' as missing, appended to `values`.
bool parseIntegers(Span text, std::vector<qint64>& values) {
    // The text must be present, but it may be empty, which counts as one empty element and fails.
    // On failure the elements read so far remain in `values`, so the callers must not use the list
    // then.
    const char* at = text.data;
    const char* end = text.data + text.size;
    while (true) {
        const char* comma = static_cast<const char*>(std::memchr(at, ',', size_t(end - at)));
        const char* elementEnd = comma != nullptr ? comma : end;
        qint64 value = 0;
        if (elementEnd - at == 1 && *at == '.') {
            values.push_back(kMissingInteger);
        } else if (parseInteger(at, elementEnd, value) && value >= kInt32Min &&
                   value <= std::numeric_limits<qint32>::max()) {
            values.push_back(value);
        } else {
            return false;
        }
        if (comma == nullptr) {
            return true;
        }
        // After a trailing comma this is the end of the text. The next round then finds an empty
        // element and fails, so "1,2," is kept as text with its comma.
        at = comma + 1;
    }
}

// Works as parseIntegers does, but collects bit patterns instead of floats, so that the missing
// marker sits in the list unchanged between real numbers and can be written out as it is.
bool parseFloats(Span text, std::vector<quint32>& values) {
    const char* at = text.data;
    const char* end = text.data + text.size;
    while (true) {
        const char* comma = static_cast<const char*>(std::memchr(at, ',', size_t(end - at)));
        const char* elementEnd = comma != nullptr ? comma : end;
        float value = 0;
        if (elementEnd - at == 1 && *at == '.') {
            values.push_back(kFloatMissing);
        } else if (parseFloat(at, elementEnd, value)) {
            values.push_back(floatBits(value));
        } else {
            return false;
        }
        if (comma == nullptr) {
            return true;
        }
        at = comma + 1;
    }
}

// The narrowest integer type that holds every value of `values`.
ValueType integerType(const std::vector<qint64>& values) {
    // Both bounds start at 0, so a list that is empty or holds only missing values gets the
    // one-byte type. Missing values are left out because each width has its own marker for them.
    // 127 still fits kInt8; 128 needs kInt16, and so does -121, which lies in the range reserved
    // for the one-byte markers.
    qint64 low = 0;
    qint64 high = 0;
    for (const qint64 value : values) {
        if (value != kMissingInteger) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    if (low >= kInt8Min && high <= 127) {
        return kInt8;
    }
    if (low >= kInt16Min && high <= 32767) {
        return kInt16;
    }
    return kInt32;
}

// 0 stands for types without a fixed number of bytes per element: flags, text, and the two-bit
// genotypes, four of which share a byte. readSamples takes the text and two-bit types first and
// treats a remaining 0 as a damaged block.
int typeWidth(quint8 type) {
    switch (type) {
    case kInt8:
    case kGenotype8:
        return 1;
    case kInt16:
    case kGenotype16:
        return 2;
    case kInt32:
    case kFloat:
        return 4;
    default:
        return 0;
    }
}

// Integer `value` in the width of `type`; a missing value or the end
// marker as that width writes them.
void putInteger(std::string& out, ValueType type, qint64 value, bool end) {
    qint32 stored;
    if (end) {
        stored = type == kInt8 ? kInt8End : type == kInt16 ? kInt16End : kInt32End;
    } else if (value == kMissingInteger) {
        stored = type == kInt8 ? kInt8Missing : type == kInt16 ? kInt16Missing : kInt32Missing;
    } else {
        stored = qint32(value);
    }
    if (type == kInt8) {
        out.push_back(char(stored));
    } else if (type == kInt16) {
        putU16(out, quint32(stored));
    } else {
        putU32(out, quint32(stored));
    }
}

// Gives `end` instead of null when the byte is not there, so a caller can take [at, result) as the
// piece whether or not a separator follows.
const char* findByte(const char* at, const char* end, char byte) {
    const void* found = std::memchr(at, byte, size_t(end - at));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

QString sampleCountError(qsizetype found, qsizetype named) {
    return QCoreApplication::translate("VcfRecordEncoder", "Record has %1 sample columns where the header names %2")
        .arg(found)
        .arg(named);
}

// Working memory kept between records so that the vectors and strings retain their capacity. Each
// step clears or reassigns what it fills, and nothing here is meant to last beyond one encode
// call. `integers` and `floats` serve INFO first or last alike, one field at a time.
struct EncoderBuffers {
    std::string site;
    std::string entries;
    std::string samples;
    std::string packed;
    std::vector<qint64> integers;
    std::vector<quint32> floats;
    // Per sample the number of values of the field at hand, -1 when absent.
    std::vector<int> counts;
    // Each sample's fields, samples x keys.
    std::vector<Span> fields;
    // Positions in the header's formatFields(), in the order of the record's FORMAT column.
    std::vector<int> keys;
    // Runs parallel to `keys`, 1 where the key's text is "GT". The genotype encoding is chosen by
    // this name and not by the type the header declares.
    std::vector<quint8> keyIsGenotype;
    // Genotype codes, samples x ploidy.
    std::vector<quint16> alleles;
    // Set up by packSamples the first time a block is long enough to deflate, then only reset.
    // `streamReady` says whether deflateInit2 succeeded and thus whether there is anything to
    // release at the end.
    z_stream stream{};
    bool streamReady = false;
};

// The INFO column's entries, after their count, onto `out`.
void encodeInfo(Span info, VcfHeader& header, EncoderBuffers& b, std::string& out,
                VcfRecordEncoder::Problems& problems) {
    // The entries go to a buffer of their own because their number has to precede them and is
    // known only at the end: empty ones are skipped on the way. "DP=10;DB" gives two entries, a
    // typed or text value for DP and a flag for DB.
    std::string& body = b.entries;
    body.clear();
    int entries = 0;
    const char* at = info.data;
    const char* end = info.data + info.size;
    if (!info.present() || info.isDot()) {
        at = end;
    }
    while (at < end) {
        const char* entryEnd = findByte(at, end, ';');
        const char* equals = findByte(at, entryEnd, '=');
        const Span key{at, int(equals - at)};
        const bool hasValue = equals != entryEnd;
        const Span value{hasValue ? equals + 1 : nullptr, hasValue ? int(entryEnd - equals - 1) : 0};
        // For the last entry this lies one past `end`, which is why the loop tests at < end and
        // not inequality.
        at = entryEnd + 1;
        // An empty entry (";;") or a stray '.' holds nothing to keep.
        if (!hasValue && (key.size == 0 || key.isDot())) {
            continue;
        }
        // The lookup uses a view of the line and copies nothing. Only a key the header does not
        // know yet is handed over as an owning copy, since a view would dangle once the caller's
        // line is gone.
        int index = header.infoIndex(QByteArray::fromRawData(key.data, key.size));
        if (index < 0) {
            index = header.useInfoKey(QByteArray(key.data, key.size));
        }
        const VcfFieldDef& def = header.infoFields()[index];
        // Every record that uses such a key, not only the first.
        problems.undeclaredKey = problems.undeclaredKey || !def.declared;
        ++entries;
        putVarint(body, quint64(index));
        // No '=' at all makes the entry a flag, whatever the header says. If the header declares
        // another type the record is reported, but the entry is still stored and written back
        // without '='.
        if (!hasValue) {
            putDescriptor(body, kFlag, 0);
            if (def.declared && def.type != VcfFieldDef::Type::Flag) {
                problems.notOfDeclaredType = true;
            }
            continue;
        }
        if (def.declared && def.type == VcfFieldDef::Type::Integer) {
            b.integers.clear();
            // Parsing comes before the first byte is written, so a value that fails leaves nothing
            // behind but its key and drops through to the text form. A DP declared Integer with
            // "10,x" ends up as the text "10,x" and sets notOfDeclaredType.
            if (parseIntegers(value, b.integers)) {
                const ValueType type = integerType(b.integers);
                putDescriptor(body, type, b.integers.size());
                for (const qint64 number : b.integers) {
                    putInteger(body, type, number, false);
                }
                continue;
            }
            problems.notOfDeclaredType = true;
        } else if (def.declared && def.type == VcfFieldDef::Type::Float) {
            b.floats.clear();
            if (parseFloats(value, b.floats)) {
                putDescriptor(body, kFloat, b.floats.size());
                for (const quint32 bits : b.floats) {
                    putU32(body, bits);
                }
                continue;
            }
            problems.notOfDeclaredType = true;
        } else if (def.declared && def.type == VcfFieldDef::Type::Flag) {
            // A declared flag that carries a value, such as "DB=1", is reported and keeps the
            // value as text.
            problems.notOfDeclaredType = true;
        }
        putDescriptor(body, kText, size_t(value.size));
        body.append(value.data, size_t(value.size));
    }
    putVarint(out, quint64(entries));
    out.append(body);
}

// Per sample a length plus one (0: the sample lacks the field) and the
// bytes.
void putTextField(std::string& out, quint8 type, const Span* fields, int keyCount, int key, int samples) {
    // The count in the descriptor is unused, as each sample brings its own length. "PASS" is
    // stored as 5 and four bytes, an empty but present field as 1, and an absent one as 0.
    putDescriptor(out, type, 0);
    for (int sample = 0; sample < samples; ++sample) {
        const Span& field = fields[size_t(sample) * size_t(keyCount) + size_t(key)];
        if (!field.present()) {
            putVarint(out, 0);
            continue;
        }
        putVarint(out, quint64(field.size) + 1);
        out.append(field.data, size_t(field.size));
    }
}

// Gives every sample one more allele slot, the new ones empty.
void widenGenotypes(EncoderBuffers& b, int samples, int& ploidy) {
    // The slots lie sample after sample, so another slot per sample moves every row but the first,
    // and the table has to be rebuilt. The added slots start as end markers, which is right for
    // the samples already read, as they have fewer alleles.
    std::vector<quint16> wider(size_t(samples) * size_t(ploidy + 1), quint16(kGenotype16End));
    for (size_t sample = 0; sample < size_t(samples); ++sample) {
        std::copy_n(b.alleles.data() + sample * size_t(ploidy), ploidy, wider.data() + sample * size_t(ploidy + 1));
    }
    b.alleles.swap(wider);
    ++ploidy;
}

// Each sample's alleles as their stored codes into b.alleles, ploidy slots
// per sample ((allele + 1) << 1 | phased, 0 for '.'; kGenotype16End in the
// slots past a shorter ploidy and for a sample without GT), widening the
// slots when a sample has more alleles. False when a GT is no genotype;
// `beyondAlts` says when it was one with an allele beyond the ALTs.
bool parseGenotypes(EncoderBuffers& b, int keyCount, int key, int samples, int altCount, int& ploidy,
                    int& highest, bool& beyondAlts) {
    // Starts with room for diploids, widens when a sample turns out to have more alleles, and
    // shrinks at the end when all have fewer. The end marker is the starting value of every slot,
    // so samples without GT need no work.
    ploidy = 2;
    highest = 0;
    int mostAlleles = 0;
    b.alleles.assign(size_t(samples) * size_t(ploidy), quint16(kGenotype16End));
    for (int sample = 0; sample < samples; ++sample) {
        const Span& field = b.fields[size_t(sample) * size_t(keyCount) + size_t(key)];
        if (!field.present()) {
            continue;
        }
        const char* at = field.data;
        // The usual diploid "0|1" with one-digit alleles.
        if (field.size == 3 && quint8(at[0] - '0') <= 9 && (at[1] == '|' || at[1] == '/') &&
            quint8(at[2] - '0') <= 9 && ploidy == 2) {
            // Traced for "0|1": the alleles 0 and 1 become the codes 2 and 5, that is (0 + 1) << 1
            // and (1 + 1) << 1 | 1. The phase bit belongs to the allele after the separator.
            const int first = at[0] - '0';
            const int second = at[2] - '0';
            if (std::max(first, second) > altCount) {
                beyondAlts = true;
                return false;
            }
            highest = std::max(highest, std::max(first, second));
            quint16* pair = b.alleles.data() + size_t(sample) * 2;
            pair[0] = quint16((first + 1) << 1);
            pair[1] = quint16(((second + 1) << 1) | (at[1] == '|' ? 1 : 0));
            // Needs no maximum: this path runs only while ploidy is 2, so no earlier sample can
            // have had more alleles.
            mostAlleles = 2;
            continue;
        }
        const char* end = field.data + field.size;
        int count = 0;
        bool phased = false;
        while (true) {
            // Reached for an empty GT and after a trailing separator, as in "0/". Neither is a
            // genotype, and one such sample makes the GT of all samples be kept as text.
            if (at == end) {
                return false;
            }
            int code = 0;
            if (*at == '.') {
                ++at;
            } else {
                int allele = 0;
                const char* digits = at;
                while (at != end && quint8(*at - '0') <= 9) {
                    // Tested before the next digit is added, so the number cannot outgrow an int
                    // however many digits follow: 32766 * 10 + 9 is the most it can reach.
                    if (allele > kGenotype16MaxAllele) {
                        beyondAlts = true;
                        return false;
                    }
                    allele = allele * 10 + (*at - '0');
                    ++at;
                }
                if (at == digits) {
                    return false;
                }
                if (allele > altCount) {
                    beyondAlts = true;
                    return false;
                }
                highest = std::max(highest, allele);
                code = allele + 1;
            }
            if (count == ploidy) {
                // The new slot must exist before the store below, and `ploidy` changes with it,
                // since the index is computed from the widened row.
                widenGenotypes(b, samples, ploidy);
            }
            // The bit records the separator before this allele, so it is 0 for the first one. A
            // '.' after '|' gives code 1: missing, but phased.
            b.alleles[size_t(sample) * size_t(ploidy) + size_t(count)] = quint16((code << 1) | (phased ? 1 : 0));
            ++count;
            if (at == end) {
                break;
            }
            if (*at != '/' && *at != '|') {
                return false;
            }
            phased = *at == '|';
            ++at;
        }
        mostAlleles = std::max(mostAlleles, count);
    }
    // Closes the gaps in place. Rows move towards the front only, so going from the first sample
    // to the last overwrites nothing still to be read. For two haploids the slots 4, end, 2, end
    // become 4, 2. Without any GT the ploidy becomes 0 and the table empty.
    if (mostAlleles < ploidy) {
        // Haploid samples only, or none with GT.
        for (size_t sample = 0; sample < size_t(samples); ++sample) {
            std::copy_n(b.alleles.data() + sample * size_t(ploidy), mostAlleles,
                        b.alleles.data() + sample * size_t(mostAlleles));
        }
        ploidy = mostAlleles;
        b.alleles.resize(size_t(samples) * size_t(ploidy));
    }
    return true;
}

// The 2-bit form of b.alleles when it holds them: false for a record with
// more than one ALT or with phased and unphased alleles.
bool putBiallelicGenotypes(std::string& out, const EncoderBuffers& b, int samples, int ploidy) {
    // Relies on the caller to have checked that no allele is above 1, as two bits have no room for
    // others. The phase is examined first, so that a refusal leaves `out` untouched and the caller
    // can write another form.
    const size_t slotCount = size_t(samples) * size_t(ploidy);
    const quint16* codes = b.alleles.data();
    // The phase bits of the alleles after each sample's first, ORed and
    // ANDed: uniform when both agree.
    quint16 anyPhased = 0;
    quint16 allPhased = 1;
    bool seen = false;
    for (size_t sample = 0; sample < size_t(samples); ++sample) {
        const quint16* sampleCodes = codes + sample * size_t(ploidy);
        for (int slot = 1; slot < ploidy; ++slot) {
            const quint16 code = sampleCodes[slot];
            if (code != kGenotype16End) {
                anyPhased |= code & 1;
                allPhased &= code & 1;
                seen = true;
            }
        }
    }
    // One phase byte serves the whole record, so a single "0/1" among "0|1" samples rules this
    // form out. Haploid records have no later alleles, `seen` stays false and the phase is stored
    // as 0.
    if (seen && anyPhased != allPhased) {
        return false;
    }
    const int phase = anyPhased;
    putDescriptor(out, kGenotype2, size_t(ploidy));
    out.push_back(char(phase));
    const size_t start = out.size();
    // Rounded up to whole bytes: five slots take two. The bytes must start at zero because the
    // loop ORs each allele into its place.
    out.resize(start + (slotCount + 3) / 4, '\0');
    quint8* packed = reinterpret_cast<quint8*>(out.data() + start);
    for (size_t i = 0; i < slotCount; ++i) {
        const quint16 code = codes[i];
        // Codes 0 and 1 are '.', 2 and 3 REF, 4 and 5 the ALT.
        const quint8 bits = code == kGenotype16End ? 3 : code < 2 ? 2 : quint8((code >> 1) - 1);
        // The slots run on from sample to sample without padding. "0|1" and "1|1" have the codes
        // 2, 5, 4, 5, hence the bits 0, 1, 1, 1 and the byte 0x54.
        packed[i >> 2] |= quint8(bits << ((i & 3) * 2));
    }
    return true;
}

// Tries the two-bit form first, then takes one byte per allele up to allele 125 and two bytes from
// 126 on. With ploidy 0, when no sample has GT, only the descriptor is written.
void putGenotypes(std::string& out, const EncoderBuffers& b, int samples, int ploidy, int highest) {
    if (highest <= 1 && ploidy > 0 && putBiallelicGenotypes(out, b, samples, ploidy)) {
        return;
    }
    const bool narrow = highest <= kGenotype8MaxAllele;
    putDescriptor(out, narrow ? kGenotype8 : kGenotype16, size_t(ploidy));
    const size_t slotCount = size_t(samples) * size_t(ploidy);
    const size_t start = out.size();
    out.resize(start + slotCount * (narrow ? 1 : 2));
    char* at = out.data() + start;
    const quint16* codes = b.alleles.data();
    if (narrow) {
        // The wide end marker narrows to the narrow one.
        for (size_t i = 0; i < slotCount; ++i) {
            at[i] = char(codes[i]);
        }
        return;
    }
    for (size_t i = 0; i < slotCount; ++i) {
        at[2 * i] = char(codes[i]);
        at[2 * i + 1] = char(codes[i] >> 8);
    }
}

// Every sample's values of field `key` parsed into `values`, one after the
// other, with each sample's count in b.counts (-1: the sample lacks the
// field). The widest count, or -1 when a value is not of the field's type.
template <typename Value, typename Parse>
int parseSampleValues(EncoderBuffers& b, int keyCount, int key, int samples, std::vector<Value>& values,
                      Parse parse) {
    // The values lie end to end without padding, so b.counts is what tells the samples apart
    // later. A present field yields at least one value, since the parsers refuse empty text. One
    // unreadable value, even an empty one, gives up the typed form for all samples.
    values.clear();
    b.counts.assign(size_t(samples), -1);
    int width = 0;
    for (int sample = 0; sample < samples; ++sample) {
        const Span& field = b.fields[size_t(sample) * size_t(keyCount) + size_t(key)];
        if (!field.present()) {
            continue;
        }
        const size_t before = values.size();
        if (!parse(field, values)) {
            return -1;
        }
        b.counts[size_t(sample)] = int(values.size() - before);
        width = std::max(width, b.counts[size_t(sample)]);
    }
    return width;
}

// One width and one integer type hold for the whole column, with end markers filling the shorter
// samples. "1,2", an absent field and "3" give width 2 and the bytes 01 02, 81 81, 03 81. A value
// that does not parse returns false before anything is written.
bool putIntegerField(std::string& out, EncoderBuffers& b, int keyCount, int key, int samples) {
    const int width = parseSampleValues(b, keyCount, key, samples, b.integers, parseIntegers);
    if (width < 0) {
        return false;
    }
    const ValueType type = integerType(b.integers);
    putDescriptor(out, type, size_t(width));
    size_t next = 0;
    for (int sample = 0; sample < samples; ++sample) {
        const int count = b.counts[size_t(sample)];
        for (int i = 0; i < width; ++i) {
            // An absent sample has count -1, so all its slots are end markers. `next` moves only
            // for real values and therefore keeps step with the unpadded list.
            const bool ended = i >= count;
            putInteger(out, type, ended ? 0 : b.integers[next++], ended);
        }
    }
    return true;
}

// Laid out like the integer columns, at a fixed four bytes per value. kFloatEnd is written as bits
// and does not pass through a float.
bool putFloatField(std::string& out, EncoderBuffers& b, int keyCount, int key, int samples) {
    const int width = parseSampleValues(b, keyCount, key, samples, b.floats, parseFloats);
    if (width < 0) {
        return false;
    }
    putDescriptor(out, kFloat, size_t(width));
    size_t next = 0;
    for (int sample = 0; sample < samples; ++sample) {
        const int count = b.counts[size_t(sample)];
        for (int i = 0; i < width; ++i) {
            putU32(out, i < count ? b.floats[next++] : kFloatEnd);
        }
    }
    return true;
}

// The FORMAT column's keys into b.keys.
void readFormatKeys(Span formatColumn, VcfHeader& header, EncoderBuffers& b, VcfRecordEncoder::Problems& problems) {
    // A FORMAT column that is empty or "." yields no keys; splitSamples then only counts the
    // sample columns. An unknown key is added to the header through an owning copy, as encodeInfo
    // does for INFO.
    b.keys.clear();
    b.keyIsGenotype.clear();
    if (formatColumn.size == 0 || formatColumn.isDot()) {
        return;
    }
    const char* keyAt = formatColumn.data;
    const char* keysEnd = formatColumn.data + formatColumn.size;
    while (true) {
        const char* keyEnd = findByte(keyAt, keysEnd, ':');
        const QByteArray key = QByteArray::fromRawData(keyAt, qsizetype(keyEnd - keyAt));
        int index = header.formatIndex(key);
        if (index < 0) {
            index = header.useFormatKey(QByteArray(keyAt, qsizetype(keyEnd - keyAt)));
        }
        // Every record that uses such a key, not only the first.
        problems.undeclaredKey = problems.undeclaredKey || !header.formatFields()[index].declared;
        b.keys.push_back(index);
        b.keyIsGenotype.push_back(key == "GT" ? 1 : 0);
        if (keyEnd == keysEnd) {
            return;
        }
        keyAt = keyEnd + 1;
    }
}

// Splits the sample columns from `at` to `end` into b.fields, samples x
// keys, in one pass (most columns are a few bytes: a library call per
// separator would cost more than the scan). A trailing field a sample drops
// stays absent, and text past the last key stays in the last field. Returns the
// number of columns, which may differ from `samples`; only the first
// `samples` are kept.
qsizetype splitSamples(const char* at, const char* end, int samples, EncoderBuffers& b) {
    const int keyCount = int(b.keys.size());
    // Resets every field to absent, so whatever a sample leaves out needs no further handling.
    // With the keys GT:DP:GQ the column "0/1:7" fills the first two and leaves GQ absent.
    b.fields.assign(size_t(samples) * size_t(keyCount), Span{});
    qsizetype column = 0;
    while (true) {
        // Null for columns beyond those the header names: they are still scanned, so that the
        // count returned is the true one for the error message, but nothing is stored for them.
        Span* fields = column < samples ? b.fields.data() + size_t(column) * size_t(keyCount) : nullptr;
        const char* fieldAt = at;
        const char* scan = at;
        int key = 0;
        while (scan != end && *scan != '\t') {
            if (*scan == ':' && key + 1 < keyCount) {
                if (fields != nullptr) {
                    fields[key] = Span{fieldAt, int(scan - fieldAt)};
                }
                ++key;
                fieldAt = scan + 1;
            }
            ++scan;
        }
        // Closes the column's last field. An entirely empty column is left without any field,
        // whereas "0/1:" gets an empty but present second one.
        if (fields != nullptr && keyCount > 0 && scan != at) {
            fields[key] = Span{fieldAt, int(scan - fieldAt)};
        }
        ++column;
        if (scan == end) {
            return column;
        }
        at = scan + 1;
    }
}

// The usual record of a cohort, FORMAT "GT" with every sample a diploid of
// REF and one ALT, all phased or all unphased ("0|1"), into b.samples as
// encodeSampleFields would write it, straight from the line. False for
// anything else, which the general path then reads.
bool packDiploidBiallelic(const char* at, const char* end, int samples, int altCount, EncoderBuffers& b) {
    if (end - at < 3) {
        return false;
    }
    // The two-bit form knows REF and one ALT, so further ALTs do not raise the limit, and a record
    // without ALTs allows only allele 0.
    const unsigned highest = unsigned(std::min(altCount, 1));
    // The first sample decides the phase for all; a different separator later in the line sends
    // the record to the general path.
    const char separator = at[1];
    if (separator != '|' && separator != '/') {
        return false;
    }
    // b.samples is written while the line is still being checked. Giving up halfway does no harm,
    // because encodeSampleFields clears the buffer before it starts. The header bytes here must
    // stay in step with what that function writes for a lone GT key.
    std::string& out = b.samples;
    out.clear();
    putVarint(out, quint64(samples));
    putVarint(out, 1);
    putVarint(out, quint64(b.keys[0]));
    putDescriptor(out, kGenotype2, 2);
    out.push_back(char(separator == '|' ? 1 : 0));
    const size_t start = out.size();
    // Four bits per diploid sample, so three samples take two bytes, zeroed for the ORs below.
    out.resize(start + (size_t(samples) + 1) / 2, '\0');
    quint8* packed = reinterpret_cast<quint8*>(out.data() + start);
    for (int sample = 0; sample < samples; ++sample) {
        if (end - at < 3) {
            return false;
        }
        // Anything below '0', such as '.', wraps round to a large unsigned number and fails the
        // comparison with `highest`, so missing alleles are left to the general path.
        const unsigned first = unsigned(quint8(at[0]) - quint8('0'));
        const unsigned second = unsigned(quint8(at[2]) - quint8('0'));
        if (first > highest || second > highest || at[1] != separator) {
            return false;
        }
        at += 3;
        if (sample + 1 < samples) {
            if (at == end || *at != '\t') {
                return false;
            }
            ++at;
        } else if (at != end) {
            return false;
        }
        // The second allele takes the upper two of the sample's four bits, odd samples the upper
        // half of the byte. "0|1" is 4 and a following "1|1" is 5 << 4, together 0x54, just as
        // putBiallelicGenotypes packs them.
        packed[sample >> 1] |= quint8((first | second << 2) << ((sample & 1) * 4));
    }
    return true;
}

// The samples' fields, split, into b.samples, raw.
void encodeSampleFields(int samples, int altCount, VcfHeader& header, EncoderBuffers& b,
                        VcfRecordEncoder::Problems& problems) {
    // Expects readFormatKeys and splitSamples to have run for this record. All key numbers come
    // first and then one block per key in the same order, which is the order readSamples relies
    // on.
    const int keyCount = int(b.keys.size());
    std::string& out = b.samples;
    out.clear();
    putVarint(out, quint64(samples));
    putVarint(out, quint64(keyCount));
    for (const int key : b.keys) {
        putVarint(out, quint64(key));
    }
    for (int key = 0; key < keyCount; ++key) {
        const VcfFieldDef& def = header.formatFields()[b.keys[size_t(key)]];
        if (b.keyIsGenotype[size_t(key)] != 0) {
            int ploidy = 0;
            int highest = 0;
            bool beyondAlts = false;
            // A GT the header does not declare is not parsed at all. It is kept under
            // kGenotypeText like one that fails, so that genotype() still finds it by its type.
            if (def.declared && parseGenotypes(b, keyCount, key, samples, altCount, ploidy, highest, beyondAlts)) {
                putGenotypes(out, b, samples, ploidy, highest);
                continue;
            }
            if (def.declared) {
                (beyondAlts ? problems.alleleBeyondAlts : problems.notOfDeclaredType) = true;
            }
            putTextField(out, kGenotypeText, b.fields.data(), keyCount, key, samples);
            continue;
        }
        if (def.declared && def.type == VcfFieldDef::Type::Integer) {
            const size_t start = out.size();
            if (putIntegerField(out, b, keyCount, key, samples)) {
                continue;
            }
            // Takes the column back to where it began before the text form is written, so a failed
            // typed attempt can leave no bytes in the block.
            out.resize(start);
            problems.notOfDeclaredType = true;
        } else if (def.declared && def.type == VcfFieldDef::Type::Float) {
            const size_t start = out.size();
            if (putFloatField(out, b, keyCount, key, samples)) {
                continue;
            }
            out.resize(start);
            problems.notOfDeclaredType = true;
        }
        putTextField(out, kText, b.fields.data(), keyCount, key, samples);
    }
}

// b.samples as stored: deflated when that makes it smaller.
void packSamples(EncoderBuffers& b) {
    std::string& packed = b.packed;
    packed.clear();
    const std::string& raw = b.samples;
    if (raw.size() > kDeflateAbove) {
        // Setting up a deflate stream allocates memory, so it is done once per encoder. Should it
        // fail, the block is stored raw and the next long one tries again.
        if (!b.streamReady) {
            b.streamReady = deflateInit2(&b.stream, Z_BEST_SPEED, Z_DEFLATED, kRawDeflate, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        } else {
            deflateReset(&b.stream);
        }
        if (b.streamReady) {
            packed.push_back(char(kSamplesDeflated));
            // The reader needs the raw length to size its buffer before it inflates.
            putVarint(packed, raw.size());
            const size_t start = packed.size();
            // deflateBound gives the worst case, so one call with Z_FINISH has room for the whole
            // stream.
            packed.resize(start + deflateBound(&b.stream, uLong(raw.size())));
            b.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
            b.stream.avail_in = uInt(raw.size());
            b.stream.next_out = reinterpret_cast<Bytef*>(packed.data() + start);
            b.stream.avail_out = uInt(packed.size() - start);
            // Compares whole stored sizes, flag byte and length included, with the raw block and
            // its flag byte. For 600 raw bytes the prefix is 3 long, so the deflated data must be
            // under 598 bytes to be used.
            if (deflate(&b.stream, Z_FINISH) == Z_STREAM_END && b.stream.total_out + start < raw.size() + 1) {
                packed.resize(start + b.stream.total_out);
                return;
            }
            packed.clear();
        }
    }
    packed.push_back(char(kSamplesRaw));
    packed.append(raw);
}

} // namespace

// Adds the release of the zlib stream to the buffers, and only when it was set up, as deflateEnd
// must not run on a stream that never was.
struct VcfRecordEncoder::Scratch : EncoderBuffers {
    ~Scratch() {
        if (streamReady) {
            deflateEnd(&stream);
        }
    }
};

// The header is not only read: encoding adds the INFO and FORMAT keys it lacks, and the numbers in
// the stored blocks refer to it.
VcfRecordEncoder::VcfRecordEncoder(VcfHeader* header) : header(header), scratch(std::make_unique<Scratch>()) {}

// Defined here because destroying the unique_ptr needs the complete Scratch, which exists only in
// this source file.
VcfRecordEncoder::~VcfRecordEncoder() = default;

// `columns` starts at QUAL. The one failure is a sample count that differs from the header's,
// found before `record` is touched, though unknown FORMAT keys may have joined the header by then.
// Values that do not suit their declaration are kept as text and only noted in `problems`, whose
// marks are set here but not cleared, so they add up until the caller resets them.
bool VcfRecordEncoder::encode(const QByteArray& columns, int altCount, int chromosomeIndex,
                              GixVariantRecord& record, Problems& problems, QString& error) {
    EncoderBuffers& b = *scratch;
    const char* at = columns.constData();
    const char* end = at + columns.size();
    // The line break a caller may leave (a CR LF file's CR) is no part of
    // the last column.
    while (end != at && (end[-1] == '\r' || end[-1] == '\n')) {
        --end;
    }
    // QUAL, FILTER, INFO, FORMAT; the columns a line lacks stay absent.
    Span fixed[4];
    const char* samplesStart = nullptr;
    for (int i = 0; i < 4 && at != end; ++i) {
        const char* tab = findByte(at, end, '\t');
        fixed[i] = Span{at, int(tab - at)};
        if (tab == end) {
            break;
        }
        at = tab + 1;
        // Stays null unless a tab follows FORMAT, so a line that ends with FORMAT has no sample
        // columns rather than one empty one.
        if (i == 3) {
            samplesStart = at;
        }
    }

    const qsizetype namedSamples = header->samples().size();
    qsizetype sampleColumns = 0;
    bool samplesEncoded = false;
    if (samplesStart != nullptr && header->hasColumnsLine()) {
        readFormatKeys(fixed[3], *header, b, problems);
        // The quick path also needs the header to declare GT, since an undeclared GT is stored as
        // text. Its success proves there are exactly as many columns as named samples, so they
        // need no counting.
        if (b.keys.size() == 1 && b.keyIsGenotype[0] != 0 && header->formatFields()[b.keys[0]].declared &&
            namedSamples > 0 && packDiploidBiallelic(samplesStart, end, int(namedSamples), altCount, b)) {
            sampleColumns = namedSamples;
            samplesEncoded = true;
        } else {
            sampleColumns = splitSamples(samplesStart, end, int(namedSamples), b);
        }
    }
    // Works both ways: a record without sample columns fails when the header names samples, and
    // one with them fails when it names none. Without a columns line there is nothing to compare,
    // and samples are not stored.
    if (header->hasColumnsLine() && sampleColumns != namedSamples) {
        error = sampleCountError(sampleColumns, namedSamples);
        return false;
    }

    std::string& site = b.site;
    site.clear();
    site.push_back(char(kSiteVersion));
    // Passing through quint32 keeps a -1 to five bytes, and readSite converts it back to -1.
    putVarint(site, quint32(chromosomeIndex));
    const Span qual = fixed[0];
    float qualValue = 0;
    // Three cases: '.' or no column at all is the missing marker, a number is its float bits, and
    // anything else is a marker followed by the text, so that vcfColumns can write it back as it
    // came.
    if (!qual.present() || qual.isDot()) {
        putU32(site, kFloatMissing);
    } else if (parseFloat(qual.data, qual.data + qual.size, qualValue) && floatBits(qualValue) != kFloatMissing &&
               floatBits(qualValue) != kQualAsText) {
        putU32(site, floatBits(qualValue));
    } else {
        putU32(site, kQualAsText);
        putText(site, qual.data, size_t(qual.size));
        problems.notOfDeclaredType = true;
    }
    const Span filter = fixed[1];
    if (!filter.present() || filter.isDot()) {
        // Length 0 stands for a missing FILTER, which vcfColumns writes as '.'.
        putVarint(site, 0);
    } else {
        putText(site, filter.data, size_t(filter.size));
    }
    encodeInfo(fixed[2], *header, b, site, problems);
    // Copies the bytes, as the buffer is overwritten by the next record.
    record.site = QByteArray(site.data(), qsizetype(site.size()));

    if (namedSamples == 0 || sampleColumns == 0) {
        record.samples.clear();
        return true;
    }
    if (!samplesEncoded) {
        encodeSampleFields(int(namedSamples), altCount, *header, b, problems);
    }
    packSamples(b);
    record.samples = QByteArray(b.packed.data(), qsizetype(b.packed.size()));
    return true;
}

namespace {

// Reads forward and never past `end`. A failed read clears `ok`, which nothing sets again, and
// gives 0 or null, so a caller may do several reads and check once, provided it checks before
// using a number as a size or an index.
struct ByteReader {
    const char* at;
    const char* end;
    bool ok = true;

    size_t left() const { return size_t(end - at); }

    // Takes at most ten bytes, enough for 64 bits. A tenth byte that still announces a successor
    // is damage, as is running out of input.
    quint64 varint() {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at == end) {
                ok = false;
                return 0;
            }
            const quint8 byte = quint8(*at++);
            value |= quint64(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        ok = false;
        return 0;
    }
    // The counterpart of putDescriptor: 0x31 is three values of type 1, and a high nibble of 15
    // means the count is read from the varint behind it.
    void descriptor(quint8& type, size_t& count) {
        const quint8 packed = byte();
        type = packed & 0x0F;
        count = packed >> 4;
        if (count == kCountFollows) {
            count = size_t(varint());
        }
    }
    quint8 byte() {
        if (at == end) {
            ok = false;
            return 0;
        }
        return quint8(*at++);
    }
    quint32 u32() {
        if (left() < 4) {
            ok = false;
            at = end;
            return 0;
        }
        quint32 value;
        std::memcpy(&value, at, 4);
        at += 4;
        return qFromLittleEndian(value);
    }
    // Skips `size` bytes, returning where they start.
    const char* skip(quint64 size) {
        // Compares sizes instead of moving the pointer first, so a huge length from a damaged
        // block cannot wrap round. A size of 0 succeeds and returns a pointer that is not null,
        // which is how present but empty text stays present.
        if (size > left()) {
            ok = false;
            at = end;
            return nullptr;
        }
        const char* start = at;
        at += size;
        return start;
    }
};

bool isIntegerType(quint8 type) {
    return type == kInt8 || type == kInt16 || type == kInt32;
}

// Element `index` of integers of `type` at `data`: the value, or the
// missing or end marker as such.
enum class Element { Value, Missing, End };

// The caller has to know that the element lies within the block. The bytes are copied out because
// values may start at any offset, aligned or not. Each width is compared with its own markers
// after the sign has been restored.
Element integerAt(const char* data, quint8 type, size_t index, qint32& value) {
    if (type == kInt8) {
        value = qint8(data[index]);
        return value == kInt8Missing ? Element::Missing : value == kInt8End ? Element::End : Element::Value;
    }
    if (type == kInt16) {
        quint16 raw;
        std::memcpy(&raw, data + 2 * index, 2);
        value = qint16(qFromLittleEndian(raw));
        return value == kInt16Missing ? Element::Missing : value == kInt16End ? Element::End : Element::Value;
    }
    quint32 raw;
    std::memcpy(&raw, data + 4 * index, 4);
    value = qint32(qFromLittleEndian(raw));
    return value == kInt32Missing ? Element::Missing : value == kInt32End ? Element::End : Element::Value;
}

// The markers are recognised on the raw bits; as floats they would compare unequal to everything.
Element floatAt(const char* data, size_t index, float& value) {
    quint32 raw;
    std::memcpy(&raw, data + 4 * index, 4);
    raw = qFromLittleEndian(raw);
    value = bitsFloat(raw);
    return raw == kFloatMissing ? Element::Missing : raw == kFloatEnd ? Element::End : Element::Value;
}

// Typed values of `count` elements at `data` as VcfValues; stops at an end
// marker. Text types are handled by their callers.
VcfValues typedValues(quint8 type, const char* data, size_t count) {
    VcfValues values;
    if (type == kFlag) {
        values.kind = VcfValues::Kind::Flag;
        return values;
    }
    if (isIntegerType(type)) {
        values.kind = VcfValues::Kind::Integer;
        for (size_t i = 0; i < count; ++i) {
            qint32 value = 0;
            const Element element = integerAt(data, type, i, value);
            if (element == Element::End) {
                break;
            }
            values.integers.append(element == Element::Missing ? std::nullopt : std::optional<qint32>(value));
        }
    } else if (type == kFloat) {
        values.kind = VcfValues::Kind::Float;
        for (size_t i = 0; i < count; ++i) {
            float value = 0;
            const Element element = floatAt(data, i, value);
            if (element == Element::End) {
                break;
            }
            values.floats.append(element == Element::Missing ? std::nullopt : std::optional<float>(value));
        }
    }
    // Only End can leave both lists empty here when there are elements, since a missing one adds a
    // nullopt. So "." is a value of one missing element, and a sample without the field is Absent.
    if (values.integers.isEmpty() && values.floats.isEmpty() && count > 0) {
        // A sample whose first element is the end marker lacks the field.
        values.kind = VcfValues::Kind::Absent;
    }
    return values;
}

// The shortest text that reads back as `value`, read as bcftools reads a
// float (through a double).
void appendFloat(std::string& out, float value) {
    // The shortest text for a float is meant to be read straight into a float. Rounding to a
    // double first can land on a neighbour, so the text is read back and, if it differs, replaced
    // by the shortest text of the value as a double. NaN is left out of the test because it never
    // equals itself.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    float back = 0;
    if (!std::isnan(value) && (!parseFloat(buffer, result.ptr, back) || back != value)) {
        result = std::to_chars(buffer, buffer + sizeof buffer, double(value));
    }
    out.append(buffer, size_t(result.ptr - buffer));
}

void appendInteger(std::string& out, qint64 value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, size_t(result.ptr - buffer));
}

// Writes typed values (as vcfColumns does), comma-joined, up to an end
// marker.
void appendTyped(std::string& out, quint8 type, const char* data, size_t count) {
    // For integer and float types only. Text, flags and genotypes must be handled by the caller,
    // as anything that is not kFloat is read as an integer here.
    const bool isFloat = type == kFloat;
    for (size_t i = 0; i < count; ++i) {
        float floatValue = 0;
        qint32 integerValue = 0;
        const Element element = isFloat ? floatAt(data, i, floatValue) : integerAt(data, type, i, integerValue);
        if (element == Element::End) {
            return;
        }
        if (i > 0) {
            out.push_back(',');
        }
        if (element == Element::Missing) {
            out.push_back('.');
        } else if (isFloat) {
            appendFloat(out, floatValue);
        } else {
            appendInteger(out, integerValue);
        }
    }
}

// kGenotypeText is left out on purpose of the data layout: its values are in Field::texts, not in
// a block of codes.
bool isGenotypeType(quint8 type) {
    return type == kGenotype8 || type == kGenotype16 || type == kGenotype2;
}

// An allele past the sample's ploidy.
constexpr quint32 kNoAllele = 0xFFFFFFFF;

// The code of allele `slot` of `sample` in a genotype block ((allele + 1)
// << 1 | phased, 0 or 1 for '.'), or kNoAllele.
quint32 genotypeCode(quint8 type, const char* data, size_t ploidy, bool phased, size_t sample, size_t slot) {
    // `phased` matters only for the two-bit form; the wider codes carry their own phase bit.
    const size_t index = sample * ploidy + slot;
    if (type == kGenotype8) {
        const quint32 code = quint8(data[index]);
        return code == kGenotype8End ? kNoAllele : code;
    }
    if (type == kGenotype16) {
        quint16 raw;
        std::memcpy(&raw, data + 2 * index, 2);
        const quint32 code = qFromLittleEndian(raw);
        return code == kGenotype16End ? kNoAllele : code;
    }
    // Slot index 5 is in byte 1, shifted right by 2. The bits are mapped back to the common codes,
    // 0 to 2, 1 to 4 and 2 to 0, with the record's phase added except on a sample's first allele,
    // so callers see no difference between the three forms.
    const quint32 bits = (quint8(data[index >> 2]) >> ((index & 3) * 2)) & 3;
    if (bits == 3) {
        return kNoAllele;
    }
    const quint32 phase = slot > 0 && phased ? 1 : 0;
    return (bits == 2 ? 0 : (bits + 1) << 1) | phase;
}

// One sample's genotype as GT text; nothing when it has none.
void appendGenotype(std::string& out, quint8 type, const char* data, size_t ploidy, bool phased, size_t sample) {
    // Can stop at the first empty slot, as empty slots only follow a sample's last allele. The
    // separator is taken from the allele behind it: the codes 2 and 5 give "0|1", and 2 and 4 give
    // "0/1".
    for (size_t slot = 0; slot < ploidy; ++slot) {
        const quint32 code = genotypeCode(type, data, ploidy, phased, sample, slot);
        if (code == kNoAllele) {
            return;
        }
        if (slot > 0) {
            out.push_back((code & 1) != 0 ? '|' : '/');
        }
        if ((code >> 1) == 0) {
            out.push_back('.');
        } else {
            const quint32 allele = (code >> 1) - 1;
            if (allele < 10) {
                out.push_back(char('0' + allele));
            } else {
                appendInteger(out, allele);
            }
        }
    }
}

// Inflates exactly `size` bytes from the whole of `in`.
bool inflateRaw(const char* in, size_t inSize, char* out, size_t size) {
    z_stream stream{};
    if (inflateInit2(&stream, kRawDeflate) != Z_OK) {
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    stream.avail_in = uInt(inSize);
    stream.next_out = reinterpret_cast<Bytef*>(out);
    stream.avail_out = uInt(size);
    const int result = inflate(&stream, Z_FINISH);
    // Input left over or output not filled counts as damage, just like a broken stream. The result
    // is taken before inflateEnd, which has to run in either case.
    const bool whole = result == Z_STREAM_END && stream.total_out == size && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole;
}

// Six significant digits, meant for display: 1234567 becomes "1.23457e+06". Text that has to read
// back as the same value goes through appendFloat instead.
QString formatG(double value) {
    char buffer[64];
    const int size = std::snprintf(buffer, sizeof buffer, "%g", value);
    return QString::fromLatin1(buffer, size);
}

} // namespace

// One record's blocks with an index into them. The pointers and Spans below refer to the bytes of
// `site` and `samples`, so neither may be changed once it has been indexed, and nothing handed out
// by pointer outlives this object.
struct VcfRecord::Decoded {
    struct Info {
        int key;
        quint8 type;
        // The number of values, or for text the number of bytes.
        size_t count;
        const char* data;
    };
    struct Field {
        int key;
        quint8 type;
        // Values per sample (a genotype's ploidy); unused for text.
        size_t width;
        // kGenotype2: whether the alleles after the first are phased.
        bool phased = false;
        // The values of all samples one after the other; the text types use `texts` instead.
        const char* data;
        // Text types: each sample's text, data null when absent.
        std::vector<Span> texts;
    };

    QByteArray site;
    QByteArray samples;
    int chromosome = -1;
    quint32 qualBits = kFloatMissing;
    Span qualText;
    Span filter;
    std::vector<Info> infos;
    int sampleCount = 0;
    std::vector<Field> fields;

    bool readSite();
    bool readSamples(const QByteArray& stored);
    const Field* field(int key) const {
        // Takes the first match if a record lists a key twice.
        for (const Field& f : fields) {
            if (f.key == key) {
                return &f;
            }
        }
        return nullptr;
    }
};

bool VcfRecord::Decoded::readSite() {
    if (site.isEmpty()) {
        // No site block is a valid record with nothing in it: the chromosome stays -1, QUAL
        // missing and the lists empty.
        return true;
    }
    ByteReader in{site.constData(), site.constData() + site.size()};
    if (in.byte() != kSiteVersion) {
        return false;
    }
    chromosome = int(quint32(in.varint()));
    qualBits = in.u32();
    if (qualBits == kQualAsText) {
        const quint64 size = in.varint();
        qualText = Span{in.skip(size), int(size)};
    }
    const quint64 filterSize = in.varint();
    filter = Span{in.skip(filterSize), int(filterSize)};
    const quint64 entries = in.varint();
    // An entry takes more than a byte, so a larger number is damage. Checking it here keeps a bad
    // count from reserving huge amounts of memory.
    if (!in.ok || entries > in.left()) {
        return false;
    }
    infos.reserve(entries);
    for (quint64 i = 0; i < entries && in.ok; ++i) {
        Info info;
        info.key = int(in.varint());
        in.descriptor(info.type, info.count);
        const int width = typeWidth(info.type);
        if (info.type == kText) {
            info.data = in.skip(info.count);
        } else if (info.type == kFlag || isIntegerType(info.type) || info.type == kFloat) {
            // Bounding the count by the bytes left comes before the multiplication, which then
            // cannot overflow.
            if (info.count > in.left()) {
                return false;
            }
            info.data = in.skip(info.count * quint64(width));
        } else {
            return false;
        }
        // A key number too large for an int can turn negative in the conversion. vcfColumns checks
        // keys only against the upper end of the header's list, so negative ones must stop here.
        if (info.key < 0) {
            return false;
        }
        infos.push_back(info);
    }
    // Bytes left over mean that the block was not understood, so they fail the record as a short
    // block does.
    return in.ok && in.at == in.end;
}

bool VcfRecord::Decoded::readSamples(const QByteArray& stored) {
    if (stored.isEmpty()) {
        return true;
    }
    ByteReader packed{stored.constData(), stored.constData() + stored.size()};
    const quint8 flag = packed.byte();
    if (flag == kSamplesRaw) {
        // Drops the flag byte. `samples` must have its final content before the fields are
        // indexed, because they point into it.
        samples = stored.sliced(1);
    } else if (flag == kSamplesDeflated) {
        const quint64 rawSize = packed.varint();
        // The length comes from the block itself and decides an allocation, so it is bounded
        // first.
        if (!packed.ok || rawSize > kMaxSamplesBytes) {
            return false;
        }
        samples.resize(qsizetype(rawSize));
        if (!inflateRaw(packed.at, packed.left(), samples.data(), size_t(rawSize))) {
            return false;
        }
    } else {
        return false;
    }
    ByteReader in{samples.constData(), samples.constData() + samples.size()};
    const quint64 count = in.varint();
    const quint64 keyCount = in.varint();
    if (!in.ok || count > kMaxSamples || keyCount > in.left()) {
        return false;
    }
    sampleCount = int(count);
    fields.resize(keyCount);
    // All the key numbers stand together ahead of the first field's values, hence the two loops.
    for (Field& field : fields) {
        field.key = int(in.varint());
        if (field.key < 0) {
            return false;
        }
    }
    for (Field& field : fields) {
        in.descriptor(field.type, field.width);
        if (!in.ok) {
            return false;
        }
        if (field.type == kText || field.type == kGenotypeText) {
            // At least a byte per sample.
            if (quint64(sampleCount) > in.left()) {
                return false;
            }
            field.texts.resize(size_t(sampleCount));
            for (Span& text : field.texts) {
                const quint64 size = in.varint();
                if (size > 0) {
                    // The stored length is one more than the real one. 1 is thus an empty text
                    // with a pointer, while 0 leaves the Span null for a sample without the field.
                    text = Span{in.skip(size - 1), int(size - 1)};
                }
            }
            continue;
        }
        if (field.type == kGenotype2) {
            field.phased = in.byte() != 0;
            const quint64 slotCount = quint64(sampleCount) * field.width;
            // Four slots share a byte, so the width is held against four times the bytes left
            // before the block is taken.
            if (!in.ok || field.width > in.left() * 4 + 4) {
                return false;
            }
            field.data = in.skip((slotCount + 3) / 4);
            continue;
        }
        const int width = typeWidth(field.type);
        // A width of 0 from typeWidth means a flag or an unknown type, and neither has a layout
        // per sample.
        if (width == 0 || field.width > in.left()) {
            return false;
        }
        const quint64 bytes = quint64(sampleCount) * field.width * quint64(width);
        // Dividing back shows whether the product wrapped round 64 bits, in which case a short
        // block could pass for a complete one.
        if (sampleCount > 0 && bytes / quint64(sampleCount) != field.width * quint64(width)) {
            return false;
        }
        field.data = in.skip(bytes);
    }
    return in.ok && in.at == in.end;
}

// The new state is built aside and put in place only when both blocks are sound. A failure also
// drops the previous record, so the accessors then answer as if nothing had been read, not with
// old values.
bool VcfRecord::read(const GixVariantRecord& record) {
    auto fresh = std::make_shared<Decoded>();
    fresh->site = record.site;
    if (!fresh->readSite() || !fresh->readSamples(record.samples)) {
        decoded.reset();
        return false;
    }
    decoded = std::move(fresh);
    return true;
}

// No value covers both a missing QUAL and one that was kept as text; qualText() tells them apart.
std::optional<float> VcfRecord::qual() const {
    if (!decoded || decoded->qualBits == kFloatMissing || decoded->qualBits == kQualAsText) {
        return std::nullopt;
    }
    return bitsFloat(decoded->qualBits);
}

QByteArray VcfRecord::filter() const {
    if (!decoded || !decoded->filter.present()) {
        return {};
    }
    return QByteArray(decoded->filter.data, decoded->filter.size);
}

int VcfRecord::chromosomeIndex() const {
    return decoded ? decoded->chromosome : -1;
}

// In the order of the record. A key that occurs twice is listed twice, though info() returns only
// its first entry.
QList<int> VcfRecord::infoKeys() const {
    QList<int> keys;
    if (decoded) {
        for (const Decoded::Info& info : decoded->infos) {
            keys.append(info.key);
        }
    }
    return keys;
}

VcfValues VcfRecord::info(int key) const {
    if (!decoded) {
        return {};
    }
    for (const Decoded::Info& info : decoded->infos) {
        if (info.key != key) {
            continue;
        }
        if (info.type == kText) {
            VcfValues values;
            values.kind = VcfValues::Kind::Text;
            values.text = QByteArray(info.data, qsizetype(info.count));
            return values;
        }
        return typedValues(info.type, info.data, info.count);
    }
    return {};
}

bool VcfRecord::hasSamples() const {
    return decoded && decoded->sampleCount > 0;
}

int VcfRecord::sampleCount() const {
    return decoded ? decoded->sampleCount : 0;
}

QList<int> VcfRecord::formatKeys() const {
    QList<int> keys;
    if (decoded) {
        for (const Decoded::Field& field : decoded->fields) {
            keys.append(field.key);
        }
    }
    return keys;
}

// Genotypes come back as GT text whatever form they are stored in. An unknown key, a sample out of
// range and a record not read give an empty result.
VcfValues VcfRecord::format(int key, int sample) const {
    if (!decoded || sample < 0 || sample >= decoded->sampleCount) {
        return {};
    }
    const Decoded::Field* field = decoded->field(key);
    if (field == nullptr) {
        return {};
    }
    VcfValues values;
    if (field->type == kText || field->type == kGenotypeText) {
        const Span& text = field->texts[size_t(sample)];
        if (text.present()) {
            values.kind = VcfValues::Kind::Text;
            values.text = QByteArray(text.data, text.size);
        }
        return values;
    }
    if (isGenotypeType(field->type)) {
        std::string text;
        appendGenotype(text, field->type, field->data, field->width, field->phased, size_t(sample));
        if (!text.empty()) {
            values.kind = VcfValues::Kind::Text;
            values.text = QByteArray(text.data(), qsizetype(text.size()));
        }
        return values;
    }
    // Samples have equal strides: for sample 2 of a column three values wide in kInt16 the offset
    // is 2 * 3 * 2 = 12 bytes.
    const char* data = field->data + size_t(sample) * field->width * size_t(typeWidth(field->type));
    return typedValues(field->type, data, field->width);
}

namespace {

// A GT text as alleles and phases; what does not read as a number is
// missing.
VcfGenotype genotypeFromText(QByteArrayView text) {
    VcfGenotype genotype;
    qsizetype at = 0;
    bool phased = false;
    // Equality is allowed so that a trailing separator still yields its empty last element: "0/"
    // gives the alleles 0 and -1. The break below ends the loop.
    while (at <= text.size()) {
        qsizetype end = at;
        while (end < text.size() && text[end] != '/' && text[end] != '|') {
            ++end;
        }
        bool ok = false;
        const int allele = QByteArray(text.sliced(at, end - at).data(), end - at).toInt(&ok);
        // `phased` has one entry fewer than `alleles`: entry i - 1 is the separator before allele
        // i, the indexing that numbers() and bases() use.
        if (!genotype.alleles.isEmpty()) {
            genotype.phased.append(phased);
        }
        genotype.alleles.append(ok && allele >= 0 ? allele : -1);
        if (end == text.size()) {
            break;
        }
        phased = text[end] == '|';
        at = end + 1;
    }
    return genotype;
}

} // namespace

VcfGenotype VcfRecord::genotype(int sample) const {
    VcfGenotype genotype;
    if (!decoded || sample < 0 || sample >= decoded->sampleCount) {
        return genotype;
    }
    // Finds the genotype by its storage type, as the "GT" name is known only to the header, which
    // is not needed here.
    for (const Decoded::Field& field : decoded->fields) {
        if (field.type == kGenotypeText) {
            const Span& text = field.texts[size_t(sample)];
            return text.present() ? genotypeFromText(QByteArrayView(text.data, text.size)) : genotype;
        }
        if (!isGenotypeType(field.type)) {
            continue;
        }
        genotype.alleles.reserve(qsizetype(field.width));
        for (size_t slot = 0; slot < field.width; ++slot) {
            const quint32 code = genotypeCode(field.type, field.data, field.width, field.phased, size_t(sample), slot);
            if (code == kNoAllele) {
                break;
            }
            if (slot > 0) {
                genotype.phased.append((code & 1) != 0);
            }
            // The codes 0 and 1 are both '.', and the shift and subtraction turn them into -1,
            // while code 4 or 5 becomes allele 1.
            genotype.alleles.append(int(code >> 1) - 1);
        }
        return genotype;
    }
    return genotype;
}

// The reverse of encode. Key numbers are looked up in `header`, which must therefore be the one
// used for encoding or share its numbering; an INFO entry whose number it does not have is left
// out. A record that was not read gives three missing columns.
QByteArray VcfRecord::vcfColumns(const VcfHeader& header, bool withSamples) const {
    if (!decoded) {
        return QByteArrayLiteral(".\t.\t.");
    }
    std::string out;
    const Decoded& d = *decoded;
    if (d.qualBits == kQualAsText) {
        out.append(d.qualText.data, size_t(d.qualText.size));
    } else if (d.qualBits == kFloatMissing) {
        out.push_back('.');
    } else {
        appendFloat(out, bitsFloat(d.qualBits));
    }
    out.push_back('\t');
    if (d.filter.size > 0) {
        out.append(d.filter.data, size_t(d.filter.size));
    } else {
        out.push_back('.');
    }
    out.push_back('\t');
    const QList<VcfFieldDef>& infoDefs = header.infoFields();
    bool first = true;
    for (const Decoded::Info& info : d.infos) {
        if (info.key >= infoDefs.size()) {
            continue;
        }
        if (!first) {
            out.push_back(';');
        }
        first = false;
        out.append(infoDefs[info.key].id.constData(), size_t(infoDefs[info.key].id.size()));
        if (info.type == kFlag) {
            continue;
        }
        out.push_back('=');
        if (info.type == kText) {
            out.append(info.data, info.count);
        } else {
            appendTyped(out, info.type, info.data, info.count);
        }
    }
    // Still true when no entry was written, be it that there was none or that all were skipped;
    // the column must not be empty then.
    if (first) {
        out.push_back('.');
    }
    if (!withSamples || d.sampleCount == 0) {
        return QByteArray(out.data(), qsizetype(out.size()));
    }

    out.push_back('\t');
    const QList<VcfFieldDef>& formatDefs = header.formatFields();
    for (size_t i = 0; i < d.fields.size(); ++i) {
        if (i > 0) {
            out.push_back(':');
        }
        const int key = d.fields[i].key;
        if (key < formatDefs.size()) {
            out.append(formatDefs[key].id.constData(), size_t(formatDefs[key].id.size()));
        }
    }
    if (d.fields.empty()) {
        out.push_back('.');
    }
    // A rough guess at the final length that spares repeated growth with many samples; longer
    // values still fit, as the string grows on demand.
    out.reserve(out.size() + size_t(d.sampleCount) * (4 * d.fields.size() + 2));
    for (int sample = 0; sample < d.sampleCount; ++sample) {
        out.push_back('\t');
        if (d.fields.empty()) {
            out.push_back('.');
            continue;
        }
        // Fields past the sample's last are left out, as it left them.
        size_t lastPresentEnd = out.size();
        // Every field writes its separator, and the cut after the loop removes those behind the
        // last present field. With GT:DP:GQ and only GT present, "0/1::" is cut back to "0/1".
        for (size_t i = 0; i < d.fields.size(); ++i) {
            const Decoded::Field& field = d.fields[i];
            if (i > 0) {
                out.push_back(':');
            }
            bool present = false;
            if (field.type == kText || field.type == kGenotypeText) {
                const Span& text = field.texts[size_t(sample)];
                // Goes by the pointer, not the length, so an empty last field keeps its colon, as
                // in "0/1:".
                present = text.present();
                out.append(text.data, size_t(text.size));
            } else if (field.width > 0) {
                const size_t before = out.size();
                if (isGenotypeType(field.type)) {
                    appendGenotype(out, field.type, field.data, field.width, field.phased, size_t(sample));
                } else {
                    const char* data = field.data + size_t(sample) * field.width * size_t(typeWidth(field.type));
                    appendTyped(out, field.type, data, field.width);
                }
                // Typed fields have no mark for absence. An absent one starts with an end marker,
                // writes nothing, and is recognised by that.
                present = out.size() > before;
            }
            if (present) {
                lastPresentEnd = out.size();
            }
        }
        out.resize(lastPresentEnd);
    }
    return QByteArray(out.data(), qsizetype(out.size()));
}

// For display, with numbers at six significant digits; vcfColumns gives the exact form.
QString VcfRecord::qualText() const {
    if (decoded && decoded->qualBits == kQualAsText) {
        return QString::fromUtf8(decoded->qualText.data, decoded->qualText.size);
    }
    const std::optional<float> value = qual();
    return value ? formatG(double(*value)) : QStringLiteral(".");
}

int VcfValues::size() const {
    switch (kind) {
    case Kind::Integer:
        return int(integers.size());
    case Kind::Float:
        return int(floats.size());
    case Kind::Text:
        // Text is counted as a comma-separated list: "a,b" has two elements, and an empty text has
        // none.
        return text.isEmpty() ? 0 : int(text.count(',')) + 1;
    default:
        return 0;
    }
}

// Gives nothing for an index out of range, for a missing element, and for text that does not read
// as a number in full.
std::optional<double> VcfValues::number(int index) const {
    if (index < 0) {
        return std::nullopt;
    }
    if (kind == Kind::Integer && index < integers.size()) {
        const std::optional<qint32>& value = integers[index];
        return value ? std::optional<double>(*value) : std::nullopt;
    }
    if (kind == Kind::Float && index < floats.size()) {
        const std::optional<float>& value = floats[index];
        return value ? std::optional<double>(*value) : std::nullopt;
    }
    if (kind != Kind::Text) {
        return std::nullopt;
    }
    const char* at = text.constData();
    const char* end = at + text.size();
    // Moves to the element by skipping `index` commas. In "1,2.5,x" index 1 gives 2.5, index 2
    // fails to parse, and index 3 runs out of text and returns early.
    for (int i = 0; i < index && at != end; ++i) {
        at = findByte(at, end, ',');
        at = at == end ? end : at + 1;
        if (at == end) {
            return std::nullopt;
        }
    }
    const char* elementEnd = findByte(at, end, ',');
    double value = 0;
    const auto result = std::from_chars(at, elementEnd, value);
    if (result.ec != std::errc() || result.ptr != elementEnd || at == elementEnd) {
        return std::nullopt;
    }
    return value;
}

// Text for display, with floats shortened to six significant digits and missing elements shown as
// '.'.
QString VcfValues::toText() const {
    QString out;
    switch (kind) {
    case Kind::Absent:
        return QStringLiteral(".");
    case Kind::Flag:
        return QStringLiteral("1");
    case Kind::Text:
        return QString::fromUtf8(text);
    case Kind::Integer:
        for (int i = 0; i < integers.size(); ++i) {
            if (i > 0) {
                out.append(QLatin1Char(','));
            }
            out.append(integers[i] ? QString::number(*integers[i]) : QStringLiteral("."));
        }
        return out;
    case Kind::Float:
        for (int i = 0; i < floats.size(); ++i) {
            if (i > 0) {
                out.append(QLatin1Char(','));
            }
            out.append(floats[i] ? formatG(double(*floats[i])) : QStringLiteral("."));
        }
        return out;
    }
    return out;
}

QString VcfGenotype::numbers() const {
    QString out;
    for (int i = 0; i < alleles.size(); ++i) {
        if (i > 0) {
            // Falls back to '/' when `phased` is shorter than the alleles require.
            out.append(i - 1 < phased.size() && phased[i - 1] ? QLatin1Char('|') : QLatin1Char('/'));
        }
        out.append(alleles[i] < 0 ? QStringLiteral(".") : QString::number(alleles[i]));
    }
    return out;
}

// Allele 0 is REF and allele n the nth ALT, so the index into the list is one lower. With REF "A"
// and ALTs "G,T" the unphased alleles 0 and 2 give "A/T". An allele beyond the ALTs, which a GT
// kept as text may have, is shown by its number.
QString VcfGenotype::bases(const QByteArray& ref, const QByteArray& alts) const {
    const QList<QByteArray> altList = alts.split(',');
    QString out;
    for (int i = 0; i < alleles.size(); ++i) {
        if (i > 0) {
            out.append(i - 1 < phased.size() && phased[i - 1] ? QLatin1Char('|') : QLatin1Char('/'));
        }
        const int allele = alleles[i];
        if (allele < 0) {
            out.append(QLatin1Char('.'));
        } else if (allele == 0) {
            out.append(QString::fromUtf8(ref));
        } else if (allele <= altList.size()) {
            out.append(QString::fromUtf8(altList[allele - 1]));
        } else {
            out.append(QString::number(allele));
        }
    }
    return out;
}

} // namespace Gix
