#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixregion.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "support/scopeddbiregistry.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {

class GixDbi;
class Session;

inline void PrintTo(const GixRegion& region, std::ostream* out) {
    *out << '(' << region.start << ", " << region.length << ')';
}

// One line of a VCF fixture.
struct SnpLine {
    QString chromosome;
    qint64 position = 0;
    QString id;
};

// Real genome and session databases in a temporary directory, and the
// built-in filters in a registry published in the application context.
// The genome has chr1 (tests/data/filters/chr1.gene: GENEA on the direct
// strand, GENEB overlapping it on the reverse strand, GENEC without exons)
// and chr2 (chr2.gene: GENED), each of 100,000 bases 'A'.
class FiltersTest : public ::testing::Test {
protected:
    FiltersTest();
    ~FiltersTest() override;

    // Creates the genome database once and returns its path.
    QString genomePath();
    // Makes the sessions made from now on be over a genome database of
    // tests/data/consequence: chr1.fa with the coding transcripts of
    // chr1.gtf (GENEP on the direct strand, GENEQ on the reverse one),
    // whose SNPs snps.vcf lists one of each kind of consequence. Returns its
    // path.
    QString useCodingGenome();
    // tests/data/consequence/snps.vcf.
    static QByteArray codingSnps();
    // A genome database `fileName` in the temporary directory with one
    // sequence per name, holding the genes of tests/data/filters/<name>.gene;
    // returns its path.
    QString createGenome(const QString& fileName, const QStringList& chromosomes);
    static GixDataId sequenceId(GixDbi* genome, const QString& name);

    static QByteArray vcf(const QList<SnpLine>& lines);
    // The SHA-256 of the file's bytes, to tell whether anything wrote it.
    static QByteArray fileHash(const QString& path);
    // A session over genomePath() with one imported VCF file per entry of
    // `vcfFiles`, in order; fails the test when it cannot be made.
    QString createSession(const QString& name, const QList<QByteArray>& vcfFiles);
    std::unique_ptr<Session> loadSession(const QString& path);

    QTemporaryDir dir;
    ScopedIOAdapterRegistry ioRegistry;
    ScopedDbiRegistry dbiRegistry;
    VariationFilterRegistry filterRegistry;

private:
    QString genome;
};

} // namespace Gix
