/*
 * Annotates one set of variants with both ConsequenceAnnotator and SnpEff and compares the
 * answers. Both sides are brought into the same shape, Answers: parseAnn() reads SnpEff's ANN
 * text, morvAnswers() converts Morv's entries, and addAnswer() merges and sorts for both. SnpEff's
 * answers then pass through the table of conventions before compare() lists what still differs.
 * SnpEff runs once for the whole binary, while Morv's database is made anew for each test and
 * annotation file. The record's ID ties the two sides together, so it has to be unique in the
 * fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvCore/createdatabasesettings.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "morvcoretest.h"

// tests/data/consequence/snpeff holds a genome, its annotation and variants
// placed for every consequence (make-fixture.py writes them; each record's
// ID names the consequence it was placed for). SnpEff, given the same FASTA
// and GTF, is the oracle: every (variant, allele, transcript) must get the
// same terms, impact, HGVS names, rank, positions, distance, gene and
// messages from ConsequenceAnnotator, but where Morv keeps a convention of
// its own, which the table below names.

namespace Gix {
namespace {

QString fixturePath(const char* name) {
    return testDataPath(QStringLiteral("consequence/snpeff/") + QLatin1String(name));
}

// A file that cannot be opened reads as empty, so the callers see no lines rather than an error.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One record of variants.vcf.
struct VcfRecord {
    QString chromosome;
    qint64 position = 0;
    // What the record was placed for: "missense_variant:ALPHA".
    QString id;
    QByteArray ref;
    QList<QByteArray> alts;
};

// Reads the first five columns but asks for eight, the fixed columns of a VCF line up to INFO.
// That also drops the empty piece that split() leaves after the last line end.
QList<VcfRecord> fixtureRecords() {
    QList<VcfRecord> records;
    for (const QByteArray& line : readAll(fixturePath("variants.vcf")).split('\n')) {
        const QList<QByteArray> columns = line.split('\t');
        if (line.startsWith('#') || columns.size() < 8) {
            continue;
        }
        records.append({QString::fromLatin1(columns[0]), columns[1].toLongLong(), QString::fromLatin1(columns[2]),
                        columns[3], columns[4].split(',')});
    }
    return records;
}

// What one annotator says of one allele and transcript, as ANN writes it.
struct Answer {
    // Sorted by addAnswer(), so that comparing two lists compares them as sets.
    QStringList terms;
    QString impact;
    QString hgvsC;
    QString hgvsP;
    // Rank/count, cDNA.pos/length, CDS.pos/length, AA.pos/length, Distance,
    // Gene_Name, Gene_ID and Feature_ID, as ANN writes them.
    QString fields;
    // ERRORS / WARNINGS / INFO: "WARNING_TRANSCRIPT_INCOMPLETE",
    // "INFO_REALIGN_3_PRIME".
    QStringList messages;
};

// "ALLELE TRANSCRIPT", or "ALLELE intergenic" for the stretch between genes.
using Answers = std::map<QString, Answer>;

// SnpEff marks the stretch between genes by this feature type and names it after its neighbours;
// one fixed word in the key keeps the pairing free of that name. The allele comes first, which the
// convention for symbolic alleles relies on.
QString answerKey(const QString& allele, const QString& featureType, const QString& featureId) {
    return allele + QLatin1Char(' ') +
           (featureType == QLatin1String("intergenic_region") ? QStringLiteral("intergenic") : featureId);
}

// Several entries of one allele and transcript (SnpEff gives
// 5_prime_UTR_premature_start_codon_gain_variant an entry of its own) are
// one answer: their terms together, the most severe impact, the names of
// the first.
void addAnswer(Answers& answers, const QString& key, Answer answer) {
    // Sorted before anything is stored, so an answer made of a single entry is in order as well.
    std::sort(answer.terms.begin(), answer.terms.end());
    std::sort(answer.messages.begin(), answer.messages.end());
    auto found = answers.find(key);
    if (found == answers.end()) {
        answers.emplace(key, answer);
        return;
    }
    Answer& merged = found->second;
    // Terms that both entries have are kept once. The names, fields and messages of the later
    // entry are dropped, so the order in which entries arrive decides which ones are compared.
    for (const QString& term : answer.terms) {
        if (!merged.terms.contains(term)) {
            merged.terms.append(term);
        }
    }
    // The appended terms stand at the end, so the list has to be sorted again.
    std::sort(merged.terms.begin(), merged.terms.end());
    const std::optional<Impact> mergedImpact = Impacts::fromWord(merged.impact);
    const std::optional<Impact> impact = Impacts::fromWord(answer.impact);
    // A smaller Impact is a graver one. For a gained start codon (LOW) and its UTR entry
    // (MODIFIER) the merged impact is LOW in either order. A word that is no known impact gives
    // way to one that is, and does not replace it.
    if (impact && (!mergedImpact || *impact < *mergedImpact)) {
        merged.impact = answer.impact;
    }
}

// Positions count from 1, so 0 gives an empty text, which matches the empty place ANN has for a
// position that does not apply.
QString positionText(qint64 position, qint64 length) {
    return position > 0 ? QStringLiteral("%1/%2").arg(position).arg(length) : QString();
}

// ANN=... of one SnpEff output line, by allele and transcript.
Answers parseAnn(const QByteArray& info) {
    Answers answers;
    for (const QByteArray& field : info.split(';')) {
        if (!field.startsWith("ANN=")) {
            continue;
        }
        for (const QByteArray& entry : field.mid(4).split(',')) {
            // Empty parts are kept, since a field is known by its place: 1 terms, 2 impact, 9 and
            // 10 the HGVS names, 15 the messages.
            const QStringList parts = QString::fromLatin1(entry).split(QLatin1Char('|'));
            if (parts.size() < 16) {
                continue;
            }
            Answer answer;
            answer.terms = parts[1].split(QLatin1Char('&'));
            answer.impact = parts[2];
            answer.hgvsC = parts[9];
            answer.hgvsP = parts[10];
            // Rank, cDNA, CDS, protein, distance, gene name, gene id and feature id, in the same
            // order as in morvAnswers(), because the two are compared as one text. Part 7, the
            // biotype, is left out on purpose, as the conventions say.
            answer.fields = QStringList{parts[8], parts[11], parts[12], parts[13], parts[14], parts[3], parts[4], parts[6]}
                                .join(QLatin1Char(' '));
            // Without skipping empty parts, no messages would give a list with one empty text,
            // which differs from the empty list on Morv's side.
            answer.messages = parts[15].split(QLatin1Char('&'), Qt::SkipEmptyParts);
            addAnswer(answers, answerKey(parts[0], parts[5], parts[6]), answer);
        }
    }
    return answers;
}

// The counterpart of parseAnn(): the same fields, but from the structs and not from AnnFormat's
// text, so a difference found here lies in the annotation and not in how it is written.
Answers morvAnswers(const VariantConsequences& consequences) {
    Answers answers;
    for (const TranscriptConsequence& consequence : consequences) {
        Answer answer;
        for (const ConsequenceTerm term : consequence.terms) {
            answer.terms.append(ConsequenceTerms::word(term));
        }
        answer.impact = Impacts::word(consequence.impact);
        answer.hgvsC = consequence.hgvsC;
        answer.hgvsP = consequence.hgvsP;
        // Has to keep the order of fields used in parseAnn(). A negative distance means none and
        // becomes empty, while 0 is written out.
        answer.fields = QStringList{positionText(consequence.rank, consequence.rankCount),
                                       positionText(consequence.cdnaPosition, consequence.cdnaLength),
                                       positionText(consequence.cdsPosition, consequence.cdsLength),
                                       positionText(consequence.proteinPosition, consequence.proteinLength),
                                       consequence.distance < 0 ? QString() : QString::number(consequence.distance),
                                       consequence.geneName, consequence.geneId, consequence.featureId}
                               .join(QLatin1Char(' '));
        answer.messages = consequence.messages;
        addAnswer(answers, answerKey(QString::fromLatin1(consequence.allele), consequence.featureType,
                                     consequence.featureId),
                  answer);
    }
    return answers;
}

// Where Morv differs from SnpEff on purpose (README.md, "Consequences and
// SnpEff", says why): each convention rewrites SnpEff's answers for one
// record into what Morv says instead, or, without `apply`, is one the
// comparison or the test's SnpEff set-up takes in by its shape.
struct Convention {
    const char* name;
    std::function<void(const VcfRecord& record, Answers& snpEff)> apply;
};

const std::vector<Convention>& conventions() {
    static const std::vector<Convention> table = {
        {"SnpEff names the stretch between genes intergenic_region; the term is intergenic_variant",
         [](const VcfRecord&, Answers& snpEff) {
             // Bound by reference, so the terms change in the map itself; the keys stay as they
             // are, since answerKey() already gives both sides the same word here.
             for (auto& [key, answer] : snpEff) {
                 answer.terms.replaceInStrings(QStringLiteral("intergenic_region"), QStringLiteral("intergenic_variant"));
             }
         }},
        {"A symbolic allele (<DEL>) says nothing of its bases, so it gets no entry; SnpEff names it as a deletion "
         "of Ns",
         [](const VcfRecord&, Answers& snpEff) {
             // erase() gives back the next element, so the step forward is part of the expression
             // and the loop header has none. Keys start with the allele, which makes the first
             // character enough to tell a symbolic one.
             for (auto answer = snpEff.begin(); answer != snpEff.end();) {
                 answer = answer->first.startsWith(QLatin1Char('<')) ? snpEff.erase(answer) : std::next(answer);
             }
         }},
        {"A stop codon changed by an MNV that reaches into the 3' UTR is named p.Ter74Tyrext*?, the amino acid "
         "known from the changed codon; SnpEff writes p.Ter74Tyr???ext*?",
         [](const VcfRecord&, Answers& snpEff) {
             for (auto& [key, answer] : snpEff) {
                 answer.hgvsP.replace(QStringLiteral("???ext"), QStringLiteral("ext"));
             }
         }},
        {"Entries come by allele, then most severe first, where SnpEff sorts all alleles' entries together: "
         "compared by allele and transcript",
         nullptr},
        {"An entry's terms come most severe first, where SnpEff has an order of its own: compared as sets",
         nullptr},
        {"chrM, M, MT and chrMT are read in the vertebrate mitochondrial code; SnpEff only when its config says so: "
         "the test's config does",
         nullptr},
        {"Transcript_BioType is the file's transcript type, where SnpEff -gtf22 may write protein_coding or "
         "pseudogene by the CDS lines alone: not compared",
         nullptr},
        {"A transcript with CDS lines is coding whatever the order of its GTF lines; SnpEff -gtf22 takes one whose "
         "first line is an exon line as non-coding: the fixture's transcripts start with their transcript line",
         nullptr},
    };
    return table;
}

// Faults of Morv's that SnpEff shows and that are not fixed yet, by the
// record's ID: each difference of such a record is printed, none fails the
// test. Empty once the engine agrees.
struct OpenDifference {
    const char* recordId;
    const char* what;
};

// An entry needs the record's full ID as in the VCF file, gene part included, since isKnownOpen()
// compares it whole. While the list is empty, a difference in any record fails the comparison.
const std::vector<OpenDifference>& knownOpenDifferences() {
    static const std::vector<OpenDifference> list = {
    };
    return list;
}

bool isKnownOpen(const VcfRecord& record) {
    return std::any_of(knownOpenDifferences().cbegin(), knownOpenDifferences().cend(),
                       [&](const OpenDifference& open) { return record.id == QLatin1String(open.recordId); });
}

QString describe(const Answer& answer) {
    // The texts are filled in by one call to arg(), so a percent sign in one of them is not taken
    // for a place marker of the next.
    return QStringLiteral("%1 %2 | %3 | %4 | %5%6")
        .arg(answer.terms.join(QLatin1Char('&')), answer.impact, answer.hgvsC, answer.hgvsP, answer.fields,
             answer.messages.isEmpty() ? QString() : QStringLiteral(" | ") + answer.messages.join(QLatin1Char('&')));
}

// The differences of one record: "ID KEY: Morv ... / SnpEff ...".
QStringList compare(const VcfRecord& record, const Answers& morv, const Answers& snpEff) {
    QStringList differences;
    // The ID stands between two blanks, which the search for open differences in the last test
    // depends on.
    const QString where = QStringLiteral("%1:%2 %3 ").arg(record.chromosome).arg(record.position).arg(record.id);
    for (const auto& [key, expected] : snpEff) {
        const auto found = morv.find(key);
        if (found == morv.end()) {
            differences.append(where + key + QStringLiteral(": Morv none / SnpEff ") + describe(expected));
            continue;
        }
        const Answer& actual = found->second;
        if (actual.terms != expected.terms || actual.impact != expected.impact || actual.hgvsC != expected.hgvsC ||
            actual.hgvsP != expected.hgvsP || actual.fields != expected.fields ||
            actual.messages != expected.messages) {
            differences.append(where + key + QStringLiteral(": Morv ") + describe(actual) + QStringLiteral(" / SnpEff ") +
                               describe(expected));
        }
    }
    // Keys that both sides have were compared above, so what is left here are Morv's answers that
    // SnpEff does not give.
    for (const auto& [key, actual] : morv) {
        if (snpEff.find(key) == snpEff.end()) {
            differences.append(where + key + QStringLiteral(": Morv ") + describe(actual) + QStringLiteral(" / SnpEff none"));
        }
    }
    return differences;
}

// SnpEff's answers for the fixture, by record ID: one database build and one
// annotation run for the whole test binary, the JVM being slow to start.
class SnpEffRun {
public:
    // The static is made at the first call, so SnpEff starts when the comparison first needs it
    // and both annotation files share its answers.
    static const SnpEffRun& instance() {
        static const SnpEffRun run;
        return run;
    }

    // Empty when SnpEff ran.
    QString failure;
    // Kept apart from failure because the test treats them differently: a program that is not
    // installed skips it, a run that went wrong fails it.
    bool missing = false;
    std::map<QString, Answers> answersById;

private:
    // A constructor has no return value and ASSERT cannot be used in it, so trouble is left in
    // missing or failure and the answers stay empty. The caller has to look at both before it
    // reads answersById.
    SnpEffRun() {
        const QString snpEff = QStandardPaths::findExecutable(QStringLiteral("snpEff"));
        if (snpEff.isEmpty()) {
            missing = true;
            return;
        }
        if (!dir.isValid()) {
            failure = QStringLiteral("no temporary directory");
            return;
        }
        const QString genome = QStringLiteral("fixture");
        const QString data = dir.filePath(genome);
        QDir().mkpath(data);
        // SnpEff's build looks in the genome's folder under data.dir for a FASTA named
        // sequences.fa and, with -gtf22, for genes.gtf, so the copies take those names.
        QFile::copy(fixturePath("genome.fa"), data + QStringLiteral("/sequences.fa"));
        QFile::copy(fixturePath("genes.gtf"), data + QStringLiteral("/genes.gtf"));
        const QString config = dir.filePath(QStringLiteral("snpEff.config"));
        QFile configFile(config);
        if (!configFile.open(QIODevice::WriteOnly)) {
            failure = QStringLiteral("cannot write ") + config;
            return;
        }
        // The codon tables come with the fixture, SnpEff's own config being
        // the package's, not ours.
        configFile.write("data.dir = " + dir.path().toUtf8() + "/\n" + genome.toUtf8() + ".genome : " +
                         genome.toUtf8() + "\n" + genome.toUtf8() + ".chrM.codonTable : Vertebrate_Mitochondrial\n" +
                         readAll(fixturePath("snpeff-codons.config")));
        // Closed before SnpEff starts, so that what is still buffered reaches the file it reads.
        configFile.close();
        // Shared by both commands, which must use the same config to find the same database. The
        // first caps the JVM's heap, and -noLog keeps SnpEff from reporting its use to a server.
        const QStringList common = {QStringLiteral("-Xmx1g"), QStringLiteral("-c"), config, QStringLiteral("-noLog")};
        QByteArray output;
        // The order matters: the annotation reads the database that the build writes, and || does
        // not start it after a failed build. Both write to output, so in the end it holds the
        // annotated VCF. The two -noCheck options turn off the comparison with CDS and protein
        // sequence files, which the folder does not hold.
        if (!runSnpEff(snpEff,
                       QStringList{QStringLiteral("build")} + common +
                           QStringList{QStringLiteral("-gtf22"), QStringLiteral("-noCheckCds"),
                                       QStringLiteral("-noCheckProtein"), genome},
                       output) ||
            !runSnpEff(snpEff,
                       QStringList{QStringLiteral("ann")} + common +
                           QStringList{QStringLiteral("-noStats"), genome, fixturePath("variants.vcf")},
                       output)) {
            return;
        }
        for (const QByteArray& line : output.split('\n')) {
            // Column 2 is the ID and column 7 is INFO, where SnpEff adds its ANN field.
            const QList<QByteArray> columns = line.split('\t');
            // The package's wrapper echoes its arguments on standard output.
            if (line.startsWith('#') || columns.size() < 8) {
                continue;
            }
            // A repeated ID would replace the earlier answers and leave fewer answers than
            // records, which the count in the comparison test catches.
            answersById[QString::fromLatin1(columns[2])] = parseAnn(columns[7]);
        }
    }

    bool runSnpEff(const QString& program, const QStringList& arguments, QByteArray& output) {
        QProcess process;
        process.start(program, arguments);
        // Waits up to 300000 ms, five minutes, as the default of 30 seconds could cut off a slow
        // JVM. The wait also returns false when the program could not be started, so that ends
        // here too.
        if (!process.waitForFinished(300000) || process.exitCode() != 0) {
            failure = QStringLiteral("snpEff %1 failed: %2")
                          .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
            return false;
        }
        // Standard output alone is kept, since the annotated VCF is written there; messages on
        // standard error go into the failure text.
        output = process.readAllStandardOutput();
        return true;
    }

    // Declared last but made before the constructor's body runs, which writes into it. It lives as
    // long as the static instance and removes the folder when the binary ends.
    QTemporaryDir dir;
};

// The database made of the fixture's FASTA and either of its annotation
// files: the GTF SnpEff reads, or the same annotation as GFF3 (whose CDS
// lines hold the stop codon).
class SnpEffOracleTest : public MorvCoreTest, public ::testing::WithParamInterface<const char*> {
protected:
    // GetParam() names the annotation file, so the genome stays the same and the form of its
    // annotation changes. The answers expected from Morv do not change with it.
    void SetUp() override {
        genomePath = filePath(QStringLiteral("fixture.morvdb"));
        CreateDatabaseSettings settings;
        settings.databaseUrl = GUrl(genomePath);
        settings.inputs = {ChromosomeInput{QStringLiteral("fixture"), GUrl(fixturePath("genome.fa")), {}}};
        settings.annotationUrls = {GUrl(fixturePath(GetParam()))};
        ASSERT_EQ(QString(), tasks.run(new CreateDatabaseTask(settings)));
    }

    // Morv's answers for every record, by ID, from the database made of the
    // fixture's FASTA and GTF.
    std::map<QString, Answers> morvAnswersById() {
        std::map<QString, Answers> result;
        GixOpStatusImpl os;
        GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), genomePath), false, os);
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        // The error was recorded just above; going on would use a dbi that is not open. The
        // callers get an empty map and report the records as missing.
        if (!connection.isOpen()) {
            return result;
        }
        // Made after the connection and so destroyed before it. One annotator serves the records
        // of all chromosomes, as it would for a whole VCF file.
        ConsequenceAnnotator annotator(connection.dbi);
        // Remembers the id for each chromosome, so the database is asked once per name. A name
        // that is not found is stored as well, with a default id, and is reported once.
        std::map<QString, GixDataId> sequences;
        for (const VcfRecord& record : fixtureRecords()) {
            if (sequences.find(record.chromosome) == sequences.end()) {
                std::unique_ptr<GixDbiIterator<GixDataId>> found =
                    connection.dbi->getObjectDbi()->getObjectsByVisualName(record.chromosome, GixDataTypes::Sequence, os);
                EXPECT_TRUE(found != nullptr && found->hasNext()) << record.chromosome.toStdString();
                sequences[record.chromosome] = found != nullptr && found->hasNext() ? found->next() : GixDataId();
            }
            const VariantConsequences consequences =
                annotator.annotate(sequences[record.chromosome], record.position, record.ref, record.alts, os);
            EXPECT_FALSE(os.hasError()) << record.id.toStdString() << ": " << os.getError().toStdString();
            // emplace() does not replace an entry that is there; its second value is then false,
            // which reports a repeated ID instead of losing a record quietly.
            EXPECT_TRUE(result.emplace(record.id, morvAnswers(consequences)).second)
                << "two records of ID " << record.id.toStdString();
        }
        return result;
    }

    QString genomePath;
};

// Runs without SnpEff too: the fixture stays what it was made for.
TEST_P(SnpEffOracleTest, EveryRecordGetsTheConsequenceItWasPlacedFor) {
    const std::map<QString, Answers> morv = morvAnswersById();
    // Labels in the fixture that are not Morv's word for the term: a record placed for
    // start_retained has to get initiator_codon_variant. Other labels are looked for as they
    // stand.
    const QHash<QString, QString> sameAs = {{QStringLiteral("start_retained"), QStringLiteral("initiator_codon_variant")},
                                           {QStringLiteral("intergenic_region"), QStringLiteral("intergenic_variant")}};
    QStringList missing;
    for (const VcfRecord& record : fixtureRecords()) {
        // The part before the first colon: "missense_variant:ALPHA" gives "missense_variant".
        const QString planned = record.id.section(QLatin1Char(':'), 0, 0);
        // These two labels are not looked up as terms; their records still take part in the
        // comparison with SnpEff.
        if (planned == QLatin1String("multiallelic") || planned == QLatin1String("coding_sequence_variant") ||
            isKnownOpen(record)) {
            continue;
        }
        const auto found = morv.find(record.id);
        // A symbolic allele must get no entry. Its record is still in the map with empty answers,
        // so both forms of nothing are accepted.
        if (planned == QLatin1String("symbolic")) {
            EXPECT_TRUE(found == morv.end() || found->second.empty()) << record.id.toStdString();
            continue;
        }
        // Gathers the terms over the record's alleles and transcripts, so a planned term counts
        // wherever it turned up, not just in the gene the ID names.
        QStringList given;
        if (found != morv.end()) {
            for (const auto& [key, answer] : found->second) {
                given += answer.terms;
            }
        }
        // A label can join several terms with '&', and each of them has to be there.
        for (const QString& term : sameAs.value(planned, planned).split(QLatin1Char('&'))) {
            if (!given.contains(term)) {
                missing.append(QStringLiteral("%1: no %2 in %3").arg(record.id, term, given.join(QLatin1Char(','))));
            }
        }
    }
    // Checked after the loop, so that one run lists the missing terms of the whole fixture.
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SnpEffOracleTest, EveryAlleleAndTranscriptAgreesWithSnpEff) {
    const SnpEffRun& snpEff = SnpEffRun::instance();
    if (snpEff.missing) {
        // Ends the test here as skipped, before the checks that need SnpEff's answers.
        GTEST_SKIP() << "snpEff is not installed (tools/ensure-packages.sh installs it): the oracle cannot run";
    }
    ASSERT_EQ(QString(), snpEff.failure);
    const QList<VcfRecord> records = fixtureRecords();
    // A record without an answer, or two with one ID, would make the counts differ. It comes
    // before the loop because at() throws on an ID that is not there.
    ASSERT_EQ(size_t(records.size()), snpEff.answersById.size());
    const std::map<QString, Answers> morv = morvAnswersById();
    QStringList differences;
    QStringList open;
    for (const VcfRecord& record : records) {
        // A copy, since the conventions change it and the shared run has to stay as it was for the
        // other annotation file.
        Answers expected = snpEff.answersById.at(record.id);
        // Applied in the table's order, each to the result of the one before. Those without a
        // function have nothing to rewrite.
        for (const Convention& convention : conventions()) {
            if (convention.apply) {
                convention.apply(record, expected);
            }
        }
        const auto found = morv.find(record.id);
        // A record that Morv has no answers for is compared as empty, so each of SnpEff's answers
        // for it is listed as a difference.
        const QStringList recordDifferences =
            compare(record, found == morv.end() ? Answers() : found->second, expected);
        (isKnownOpen(record) ? open : differences).append(recordDifferences);
    }
    for (const OpenDifference& known : knownOpenDifferences()) {
        // Looks for the ID with a blank on each side, as compare() writes it, so one ID that is
        // part of another does not match. Not found means the record no longer differs and its
        // entry can go.
        if (!open.join(QLatin1Char('\n')).contains(QLatin1Char(' ') + QLatin1String(known.recordId) + QLatin1Char(' '))) {
            std::cout << "Agrees now, no longer open: " << known.recordId << '\n';
        }
    }
    if (!open.isEmpty()) {
        std::cout << "Known open differences from SnpEff:\n" << open.join(QLatin1Char('\n')).toStdString() << '\n';
    }
    // The differences of all records are shown together, as one cause often changes many of them.
    EXPECT_TRUE(differences.isEmpty()) << differences.size() << " differences from SnpEff (variant key: Morv / SnpEff):\n"
                                       << differences.join(QLatin1Char('\n')).toStdString();
}

// Runs both tests once for each annotation file. The GFF3 form must give the same answers although
// its CDS lines include the stop codon and those of the GTF do not.
INSTANTIATE_TEST_SUITE_P(Annotation, SnpEffOracleTest, ::testing::Values("genes.gtf", "genes.gff3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Cuts off "genes.", six characters, which leaves "gtf" and "gff3".
                             // Test names may not contain a dot, so the whole file name would be
                             // refused.
                             return std::string(info.param).substr(6);
                         });

} // namespace
} // namespace Gix
