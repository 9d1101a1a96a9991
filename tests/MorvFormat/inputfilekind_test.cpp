/*
 * Checks how guessInputFileKind tells the kind of a file from its content and its name. Small
 * samples of several formats stand at the top as constants; the fixture writes them to a temporary
 * folder under the name of each case, compressed where the name ends in .gz. The table then shows
 * which of the two, content or name, decides.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "MorvFormat/inputfilekind.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {

// GoogleTest finds this function through the namespace of the enum, so it has to stand in Gix and
// not in the unnamed namespace below. The names are picked by enum value: their order must follow
// the enum, and a new kind needs an entry here.
void PrintTo(InputFileKind kind, std::ostream* out) {
    static const char* const names[] = {"Unknown", "Session", "GenomeDatabase", "Fasta",
                                        "Annotation", "Vcf", "SimpleSnp"};
    *out << names[static_cast<int>(kind)];
}

namespace {

// The length is passed because the text holds zero bytes, at which a plain C string would end: 16
// bytes up to and including the first zero, then 4 more.
const QByteArray kSqliteHead = QByteArray("SQLite format 3\0\x10\x00\x01\x01", 20) + QByteArray(100, '\0');
const QByteArray kVcf =
    "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\nchr1\t5\t.\tA\tG\t50\tPASS\t.\n";
const QByteArray kSimpleSnp = "# simple SNP file\nchr1\t1\t1\tA\tG\nchr1\t2\t2\tC\tT\n";
const QByteArray kBed6 = "chr1\t11873\t14409\tNR_046018.2\t0\t+\n";
const QByteArray kBed12 = "chr1\t11873\t14409\tNR_046018.2\t0\t+\t14409\t14409\t0\t3\t354,109,1189,\t0,739,1347,";
const QByteArray kGtf = "chr1\tHAVANA\texon\t11869\t12227\t.\t+\t.\tgene_id \"G1\"; transcript_id \"T1\";\n";

class InputFileKindTest : public ::testing::Test {
protected:
    // Files named ".gz" are written compressed.
    QString write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        if (name.endsWith(QLatin1String(".gz"))) {
            return writeThroughAdapter(path, content);
        }
        QFile file(path);
        // A failed open is an EXPECT because ASSERT macros return without a value, which a
        // function returning a path cannot do.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
        return path;
    }

    ScopedIOAdapterRegistry registry;
    QTemporaryDir dir;
};

TEST_F(InputFileKindTest, ContentDecidesWhereItSpeaksAndTheNameWhereItDoesNot) {
    struct Case {
        const char* name;
        QByteArray content;
        InputFileKind expected;
    };
    // Upper-case extensions count too, as .FNA and .MORVDB show. A byte order mark or blank lines
    // before the '>' do not hide FASTA. Text that fits no format leaves the choice to the name, as
    // in notes.morvs, but the binary bytes in calls.vcf make the file unknown.
    const std::vector<Case> cases = {
        {"chr1.txt", ">chr1\nACGT\n", InputFileKind::Fasta},
        {"chr1", "\n\n>chr1 first\nACGT\n", InputFileKind::Fasta},
        {"chr1.fa.gz", ">chr1\nACGT\n", InputFileKind::Fasta},
        {"chr1.txt", "\xef\xbb\xbf>chr1\nACGT\n", InputFileKind::Fasta},
        {"chr1.FNA", "ACGT\n", InputFileKind::Fasta},
        {"calls.txt", kVcf, InputFileKind::Vcf},
        {"calls.vcf.gz", kVcf, InputFileKind::Vcf},
        {"calls.snp", kVcf, InputFileKind::Vcf},
        // A Simple SNP line reads as BED3+, so only the name tells these apart.
        {"calls.vcf", kSimpleSnp, InputFileKind::Vcf},
        {"calls.bed", kSimpleSnp, InputFileKind::Annotation},
        {"calls.txt", kSimpleSnp, InputFileKind::SimpleSnp},
        {"calls", kBed6, InputFileKind::SimpleSnp},
        {"genes.txt", "track name=genes\n" + kBed12, InputFileKind::Annotation},
        {"genes.txt", kGtf, InputFileKind::Annotation},
        {"genes.vcf", kGtf, InputFileKind::Annotation},
        {"genes", "##gff-version 3\n", InputFileKind::Annotation},
        {"chr1.txt", "#chr1 17 bp\nGN G1 ~ DE d ~ > x\n", InputFileKind::Annotation},
        {"genes.gff3.gz", "", InputFileKind::Annotation},
        {"genes.gene", "", InputFileKind::Annotation},
        {"demo.morvs", kSqliteHead, InputFileKind::Session},
        {"genome.MORVDB", kSqliteHead, InputFileKind::GenomeDatabase},
        // Telling a session from a database needs the storage layer.
        {"other.sqlite", kSqliteHead, InputFileKind::Unknown},
        {"notes.morvs", "plain text", InputFileKind::Session},
        {"calls.vcf", QByteArray("\x01\x02\x03\x00", 4), InputFileKind::Unknown},
        // Gzip content is read as gzip whatever the name; a member cut short
        // after its header holds no text, so the name decides.
        {"calls.vcf", QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8), InputFileKind::Vcf},
        {"empty.txt", "", InputFileKind::Unknown},
        {"empty.VCF", "", InputFileKind::Vcf},
    };
    for (const Case& c : cases) {
        const QString path = write(QLatin1String(c.name), c.content);
        EXPECT_EQ(c.expected, guessInputFileKind(path)) << c.name << ": " << c.content.left(40).toStdString();
        QFile::remove(path);
    }
}

TEST_F(InputFileKindTest, WhatCannotBeReadIsUnknownWhateverItsName) {
    EXPECT_EQ(InputFileKind::Unknown, guessInputFileKind(dir.filePath(QStringLiteral("missing.vcf"))));
    // A folder with a session's extension: the name alone must not be enough.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.morvs")));
    EXPECT_EQ(InputFileKind::Unknown, guessInputFileKind(dir.filePath(QStringLiteral("folder.morvs"))));
    EXPECT_EQ(InputFileKind::Unknown, guessInputFileKind(QString()));
}

} // namespace
} // namespace Gix
