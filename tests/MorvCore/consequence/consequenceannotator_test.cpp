/*
 * Runs ConsequenceAnnotator over a small genome built afresh for each test and compares its
 * entries with written-out expectations. SetUp makes the database and opens it, sequence() turns a
 * chromosome name into an id, and annotate() asks for one record's entries. For the two table
 * tests annotateFile() reads a whole VCF file, describe() turns an entry into one line of text,
 * and expectEntries() compares the lines under the listed keys. The remaining tests look at allele
 * order, codons, switching between chromosomes and gene naming.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include <memory>
#include <vector>

#include "GixCore/dbi/gixdatatype.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvCore/createdatabasesettings.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "morvcoretest.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

// The fields of an ANN entry but the allele and the gene's and transcript's
// names: "terms|impact|rank|HGVS.c|HGVS.p|cDNA|CDS|AA|distance|messages".
QString describe(const TranscriptConsequence& entry) {
    // Positions count from 1, so 0 or less means that none applies and gives an empty field: 49 of
    // 450 becomes "49/450", while 0 of 450 becomes "". The length alone is not shown.
    const auto pair = [](qint64 position, qint64 length) {
        return position > 0 ? QStringLiteral("%1/%2").arg(position).arg(length) : QString();
    };
    // Empty fields keep their bars, so ten fields come out with nine bars whatever is missing.
    // Distance has a rule of its own: 0 is printed and a negative number means none, unlike the
    // positions, where 0 is already none.
    return QStringList{ConsequenceTerms::joined(entry.terms),
                       Impacts::word(entry.impact),
                       pair(entry.rank, entry.rankCount),
                       entry.hgvsC,
                       entry.hgvsP,
                       pair(entry.cdnaPosition, entry.cdnaLength),
                       pair(entry.cdsPosition, entry.cdsLength),
                       pair(entry.proteinPosition, entry.proteinLength),
                       entry.distance >= 0 ? QString::number(entry.distance) : QString(),
                       entry.messages.join(QLatin1Char('&'))}
        .join(QLatin1Char('|'));
}

// The genome of tests/data/consequence (chr1: ALPHA on the plus strand,
// three exons, its coding segments in phases 0, 2, 2; BETA on the minus
// strand; the non-coding GAMMA and DELTA; chrM: MTG, read with the
// mitochondrial code), made as the program makes genome databases.
class ConsequenceAnnotatorTest : public MorvCoreTest {
protected:
    // Goes through the program's own import task rather than filling tables by hand, so the
    // annotator reads transcripts, phases and strands as an import stores them.
    void SetUp() override {
        const QString path = filePath(QStringLiteral("genome.morvdb"));
        CreateDatabaseSettings settings;
        settings.databaseUrl = GUrl(path);
        settings.inputs = {ChromosomeInput{QStringLiteral("genome"),
                                           GUrl(testDataPath(QStringLiteral("consequence/genome.fa"))),
                                           {}}};
        settings.annotationUrls = {GUrl(testDataPath(QStringLiteral("consequence/genes.gtf")))};
        // The run gives back an error text, empty on success. Asserting on it here keeps a failed
        // import from showing up later as a puzzling failure to open the database.
        ASSERT_EQ(QString(), tasks.run(new CreateDatabaseTask(settings)));
        GixOpStatusImpl os;
        genome = GixDbiConnection(ref(path), false, os);
        // The annotator below takes its dbi from this connection, so a failed opening has to end
        // the set-up first.
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
        annotator = std::make_unique<ConsequenceAnnotator>(genome.dbi);
    }

    // Gives the id of the first sequence object with that name. A missing name is recorded with
    // EXPECT, since ASSERT cannot be used in a function that returns a value; the caller then gets
    // a default id and the test has failed already.
    GixDataId sequence(const QString& name) {
        GixOpStatusImpl os;
        std::unique_ptr<GixDbiIterator<GixDataId>> ids =
            genome.dbi->getObjectDbi()->getObjectsByVisualName(name, GixDataTypes::Sequence, os);
        EXPECT_TRUE(ids != nullptr && ids->hasNext()) << name.toStdString();
        return ids != nullptr && ids->hasNext() ? ids->next() : GixDataId();
    }

    // One record at a time, with the position counted from 1 as in a VCF file and the alternative
    // alleles in the record's order. An error is recorded and the entries are handed back all the
    // same, so the caller's own checks still run.
    VariantConsequences annotate(const QString& chromosome, qint64 position, const QByteArray& ref,
                                 const QList<QByteArray>& alts) {
        GixOpStatusImpl os;
        const VariantConsequences entries = annotator->annotate(sequence(chromosome), position, ref, alts, os);
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        return entries;
    }

    // Every entry of the records of `vcfName`, in the file's order, keyed
    // "CHROM POS ALLELE FEATURE".
    QMap<QString, QStringList> annotateFile(const QString& vcfName) {
        QFile file(testDataPath(QStringLiteral("consequence/") + vcfName));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QMap<QString, QStringList> found;
        while (!file.atEnd()) {
            // Trimming takes off the line end, which would otherwise stay on the last column of
            // the line.
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#')) {
                continue;
            }
            // Columns 0, 1, 3 and 4 are used: CHROM, POS, REF and ALT. ALT is split at its commas,
            // so one record with two alleles is annotated in one call and its entries are told
            // apart by their allele in the key.
            const QList<QByteArray> fields = line.split('\t');
            const QString chromosome = QString::fromLatin1(fields.at(0));
            for (const TranscriptConsequence& entry :
                 annotate(chromosome, fields.at(1).toLongLong(), fields.at(3), fields.at(4).split(','))) {
                // Appends rather than assigns, since one allele and transcript can have two
                // entries: "chr1 207 A ALPHA.1" holds the gained start codon and then the plain
                // UTR entry.
                found[QStringLiteral("%1 %2 %3 %4")
                          .arg(chromosome, QString::fromLatin1(fields.at(1)), QString::fromLatin1(entry.allele),
                               entry.featureId)]
                    .append(describe(entry));
            }
        }
        return found;
    }

    // One allele's entry for one feature of a record, as describe() words
    // it.
    struct Expected {
        const char* chromosome;
        // Counted from 1, as in the VCF file; it becomes part of the key, so it is the record's
        // POS and not the first changed base.
        int position;
        const char* allele;
        // The transcript's id or, between genes, the two neighbours joined, such as
        // "CHR_START-G_ALPHA" or "G_GAMMA-G_DELTA".
        const char* feature;
        const char* expected;
    };

    // The entries of `vcfName` for each record, allele and feature that
    // `cases` name are those listed there, in their order.
    void expectEntries(const QString& vcfName, const std::vector<Expected>& cases) {
        // The file is annotated once and the table is grouped by the same key, so rows that share
        // a key become one list whose order counts.
        const QMap<QString, QStringList> found = annotateFile(vcfName);
        QMap<QString, QStringList> expected;
        for (const Expected& c : cases) {
            // Has to be put together just as in annotateFile(), blank for blank, or the lookup
            // below finds nothing.
            expected[QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(c.chromosome)).arg(c.position).arg(
                         QLatin1String(c.allele), QLatin1String(c.feature))]
                .append(QLatin1String(c.expected));
        }
        // Goes through the expected keys alone: entries under other keys, such as the distant
        // gene's downstream entry, do not fail the test. Under a listed key the whole list is
        // compared, so an additional entry does fail it, and a key that was not found compares as
        // an empty list.
        for (auto entry = expected.cbegin(); entry != expected.cend(); ++entry) {
            EXPECT_EQ(entry.value(), found.value(entry.key())) << entry.key().toStdString();
        }
    }

    // Declared before the annotator because members are destroyed in reverse order: the annotator
    // goes first, while the connection whose dbi it was given is still there.
    GixDbiConnection genome;
    std::unique_ptr<ConsequenceAnnotator> annotator;
};

// What SnpEff 5.1 writes for the same records, built from the same FASTA
// and GTF (`snpEff build -gtf22`, chrM given the vertebrate mitochondrial
// code), but for the word intergenic_variant (SnpEff: intergenic_region).
TEST_F(ConsequenceAnnotatorTest, SnvsGetTheTermsNamesAndPositionsOfTheAnnField) {
    // The numbers follow from the layout. ALPHA runs from 201 to 900 and its start codon is at
    // 249, so position 150 is 150 - 249 = c.-99, at distance 201 - 150 = 51. Position 298 is c.50
    // (298 - 248), cDNA 98 (298 - 200) and amino acid 17 (49 / 3 + 1). BETA counts down from 1700,
    // so 1350 is c.151 and its bases are complemented: T>A in the file is A>T in the name. Introns
    // are ranked among introns, hence 1/2 in a transcript of three exons.
    const std::vector<Expected> cases = {
        {"chr1", 150, "T", "ALPHA.1", "upstream_gene_variant|MODIFIER||c.-99G>T|||||51|"},
        {"chr1", 150, "T", "CHR_START-G_ALPHA", "intergenic_variant|MODIFIER||n.150G>T||||||"},
        // A start codon gained in the 5' UTR is an entry of its own.
        {"chr1", 207, "A", "ALPHA.1", "5_prime_UTR_premature_start_codon_gain_variant|LOW|1/3|c.-42C>A||||||"},
        {"chr1", 207, "A", "ALPHA.1", "5_prime_UTR_variant|MODIFIER|1/3|c.-42C>A|||||42|"},
        {"chr1", 230, "T", "ALPHA.1", "5_prime_UTR_variant|MODIFIER|1/3|c.-19G>T|||||19|"},
        // ATG to CTG and TTG, which may start translation too, and to GTG.
        {"chr1", 249, "C", "ALPHA.1", "initiator_codon_variant|LOW|1/3|c.1A>C|p.Met1?|49/450|1/321|1/106||"},
        {"chr1", 249, "G", "ALPHA.1", "start_lost|HIGH|1/3|c.1A>G|p.Met1?|49/450|1/321|1/106||"},
        {"chr1", 298, "C", "ALPHA.1",
         "missense_variant&splice_region_variant|MODERATE|1/3|c.50A>C|p.His17Pro|98/450|50/321|17/106||"},
        {"chr1", 301, "T", "ALPHA.1", "splice_donor_variant&intron_variant|HIGH|1/2|c.52+1G>T||||||"},
        {"chr1", 303, "A", "ALPHA.1", "splice_region_variant&intron_variant|LOW|1/2|c.52+3T>A||||||"},
        {"chr1", 390, "A", "ALPHA.1", "intron_variant|MODIFIER|1/2|c.53-11T>A||||||"},
        {"chr1", 400, "T", "ALPHA.1", "splice_acceptor_variant&intron_variant|HIGH|1/2|c.53-1G>T||||||"},
        // The codon begun in exon 1 (phase 2 in exon 2).
        {"chr1", 401, "G", "ALPHA.1",
         "missense_variant&splice_region_variant|MODERATE|2/3|c.53C>G|p.Thr18Arg|101/450|53/321|18/106||"},
        {"chr1", 418, "T", "ALPHA.1", "stop_gained|HIGH|2/3|c.70G>T|p.Glu24*|118/450|70/321|24/106||"},
        {"chr1", 500, "G", "ALPHA.1", "missense_variant|MODERATE|2/3|c.152C>G|p.Thr51Ser|200/450|152/321|51/106||"},
        {"chr1", 817, "C", "ALPHA.1", "stop_lost|HIGH|3/3|c.319T>C|p.Ter107Glnext*?|367/450|319/321|107/106||"},
        {"chr1", 819, "G", "ALPHA.1", "stop_retained_variant|LOW|3/3|c.321A>G|p.Ter107=|369/450|321/321|107/106||"},
        // The splice region at the transcript's 3' end, in an entry of its own.
        {"chr1", 898, "T", "ALPHA.1", "splice_region_variant|LOW|3/3|c.*79G>T||||||"},
        {"chr1", 898, "T", "ALPHA.1", "3_prime_UTR_variant|MODIFIER|3/3|c.*79G>T|||||79|"},
        {"chr1", 950, "A", "ALPHA.1", "downstream_gene_variant|MODIFIER||c.*131T>A|||||50|"},
        {"chr1", 1760, "G", "BETA.1", "upstream_gene_variant|MODIFIER||c.-60G>C|||||10|"},
        {"chr1", 1720, "C", "BETA.1", "5_prime_UTR_variant|MODIFIER|1/2|c.-20T>G|||||20|"},
        {"chr1", 1700, "A", "BETA.1", "initiator_codon_variant|LOW|1/2|c.1A>T|p.Met1?|51/350|1/201|1/66||"},
        {"chr1", 1650, "G", "BETA.1", "synonymous_variant|LOW|1/2|c.51G>C|p.Gly17=|101/350|51/201|17/66||"},
        {"chr1", 1600, "G", "BETA.1", "splice_donor_variant&intron_variant|HIGH|1/1|c.100+1G>C||||||"},
        {"chr1", 1402, "A", "BETA.1", "splice_acceptor_variant&intron_variant|HIGH|1/1|c.101-2A>T||||||"},
        {"chr1", 1350, "A", "BETA.1", "missense_variant|MODERATE|2/2|c.151A>T|p.Ile51Leu|201/350|151/201|51/66||"},
        {"chr1", 1250, "C", "BETA.1", "3_prime_UTR_variant|MODIFIER|2/2|c.*50T>G|||||50|"},
        {"chr1", 1100, "T", "BETA.1", "downstream_gene_variant|MODIFIER||c.*200C>A|||||101|"},
        {"chr1", 2250, "A", "GAMMA.1", "non_coding_transcript_exon_variant|MODIFIER|1/2|n.50T>A||||||"},
        {"chr1", 2301, "T", "GAMMA.1", "splice_donor_variant&intron_variant|HIGH|1/1|n.100+1G>T||||||"},
        {"chr1", 2350, "A", "GAMMA.1", "intron_variant|MODIFIER|1/1|n.100+50T>A||||||"},
        {"chr1", 4000, "A", "G_GAMMA-G_DELTA", "intergenic_variant|MODIFIER||n.4000T>A||||||"},
        // TGA is tryptophan and AGA a stop in the mitochondrial code.
        {"chrM", 128, "C", "MTG.1", "missense_variant|MODERATE|1/1|c.28T>C|p.Trp10Arg|28/300|28/300|10/99||"},
        {"chrM", 130, "G", "MTG.1", "synonymous_variant|LOW|1/1|c.30A>G|p.Trp10=|30/300|30/300|10/99||"},
        {"chrM", 398, "T", "MTG.1",
         "stop_lost&splice_region_variant|HIGH|1/1|c.298A>T|p.Ter100Trpext*?|298/300|298/300|100/99||"},
    };
    // The two rows for chr1 207 share a key, so their order in the table matters: the LOW entry
    // for the gained start codon has to come before the MODIFIER entry for the UTR. The same holds
    // for the two rows at 898.
    expectEntries(QStringLiteral("snvs.vcf"), cases);
}

// Insertions, deletions and MNVs as SnpEff 5.1 names them: an indel of a
// plus-strand transcript moved to its 3' end (INFO_REALIGN_3_PRIME), one of
// a minus-strand transcript left where the VCF puts it; the coding terms
// from the changed codons; a deletion of a whole exon an exon loss.
TEST_F(ConsequenceAnnotatorTest, IndelsAndMnvsGetTheTermsNamesAndPositionsOfTheAnnField) {
    // POS is the base before an indel, so the deletion at 249 removes 250 and 251 and is named
    // c.2_3. The insertion at 251 puts a C before c.4, itself a C; moved to its 3' end it follows
    // c.4, so it is c.4dupC with CDS position 5 and amino acid 2 ((5 - 1) / 3 + 1), and its
    // message says it was moved. On the minus strand the deletion at 1606 removes 1607 to 1612,
    // which is c.94 back to c.89 (1701 - position).
    const std::vector<Expected> cases = {
        {"chr1", 150, "GAG", "CHR_START-G_ALPHA", "intergenic_variant|MODIFIER||n.150_151insAG||||||"},
        {"chr1", 240, "GCTA", "ALPHA.1", "5_prime_UTR_variant|MODIFIER|1/3|c.-7_-6insACT|||||6|INFO_REALIGN_3_PRIME"},
        {"chr1", 248, "A", "ALPHA.1",
         "start_lost&conservative_inframe_deletion|HIGH|1/3|c.1_6delATGCAG|p.Met1_Gln2del|49/450|1/321|1/106||"},
        {"chr1", 249, "A", "ALPHA.1", "frameshift_variant&start_lost|HIGH|1/3|c.2_3delTG|p.Met1fs|50/450|2/321|1/106||"},
        {"chr1", 250, "ATG", "ALPHA.1", "start_lost|HIGH|1/3|c.2_4delTGCinsATG|p.MetGln1?|50/450|2/321|1/106||"},
        {"chr1", 251, "GC", "ALPHA.1",
         "frameshift_variant|HIGH|1/3|c.4dupC|p.Gln2fs|53/450|5/321|2/106||INFO_REALIGN_3_PRIME"},
        {"chr1", 252, "CTT", "ALPHA.1", "missense_variant|MODERATE|1/3|c.5_6delAGinsTT|p.Gln2Leu|53/450|5/321|2/106||"},
        {"chr1", 253, "A", "ALPHA.1", "frameshift_variant|HIGH|1/3|c.6_7delGG|p.Gln2fs|54/450|6/321|2/106||"},
        {"chr1", 255, "GAT", "ALPHA.1", "frameshift_variant|HIGH|1/3|c.7_8insAT|p.Ala3fs|56/450|8/321|3/106||"},
        // The first amino acid the shifted frame changes is the next one.
        {"chr1", 256, "C", "ALPHA.1", "frameshift_variant|HIGH|1/3|c.9delA|p.Ala4fs|57/450|9/321|3/106||"},
        {"chr1", 260, "A", "ALPHA.1",
         "conservative_inframe_deletion|MODERATE|1/3|c.13_15delAGG|p.Arg5del|61/450|13/321|5/106||"},
        {"chr1", 299, "C", "ALPHA.1",
         "frameshift_variant&splice_donor_variant&splice_region_variant&intron_variant|HIGH|1/3|c.52_52+1delAG|"
         "p.Thr18fs|100/450|52/321|18/106||"},
        {"chr1", 311, "TGCC", "ALPHA.1", "intron_variant|MODIFIER|1/2|c.52+11_52+12insGCC||||||"},
        {"chr1", 390, "T", "ALPHA.1",
         "exon_loss_variant&splice_acceptor_variant&splice_donor_variant&splice_region_variant&intron_variant|HIGH|"
         "2/3|c.53-10_202+10del||||||"},
        {"chr1", 500, "CGTC", "ALPHA.1",
         "disruptive_inframe_insertion|MODERATE|2/3|c.152_153insGTC|p.Thr51_Leu52insSer|201/450|153/321|51/106||"},
        {"chr1", 503, "T", "ALPHA.1",
         "disruptive_inframe_deletion|MODERATE|2/3|c.156_161delTGTGCG|p.Val53_Arg54del|204/450|156/321|52/106||"},
        {"chr1", 558, "A", "ALPHA.1", "intron_variant|MODIFIER|2/2|c.202+9_202+11delATA||||||"},
        {"chr1", 698, "TAGC", "ALPHA.1",
         "conservative_inframe_insertion&splice_region_variant|MODERATE|3/3|c.203-1_204dupGCA|p.Ala68dup|253/450|"
         "205/321|69/106||INFO_REALIGN_3_PRIME"},
        {"chr1", 705, "GTA", "ALPHA.1",
         "frameshift_variant&stop_gained|HIGH|3/3|c.207_208insTA|p.Thr70fs|256/450|208/321|70/106||"},
        {"chr1", 814, "C", "ALPHA.1",
         "stop_lost&disruptive_inframe_deletion|HIGH|3/3|c.317_319delTAT|p.Leu106_Ter107delinsGln|365/450|317/321|"
         "106/106||"},
        {"chr1", 819, "AG", "ALPHA.1", "3_prime_UTR_variant|MODIFIER|3/3|c.*1dupG|||||2|INFO_REALIGN_3_PRIME"},
        {"chr1", 246, "CAA", "BETA.1", "downstream_gene_variant|MODIFIER||c.*1052_*1053dupTT|||||954|"},
        {"chr1", 1303, "T", "BETA.1",
         "conservative_inframe_deletion|MODERATE|2/2|c.192_197delACCGTT|p.Pro65_Leu66del|247/350|192/201|64/66||"},
        {"chr1", 1392, "TT", "BETA.1",
         "missense_variant|MODERATE|2/2|c.108_109delCCinsAA|p.HisPro36GlnThr|159/350|108/201|36/66||"},
        // Its first base is intronic: no cDNA position.
        {"chr1", 1596, "G", "BETA.1",
         "frameshift_variant&splice_donor_variant&splice_region_variant&intron_variant|HIGH|1/2|c.99_100+4delGAGTCT|"
         "p.Arg34fs||99/201|33/66||"},
        {"chr1", 1600, "CAAG", "BETA.1",
         "stop_gained&conservative_inframe_insertion&splice_region_variant|HIGH|1/2|c.100_100+1insCTT|"
         "p.Arg34delinsThrTer|150/350|100/201|34/66||"},
        {"chr1", 1604, "ATGG", "BETA.1",
         "conservative_inframe_insertion|MODERATE|1/2|c.96_97insCCA|p.Val32_Ser33insPro|146/350|96/201|32/66||"},
        {"chr1", 1606, "A", "BETA.1",
         "disruptive_inframe_deletion|MODERATE|1/2|c.89_94delCTTGTG|p.Thr30_Val32delinsIle|144/350|89/201|30/66||"},
        {"chr1", 1699, "A", "BETA.1", "frameshift_variant&start_lost|HIGH|1/2|c.1delA|p.Met1fs|51/350|1/201|1/66||"},
        {"chr1", 2250, "T", "GAMMA.1", "non_coding_transcript_exon_variant|MODIFIER|1/2|n.51_53delGCC||||||"},
        {"chrM", 150, "G", "MTG.1", "frameshift_variant|HIGH|1/1|c.51delG|p.Tyr18fs|51/300|51/300|17/99||"},
        {"chrM", 160, "AAAA", "MTG.1",
         "conservative_inframe_insertion|MODERATE|1/1|c.60_61insAAA|p.Ser20_Trp21insLys|61/300|61/300|21/99||"},
    };
    // The exon loss at 390 removes 391 to 560, while exon 2 is 401 to 550: ten intron bases go on
    // either side, hence c.53-10_202+10. Its name ends in "del" without the bases, where the
    // shorter deletions list theirs.
    expectEntries(QStringLiteral("indels.vcf"), cases);
}

// Entries come by allele, each allele's most severe first; an allele that
// is no sequence gets none, and the codons are read on the transcript's
// strand.
TEST_F(ConsequenceAnnotatorTest, AllelesComeInOrderWithTheirCodonsAndSymbolicOnesGetNone) {
    // Position 260 is c.12 (260 - 248), the third base of codon 4, so A>C turns gcA into gcC and
    // both read as alanine. The symbolic allele and the star stand between the two real alleles,
    // so that the numbering of the alleles after them is tested too.
    const VariantConsequences entries = annotate(QStringLiteral("chr1"), 260, "A", {"C", "<DEL>", "*", "G"});
    ASSERT_FALSE(entries.isEmpty());
    QList<int> alleles;
    for (const TranscriptConsequence& entry : entries) {
        // Notes an index when it differs from the one before. An allele whose entries were split
        // by another's would be listed twice, so the comparison below checks the grouping as well
        // as the order.
        if (alleles.isEmpty() || alleles.last() != entry.alleleIndex) {
            alleles.append(entry.alleleIndex);
        }
    }
    // The last allele keeps index 3, its place among the record's alleles, although the two before
    // it gave no entries.
    EXPECT_EQ((QList<int>{0, 3}), alleles);
    EXPECT_EQ(QByteArray("C"), entries.first().allele);
    EXPECT_EQ(QStringLiteral("ALPHA.1"), entries.first().featureId);
    EXPECT_EQ((QList<ConsequenceTerm>{ConsequenceTerm::Synonymous}), entries.first().terms);
    EXPECT_EQ(QStringLiteral("gcA/gcC"), entries.first().codonChange);
    EXPECT_EQ(QStringLiteral("A"), entries.first().aminoAcidChange);

    // BETA is read backwards, so T>A in the file is A>T in the codon. c.151 is the first base of
    // codon 51 (150 / 3 + 1), which makes it Ata to Tta, isoleucine to leucine.
    const VariantConsequences minus = annotate(QStringLiteral("chr1"), 1350, "T", {"A"});
    ASSERT_FALSE(minus.isEmpty());
    EXPECT_EQ(QStringLiteral("BETA.1"), minus.first().featureId);
    EXPECT_EQ(QStringLiteral("Ata/Tta"), minus.first().codonChange);
    EXPECT_EQ(QStringLiteral("I/L"), minus.first().aminoAcidChange);
}

// Going back to a chromosome annotated before gives what it gave then.
TEST_F(ConsequenceAnnotatorTest, ChromosomesAnnotatedInTurnGiveTheSameEntries) {
    // The feature's id is put in front because describe() leaves it out, and without it two
    // transcripts with like consequences would look the same.
    const auto described = [this](const QString& chromosome, qint64 position, const QByteArray& ref,
                                  const QByteArray& alt) {
        QStringList entries;
        for (const TranscriptConsequence& entry : annotate(chromosome, position, ref, {alt})) {
            entries.append(entry.featureId + QLatin1Char(' ') + describe(entry));
        }
        return entries;
    };
    const QStringList first = described(QStringLiteral("chr1"), 1350, "T", "A");
    const QStringList mitochondrial = described(QStringLiteral("chrM"), 130, "A", "G");
    // The five calls go chr1, chrM, chr1, chrM, chr1 through one annotator, so anything it keeps
    // from one chromosome, its genetic code included, would show in the next answer, whichever way
    // the switch goes.
    EXPECT_EQ(first, described(QStringLiteral("chr1"), 1350, "T", "A"));
    EXPECT_EQ(mitochondrial, described(QStringLiteral("chrM"), 130, "A", "G"));
    EXPECT_EQ(first, described(QStringLiteral("chr1"), 1350, "T", "A"));
    // Two empty lists are equal too, so the comparisons above mean something only if there were
    // entries.
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(mitochondrial.isEmpty());
    // c.30A>G turns TGA into TGG, which is synonymous in the mitochondrial code alone; in the
    // standard code TGA is a stop. This shows that the code was taken from chrM and not kept from
    // chr1.
    EXPECT_TRUE(mitochondrial.first().startsWith(QStringLiteral("MTG.1 synonymous_variant"))) << mitochondrial.first().toStdString();
}

// A gene of the gene format is named by its GN, its description being no
// name; its accession is its id.
TEST_F(ConsequenceAnnotatorTest, GeneFormatGenesAreNamedByTheirName) {
    // Uses a database of its own, since the fixture's genes come from a GTF file and not from the
    // gene format.
    const QString path = createGenome(QStringLiteral("genes.morvdb"));
    GixOpStatusImpl os;
    GixDbiConnection connection(ref(path), false, os);
    ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    std::unique_ptr<GixDbiIterator<GixDataId>> ids =
        connection.dbi->getObjectDbi()->getObjectsByVisualName(QStringLiteral("chr1"), GixDataTypes::Sequence, os);
    ASSERT_TRUE(ids != nullptr && ids->hasNext());
    // Needs an annotator of its own too, as the fixture's was given the dbi of the other database.
    ConsequenceAnnotator geneFormat(connection.dbi);
    const VariantConsequences entries = geneFormat.annotate(ids->next(), 5, "N", {"A"}, os);
    ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    // Looked up by its id, so the test does not depend on how many features have an entry for
    // position 5 or on their order.
    const auto gene1 = std::find_if(entries.cbegin(), entries.cend(),
                                    [](const TranscriptConsequence& entry) { return entry.featureId == QLatin1String("GENE1"); });
    // Asserted because the checks below read through the iterator, which must not be the end.
    ASSERT_NE(entries.cend(), gene1);
    EXPECT_EQ(QStringLiteral("GENE1"), gene1->geneName);
    EXPECT_EQ(QStringLiteral("ACC1"), gene1->geneId);
}

} // namespace
} // namespace Gix
