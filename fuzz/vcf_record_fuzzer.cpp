// VcfRecordEncoder and VcfRecord on the columns of one record line from
// QUAL on; the first byte picks the ALT count and whether the header names
// samples. Checks: what encodes reads back, its columns written back encode
// to the same bytes, and its values read without running past them.

#include <QByteArray>
#include <QString>

#include "MorvFormat/vcf/vcfheader.h"
#include "MorvFormat/vcf/vcfrecord.h"
#include "support/fuzzsupport.h"

namespace {

// The declarations cover the Number forms 0, 1, A, R and G, and the types Integer, Float, Flag,
// String and Character, so that differently sized and typed values get encoded.
const char* const kHeaderLines[] = {
    "##fileformat=VCFv4.2",
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">",
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">",
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"dbSNP\">",
    "##INFO=<ID=AA,Number=1,Type=String,Description=\"Ancestral allele\">",
    "##INFO=<ID=ST,Number=1,Type=Character,Description=\"Strand\">",
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">",
    "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Quality\">",
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Depths\">",
    "##FORMAT=<ID=GL,Number=G,Type=Float,Description=\"Likelihoods\">",
    "##FORMAT=<ID=FT,Number=1,Type=String,Description=\"Filter\">",
};

// The column line comes after the declarations and names three samples; without it the header
// names none.
Gix::VcfHeader makeHeader(bool withSamples) {
    Gix::VcfHeader header;
    for (const char* line : kHeaderLines) {
        header.addLine(line);
    }
    if (withSamples) {
        header.addLine("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\tS3");
    }
    return header;
}

// The results are dropped because the reads themselves are the test: an access outside the
// record's bytes is left to the sanitizers. The last number is asked for by size() - 1, which is
// -1 for an empty list. The genotype gets one REF and two ALT alleles whatever the record's ALT
// count, so its allele numbers may exceed the texts given.
void readEverything(const Gix::VcfRecord& record) {
    (void)record.qualText();
    for (const int key : record.infoKeys()) {
        const Gix::VcfValues values = record.info(key);
        (void)values.toText();
        (void)values.number(values.size() - 1);
    }
    for (int sample = 0; sample < record.sampleCount(); ++sample) {
        for (const int key : record.formatKeys()) {
            (void)record.format(key, sample).toText();
        }
        (void)record.genotype(sample).bases("A", "C,G");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is read below, and size - 1 would wrap around for an empty input.
    if (size == 0) {
        return 0;
    }
    // The low seven bits give 0 to 127 ALTs, and a clear top bit asks for samples: 0x02 means 2
    // ALTs with samples, 0x82 means 2 ALTs without.
    const int altCount = data[0] & 0x7F;
    Gix::VcfHeader header = makeHeader((data[0] & 0x80) == 0);
    const QByteArray columns(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    Gix::VcfRecordEncoder encoder(&header);
    Gix::GixVariantRecord first;
    Gix::VcfRecordEncoder::Problems problems;
    QString error;
    // Most refusals are a normal outcome for arbitrary columns, but each must say why. The 7 is an
    // arbitrary chromosome index that has to come back from the record below.
    if (!encoder.encode(columns, altCount, 7, first, problems, error)) {
        FUZZ_CHECK(!error.isEmpty(), QStringLiteral("a refused record gives no error"));
        return 0;
    }
    Gix::VcfRecord record;
    FUZZ_CHECK(record.read(first), QStringLiteral("an encoded record does not read"));
    FUZZ_CHECK(record.chromosomeIndex() == 7, QString::number(record.chromosomeIndex()));
    readEverything(record);

    const QByteArray written = record.vcfColumns(header, true);
    Gix::GixVariantRecord second;
    // The macro evaluates its detail after the condition has failed, so error already holds the
    // reason for this second refusal.
    FUZZ_CHECK(encoder.encode(written, altCount, 7, second, problems, error), error);
    // The encoded bytes are compared, not the text, since the columns written back may be spelled
    // differently from the input. The message gives them in hex because they may hold unprintable
    // bytes.
    FUZZ_CHECK(first.site == second.site,
               QStringLiteral("site differs once written back as ") + QString::fromLatin1(written.toHex()));
    FUZZ_CHECK(first.samples == second.samples,
               QStringLiteral("samples differ once written back as ") + QString::fromLatin1(written.toHex()));

    // Damage past the encoder's bytes: cut anywhere, a record reads or is
    // refused, never past its end.
    Gix::GixVariantRecord cut = first;
    // Samples lose their second half (9 bytes become 4) and the site loses size % 3 bytes, so for
    // a third of the input sizes the site stays whole and the samples alone are damaged.
    cut.samples.truncate(cut.samples.size() / 2);
    cut.site.truncate(cut.site.size() - (size % 3));
    Gix::VcfRecord damaged;
    // Either answer is accepted. A cut record that still reads must also survive having all its
    // values read and its columns written.
    if (damaged.read(cut)) {
        readEverything(damaged);
        (void)damaged.vcfColumns(header, true);
    }
    return 0;
}
