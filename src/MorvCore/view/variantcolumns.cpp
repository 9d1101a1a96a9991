/*
 * Defines the columns in which variants can be shown, sorted and printed, each made of functions
 * that turn a VariantRow into text or a number. The constructor gathers them in a fixed order and
 * indexes them by id for the lookups. Columns that depend on a file's header hold a shared
 * VariantFields in their functions. Each column also declares which parts of a row it reads, and
 * reads() joins those for a set of columns, so a caller can tell what has to be loaded.
 * queryColumns() builds a separate set on demand, which is not part of the index.
 */
#include "MorvCore/view/variantcolumns.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "MorvCore/consequence/annformat.h"
#include "MorvCore/consequence/consequenceterm.h"
#include "MorvCore/consequence/transcriptconsequence.h"
#include "MorvCore/view/variantfields.h"
#include "MorvCore/view/variantview.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "MorvFormat/vcf/vcfrecord.h"

namespace Gix {

namespace {

// The functions here belong to no class with a tr() of its own, so the translation context is
// given by hand. The direct translate() calls further down name the same context and must stay in
// step with it.
QString translated(const char* text) {
    return QCoreApplication::translate("Gix::VariantColumns", text);
}

// The five every session lists, with the order the store sorts each by.
constexpr int kVariantRowColumns = 5;

// The initializers are positional: id, title, description, parts read, store sort key, numeric
// flag, then the functions for cell text, tooltip, number and sort text. These columns read no
// part of the record, so they also work for rows without one. Their number must equal
// kVariantRowColumns, by which defaultIds() takes them from the front of the list.
QList<VariantColumn> variantRowColumns() {
    return {
        {QLatin1String(VariantColumns::kPublicId), translated("PublicID"), QString(), VariantRecordPart::None,
         GixVariantSortKey::PublicId, false, [](const VariantRow& row) { return row.variant.publicId; }, nullptr,
         nullptr, nullptr},
        {QLatin1String(VariantColumns::kPosition), translated("Position"), QString(), VariantRecordPart::None,
         GixVariantSortKey::StartPos, true, [](const VariantRow& row) { return QString::number(row.variant.startPos); },
         nullptr, nullptr, nullptr},
        {QStringLiteral("ref"), translated("Ref"), QString(), VariantRecordPart::None, GixVariantSortKey::RefData, false,
         [](const VariantRow& row) { return alleleText(row.variant.refData); }, nullptr, nullptr, nullptr},
        {QStringLiteral("observed"), translated("Observed"), QString(), VariantRecordPart::None,
         GixVariantSortKey::ObsData, false, [](const VariantRow& row) { return alleleText(row.variant.obsData); },
         nullptr, nullptr, nullptr},
        {QLatin1String(VariantColumns::kChromosome), translated("Chromosome"), QString(), VariantRecordPart::None,
         GixVariantSortKey::TrackRank, false, [](const VariantRow& row) { return row.chromosome; }, nullptr, nullptr,
         nullptr},
    };
}

// A row read without its record (a session made before records were kept)
// still has alleles to tell its kinds by.
int rowKinds(const VariantRow& row) {
    // Kinds of 0 count as not determined, and are then worked out from REF and the observed
    // alleles.
    return row.kinds != 0 ? row.kinds : VariantKinds::classify(row.variant.refData, row.variant.obsData);
}

bool hasRecord(const VariantRow& row) {
    // A file id of 0 marks a row without a record. The functions here ask this before they read
    // row.record, either directly or through infoValues(), genotype() and their like, and fall
    // back to an empty or "." cell.
    return row.fileId != 0;
}

// A file's name without its folders: what tells two imported files apart.
QString fileName(const VariantFields* fields, const VariantRow& row) {
    const GixVariantFile* file = fields == nullptr ? nullptr : fields->file(row.fileId);
    return file == nullptr ? QString() : QFileInfo(file->path).fileName();
}

// Missing QUAL and FILTER read as VCF writes them; a row without a record
// shows nothing, there being nothing known.
QList<VariantColumn> siteColumns(const std::shared_ptr<const VariantFields>& fields) {
    // The functions below capture this pointer by value, so a column keeps the field definitions
    // alive even when it outlives the VariantColumns it came from.
    const std::shared_ptr<const VariantFields> shared = fields;
    return {
        {QStringLiteral("type"), translated("Type"), QString(), VariantRecordPart::Site, std::nullopt, false,
         [](const VariantRow& row) { return VariantKinds::names(rowKinds(row)); }, nullptr, nullptr, nullptr},
        {QStringLiteral("qual"), translated("QUAL"), QString(), VariantRecordPart::Site, std::nullopt, true,
         [](const VariantRow& row) { return hasRecord(row) ? row.record.qualText() : QString(); }, nullptr,
         [](const VariantRow& row) {
             // An absent QUAL stays absent instead of becoming 0, which would be taken for a real,
             // very low quality.
             const std::optional<float> qual = hasRecord(row) ? row.record.qual() : std::nullopt;
             return qual.has_value() ? std::optional<double>(*qual) : std::nullopt;
         },
         nullptr},
        {QStringLiteral("filter"), translated("FILTER"), QString(), VariantRecordPart::Site, std::nullopt, false,
         [](const VariantRow& row) {
             // There are three cases: no record gives an empty cell, a record with an empty FILTER
             // gives ".", and otherwise the stored text is shown. The sort text further down
             // treats the first two alike, as empty.
             if (!hasRecord(row)) {
                 return QString();
             }
             const QByteArray filter = row.record.filter();
             return filter.isEmpty() ? QStringLiteral(".") : QString::fromUtf8(filter);
         },
         nullptr, nullptr,
         [](const VariantRow& row) { return hasRecord(row) ? QString::fromUtf8(row.record.filter()) : QString(); }},
        {QStringLiteral("source"), translated("Source"), QString(), VariantRecordPart::Site, std::nullopt, false,
         [shared](const VariantRow& row) { return fileName(shared.get(), row); },
         [shared](const VariantRow& row) {
             // The cell shows only the file's name, so the tooltip gives the whole path, which
             // tells apart files of the same name in different folders.
             const GixVariantFile* file = shared == nullptr ? nullptr : shared->file(row.fileId);
             return file == nullptr ? QString() : file->path;
         },
         nullptr, nullptr},
    };
}

// Lines of a consequence cell's tooltip: a variant among many overlapping
// transcripts would otherwise fill the screen.
constexpr int kMostConsequenceLines = 30;

QString geneOf(const TranscriptConsequence& consequence) {
    // May still be empty, when an entry has neither a name nor an id; callers test for that.
    return consequence.geneName.isEmpty() ? consequence.geneId : consequence.geneName;
}

// Upstream, downstream and intergenic entries name genes the variant lies
// outside of.
bool liesInGene(const TranscriptConsequence& consequence) {
    // Needs at least one term, as first() on an empty list is invalid; genesHit() checks that
    // before it calls. Only the first term decides, which the code here treats as the entry's
    // leading one.
    const ConsequenceTerm term = consequence.terms.first();
    return term != ConsequenceTerm::Upstream && term != ConsequenceTerm::Downstream &&
           term != ConsequenceTerm::Intergenic;
}

// Each gene once, by its most severe entry, ties in ANN's order (by allele
// first).
QStringList genesHit(const VariantConsequences& consequences) {
    struct Ranked {
        int rank;
        QString gene;
    };
    std::vector<Ranked> ranked;
    for (const TranscriptConsequence& consequence : consequences) {
        // The order of these tests matters: liesInGene() and the rank below both take the first
        // term, so entries without terms must be dropped first.
        if (consequence.terms.isEmpty() || !liesInGene(consequence) || geneOf(consequence).isEmpty()) {
            continue;
        }
        const int rank = ConsequenceTerms::severityRank(consequence.terms.first());
        const QString gene = geneOf(consequence);
        // A linear search keeps the genes in the order first met, which the stable sort relies on
        // for ties. Entries A with rank 9, B with rank 5 and A with rank 3 leave A at 3 and B at
        // 5, so the result is A, B.
        const auto found =
            std::find_if(ranked.begin(), ranked.end(), [&gene](const Ranked& each) { return each.gene == gene; });
        if (found == ranked.end()) {
            ranked.push_back({rank, gene});
        } else {
            found->rank = std::min(found->rank, rank);
        }
    }
    // A lower rank is more severe. A plain sort could swap genes of equal rank, and the cell's
    // text could then differ between runs of the program.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& left, const Ranked& right) { return left.rank < right.rank; });
    QStringList genes;
    for (const Ranked& each : ranked) {
        genes.append(each.gene);
    }
    return genes;
}

// "missense_variant (BRCA1)": the most severe term and its gene; an
// intergenic variant's neighbours are no gene of it.
QString consequenceText(const VariantRow& row) {
    const TranscriptConsequence* worst = mostSevere(row.consequences);
    // No entry at all gives an empty cell. Past this point the first term is read without a
    // further check, so mostSevere() must not return an entry that has no terms.
    if (worst == nullptr) {
        return QString();
    }
    const ConsequenceTerm term = worst->terms.first();
    const QString gene = term == ConsequenceTerm::Intergenic ? QString() : geneOf(*worst);
    const QString word = ConsequenceTerms::word(term);
    return gene.isEmpty() ? word : QStringLiteral("%1 (%2)").arg(word, gene);
}

// One line per allele and transcript: "BRCA1 NM_007294: missense_variant
// (MODERATE) c.1234C>T p.Arg412Cys", the allele first when there are
// several.
QString consequenceToolTip(const VariantRow& row) {
    bool severalAlleles = false;
    // Indexes count from 0, so any index above 0 shows that the record has more than one allele.
    // One allele needs no prefix, as each line would repeat it.
    for (const TranscriptConsequence& consequence : row.consequences) {
        severalAlleles = severalAlleles || consequence.alleleIndex > 0;
    }
    QStringList lines;
    for (const TranscriptConsequence& consequence : row.consequences) {
        // Tested before an entry is added, so the closing line appears only when something is left
        // out. Each entry makes exactly one line, which makes the count right: 42 entries give 30
        // lines and "and 12 more", while exactly 30 give no such line.
        if (lines.size() == kMostConsequenceLines) {
            lines.append(translated("and %1 more").arg(row.consequences.size() - kMostConsequenceLines));
            break;
        }
        QStringList parts;
        if (severalAlleles) {
            parts.append(QString::fromUtf8(consequence.allele) + QLatin1Char(':'));
        }
        // Trimming removes the space that join() leaves when either the gene or the feature id is
        // missing; with both missing the text is empty and the part is left out.
        const QString feature = QStringList{geneOf(consequence), consequence.featureId}.join(QLatin1Char(' ')).trimmed();
        if (!feature.isEmpty()) {
            parts.append(feature + QLatin1Char(':'));
        }
        parts.append(ConsequenceTerms::joined(consequence.terms));
        parts.append(QStringLiteral("(%1)").arg(Impacts::word(consequence.impact)));
        for (const QString& name : {consequence.hgvsC, consequence.hgvsP}) {
            if (!name.isEmpty()) {
                parts.append(name);
            }
        }
        lines.append(parts.join(QLatin1Char(' ')));
    }
    return lines.join(QLatin1Char('\n'));
}

// The term's rank, then the impact, then the gene: the most severe first,
// and the same consequence grouped by gene.
QString consequenceSortText(const VariantRow& row) {
    const TranscriptConsequence* worst = mostSevere(row.consequences);
    if (worst == nullptr) {
        return QString();
    }
    // The rank is padded to two digits because the keys are compared as text. Rank 7 with impact 2
    // and gene ABC gives "072ABC", which sorts before "101ABC" for rank 10 with impact 1;
    // unpadded, "72ABC" would come after it. This holds for ranks below 100 and impacts of one
    // digit.
    return QString::asprintf("%02d%d", ConsequenceTerms::severityRank(worst->terms.first()), int(worst->impact)) +
           geneOf(*worst);
}

QString impactText(const VariantRow& row) {
    const TranscriptConsequence* worst = mostSevere(row.consequences);
    return worst == nullptr ? QString() : Impacts::word(worst->impact);
}

QList<VariantColumn> consequenceColumns() {
    // Consequences are asked for apart from the record, so showing these columns alone does not
    // require any part of the record to be read.
    const VariantRowParts consequences(VariantRecordPart::None, true);
    return {
        {QLatin1String(VariantColumns::kConsequence), translated("Consequence"),
         translated("The most severe consequence over the transcripts, with its gene"), consequences, std::nullopt,
         false, consequenceText, consequenceToolTip, nullptr, consequenceSortText},
        {QLatin1String(VariantColumns::kGene), translated("Gene"),
         translated("The genes the variant lies in, the most severely hit first"), consequences, std::nullopt, false,
         [](const VariantRow& row) { return genesHit(row.consequences).join(QLatin1Char(',')); }, nullptr, nullptr,
         nullptr},
        {QLatin1String(VariantColumns::kImpact), translated("Impact"),
         translated("The impact of the most severe consequence"), consequences, std::nullopt, false, impactText,
         nullptr, nullptr,
         [](const VariantRow& row) {
             const TranscriptConsequence* worst = mostSevere(row.consequences);
             // Sorts by the enumerator's value and not by the impact's word, whose alphabetical
             // order says nothing about severity.
             return worst == nullptr ? QString() : QString::number(int(worst->impact));
         }},
    };
}

bool isNumeric(const VcfFieldDef& field) {
    // Flags count as numeric because infoColumn() gives a flag that is set the number 1, which
    // makes the column sortable by number.
    return field.type == VcfFieldDef::Type::Integer || field.type == VcfFieldDef::Type::Float ||
           field.type == VcfFieldDef::Type::Flag;
}

// The row's values of the INFO field; absent when its file lacks the key.
VcfValues infoValues(const VariantFields* fields, const QByteArray& id, const VariantRow& row) {
    // Keys are looked up for each row's own file, as two files may number the same INFO field
    // differently. A key of -1 covers three cases: a row without a record, no field definitions,
    // and a file that lacks the field.
    const int key = hasRecord(row) && fields != nullptr ? fields->infoKey(row.fileId, id) : -1;
    return key < 0 ? VcfValues() : row.record.info(key);
}

// A per-allele field sorts by its first allele's value, a flag set before
// one that is not.
VariantColumn infoColumn(const std::shared_ptr<const VariantFields>& fields, const VcfFieldDef& field) {
    const std::shared_ptr<const VariantFields> shared = fields;
    const QByteArray id = field.id;
    VariantColumn column{QLatin1String(VariantColumns::kInfoPrefix) + QString::fromUtf8(id),
                         QString::fromUtf8(id),
                         field.description,
                         VariantRecordPart::Site,
                         std::nullopt,
                         isNumeric(field),
                         [shared, id](const VariantRow& row) {
                             const VcfValues values = infoValues(shared.get(), id, row);
                             // An absent value leaves the table cell empty. The query columns
                             // print the values' own text instead, without this test.
                             return values.isAbsent() ? QString() : values.toText();
                         },
                         nullptr,
                         nullptr,
                         nullptr};
    // Only numeric fields get a number function; the others are left to be sorted by their text.
    // The function takes its own copies of the shared fields and the id, so it does not depend on
    // `field`, a reference that may be gone when it runs.
    if (column.numeric) {
        column.number = [shared, id](const VariantRow& row) -> std::optional<double> {
            const VcfValues values = infoValues(shared.get(), id, row);
            if (values.kind == VcfValues::Kind::Flag) {
                return 1.0;
            }
            return values.number(0);
        };
    }
    return column;
}

VcfGenotype genotype(const VariantFields* fields, const QString& sample, const VariantRow& row) {
    // Samples are numbered per file, so the index is found from the row's file each time. In a
    // session of several files a row's file may lack the sample; the genotype is then an empty
    // one.
    const int index = hasRecord(row) && fields != nullptr ? fields->sampleIndex(row.fileId, sample) : -1;
    // A record can be there with its sample part not loaded, so hasSamples() is tested before a
    // genotype is read from it.
    return index < 0 || !row.record.hasSamples() ? VcfGenotype() : row.record.genotype(index);
}

// Shown as bases, sorted by the numbers, which group the same genotype
// whatever the alleles are.
VariantColumn genotypeColumn(const std::shared_ptr<const VariantFields>& fields, const QString& sample) {
    const std::shared_ptr<const VariantFields> shared = fields;
    return {QLatin1String(VariantColumns::kGenotypePrefix) + sample,
            sample,
            QCoreApplication::translate("Gix::VariantColumns", "The genotype of %1").arg(sample),
            VariantRecordPart::Samples,
            std::nullopt,
            false,
            [shared, sample](const VariantRow& row) {
                return genotype(shared.get(), sample, row).bases(row.variant.refData, row.variant.obsData);
            },
            [shared, sample](const VariantRow& row) { return genotype(shared.get(), sample, row).numbers(); },
            nullptr,
            [shared, sample](const VariantRow& row) {
                // An empty genotype gets an empty sort text, whatever its numbers() would print,
                // so rows without a genotype are kept together.
                const VcfGenotype gt = genotype(shared.get(), sample, row);
                return gt.isEmpty() ? QString() : gt.numbers();
            }};
}

QString dotWhenEmpty(const QString& text) {
    return text.isEmpty() ? QStringLiteral(".") : text;
}

// A query column: the cells as bcftools query prints them.
VariantColumn queryColumn(const QString& name, VariantRowParts reads,
                          std::function<QString(const VariantRow&)> text) {
    // Title and id are both the name asked for. There is no sort key, tooltip or number, since
    // such columns are only given a text function to print.
    return {name, name, QString(), reads, std::nullopt, false, std::move(text), nullptr, nullptr, nullptr};
}

// The name as the file writes it, which the genome may name otherwise
// ("1" for chr1).
QString fileChromosome(const VariantFields* fields, const VariantRow& row) {
    const GixVariantFile* file = fields == nullptr || !hasRecord(row) ? nullptr : fields->file(row.fileId);
    const int index = file == nullptr ? -1 : row.record.chromosomeIndex();
    // The record stores the chromosome as an index into its file's own list of names. The range is
    // checked, and an index outside it, or a row without a record, falls back to the name the row
    // carries, so the cell does not depend on the file being known.
    return index >= 0 && index < file->chromosomes.size() ? file->chromosomes.at(index) : row.chromosome;
}

QString formatText(const VariantFields* fields, const QByteArray& tag, const QString& sample, const VariantRow& row) {
    // GT goes through the genotype's own reader and is printed as allele numbers, where the
    // table's genotype column shows bases.
    if (tag == "GT") {
        return dotWhenEmpty(genotype(fields, sample, row).numbers());
    }
    const int index = hasRecord(row) && fields != nullptr ? fields->sampleIndex(row.fileId, sample) : -1;
    // A valid index already implies that `fields` is not null, so it can be used here without
    // another test.
    const int key = index < 0 ? -1 : fields->formatKey(row.fileId, tag);
    if (key < 0 || !row.record.hasSamples()) {
        return QStringLiteral(".");
    }
    return row.record.format(key, index).toText();
}

} // namespace

VariantRowParts VariantRowParts::operator|(const VariantRowParts& other) const {
    // Taking the larger part is right only while the enumerators of VariantRecordPart are declared
    // in growing order, each covering those before it. Joining Site with Samples gives Samples,
    // and consequences are wanted as soon as either side wants them.
    return VariantRowParts(std::max(record, other.record), consequences || other.consequences);
}

VariantColumns::VariantColumns(std::shared_ptr<const VariantFields> fields, bool genomeHasGenes)
    : variantFields(std::move(fields)), genomeHasGenes(genomeHasGenes) {
    // The row columns must come first, because defaultIds() takes the leading kVariantRowColumns
    // entries by position. Without field definitions the list ends after the consequence columns.
    columns = variantRowColumns();
    columns += siteColumns(variantFields);
    columns += consequenceColumns();
    if (variantFields != nullptr) {
        for (const VcfFieldDef& field : variantFields->infoFields()) {
            columns.append(infoColumn(variantFields, field));
        }
        for (const QString& sample : variantFields->samples()) {
            columns.append(genotypeColumn(variantFields, sample));
        }
    }
    for (int index = 0; index < columns.size(); index++) {
        // Filled after the list is complete. It holds positions, not pointers, so appending to the
        // list or copying it cannot leave an entry dangling. Of two columns with the same id the
        // later one would be found.
        byId.insert(columns.at(index).id, index);
    }
}

const VariantColumns& VariantColumns::withoutRecords() {
    static const VariantColumns none(nullptr);
    return none;
}

const VariantColumn* VariantColumns::find(const QString& id) const {
    const auto found = byId.constFind(id);
    // The pointer leads into this object's own list, so it is valid only as long as the object is.
    // The same goes for what findByStoreKey(), select() and listingColumns() return.
    return found == byId.cend() ? nullptr : &columns.at(*found);
}

const VariantColumn* VariantColumns::findByStoreKey(GixVariantSortKey key) const {
    for (const VariantColumn& column : columns) {
        // A column without a store key never matches, as an empty optional equals no value.
        if (column.storeKey == key) {
            return &column;
        }
    }
    return nullptr;
}

QList<const VariantColumn*> VariantColumns::select(const QStringList& ids) const {
    QList<const VariantColumn*> selected;
    for (const QString& id : ids) {
        // Ids that name no column are skipped without an error, for example a sample's column
        // remembered from another session. The order asked for is kept, and an id given twice
        // gives its column twice.
        if (const VariantColumn* column = find(id)) {
            selected.append(column);
        }
    }
    return selected;
}

QStringList VariantColumns::defaultIds() const {
    QStringList ids;
    for (int index = 0; index < kVariantRowColumns; index++) {
        ids.append(columns.at(index).id);
    }
    // A session made before records were kept has no QUAL or FILTER to show.
    if (variantFields != nullptr && !variantFields->files().isEmpty()) {
        ids << QStringLiteral("type") << QStringLiteral("qual") << QStringLiteral("filter");
        // With a single file the source would be the same in each row that has a record, so the
        // column is shown by default only from two files on.
        if (variantFields->files().size() > 1) {
            ids.append(QStringLiteral("source"));
        }
    }
    // Without genes every variant is intergenic: nothing worth a column.
    // The cell names the gene already, and the dock opens wide enough for
    // every column shown: Gene and Impact are there to be chosen.
    if (genomeHasGenes) {
        ids.append(QLatin1String(kConsequence));
    }
    return ids;
}

// A listing names the chromosome first, as the other formats do, so that
// the lines read as places.
QList<const VariantColumn*> VariantColumns::listingColumns() const {
    return select({QLatin1String(kChromosome), QLatin1String(kPublicId), QLatin1String(kPosition),
                   QStringLiteral("ref"), QStringLiteral("observed")});
}

VariantRowParts VariantColumns::reads(const QList<const VariantColumn*>& shown) {
    // Starts from a default-constructed value and only ever grows, so the order of the columns
    // makes no difference.
    VariantRowParts most;
    for (const VariantColumn* column : shown) {
        most = most | column->reads;
    }
    return most;
}

bool VariantColumns::queryColumns(const QStringList& names, QList<VariantColumn>& chosen, QString& error) const {
    const std::shared_ptr<const VariantFields> fields = variantFields;
    // The names accepted here must match the branches below: one added to this list without a
    // branch of its own would end in the last one and be cut as a FORMAT tag.
    QStringList known = {QStringLiteral("CHROM"), QStringLiteral("POS"),    QStringLiteral("ID"),
                         QStringLiteral("REF"),   QStringLiteral("ALT"),    QStringLiteral("QUAL"),
                         QStringLiteral("FILTER"), QStringLiteral("TYPE"),  QStringLiteral("SOURCE"),
                         QStringLiteral("CSQ"),   QStringLiteral("IMPACT"), QStringLiteral("GENE"),
                         QStringLiteral("ANN")};
    if (fields != nullptr) {
        for (const VcfFieldDef& field : fields->infoFields()) {
            known.append(QStringLiteral("INFO/") + QString::fromUtf8(field.id));
        }
        for (const VcfFieldDef& field : fields->formatFields()) {
            known.append(QStringLiteral("FMT/") + QString::fromUtf8(field.id));
        }
    }
    // Cleared before the names are checked. On an unknown name `chosen` keeps the columns made so
    // far, so callers should go by the return value and not by the list.
    chosen.clear();
    for (const QString& name : names) {
        if (!known.contains(name)) {
            error = QCoreApplication::translate("Gix::VariantColumns", "unknown field %1; the fields there are: %2")
                        .arg(name, known.join(QLatin1Char(',')));
            return false;
        }
        const VariantRecordPart site = VariantRecordPart::Site;
        const VariantRowParts consequences(VariantRecordPart::None, true);
        if (name == QLatin1String("CHROM")) {
            // Although it looks like a column of the row itself, CHROM needs the record's site
            // part, as the file's spelling of the name is found through an index stored there.
            chosen.append(queryColumn(name, site, [fields](const VariantRow& row) {
                return fileChromosome(fields.get(), row);
            }));
        } else if (name == QLatin1String("POS")) {
            chosen.append(queryColumn(name, VariantRecordPart::None,
                                      [](const VariantRow& row) { return QString::number(row.variant.startPos); }));
        } else if (name == QLatin1String("ID")) {
            chosen.append(queryColumn(name, VariantRecordPart::None,
                                      [](const VariantRow& row) { return dotWhenEmpty(row.variant.publicId); }));
        } else if (name == QLatin1String("REF")) {
            chosen.append(queryColumn(name, VariantRecordPart::None,
                                      [](const VariantRow& row) { return alleleText(row.variant.refData); }));
        } else if (name == QLatin1String("ALT")) {
            chosen.append(queryColumn(name, VariantRecordPart::None,
                                      [](const VariantRow& row) { return alleleText(row.variant.obsData); }));
        } else if (name == QLatin1String("QUAL")) {
            chosen.append(queryColumn(name, site, [](const VariantRow& row) {
                return hasRecord(row) ? row.record.qualText() : QStringLiteral(".");
            }));
        } else if (name == QLatin1String("FILTER")) {
            chosen.append(queryColumn(name, site, [](const VariantRow& row) {
                return dotWhenEmpty(hasRecord(row) ? QString::fromUtf8(row.record.filter()) : QString());
            }));
        } else if (name == QLatin1String("TYPE")) {
            chosen.append(queryColumn(name, site,
                                      [](const VariantRow& row) { return VariantKinds::words(rowKinds(row)); }));
        } else if (name == QLatin1String("SOURCE")) {
            chosen.append(queryColumn(name, site,
                                      [fields](const VariantRow& row) { return fileName(fields.get(), row); }));
        } else if (name == QLatin1String("CSQ")) {
            chosen.append(queryColumn(name, consequences, [](const VariantRow& row) {
                const TranscriptConsequence* worst = mostSevere(row.consequences);
                return worst == nullptr ? QStringLiteral(".") : ConsequenceTerms::joined(worst->terms);
            }));
        } else if (name == QLatin1String("IMPACT")) {
            chosen.append(queryColumn(name, consequences,
                                      [](const VariantRow& row) { return dotWhenEmpty(impactText(row)); }));
        } else if (name == QLatin1String("GENE")) {
            chosen.append(queryColumn(name, consequences, [](const VariantRow& row) {
                return dotWhenEmpty(genesHit(row.consequences).join(QLatin1Char(',')));
            }));
        } else if (name == QLatin1String("ANN")) {
            chosen.append(queryColumn(name, consequences, [](const VariantRow& row) {
                return dotWhenEmpty(QString::fromUtf8(AnnFormat::value(row.consequences)));
            }));
        } else if (name.startsWith(QLatin1String("INFO/"))) {
            // Cuts off the five characters of "INFO/": "INFO/DP" leaves the id "DP".
            const QByteArray id = name.mid(5).toUtf8();
            chosen.append(queryColumn(name, site, [fields, id](const VariantRow& row) {
                return infoValues(fields.get(), id, row).toText();
            }));
        } else {
            // Only "FMT/" names get this far, as the check above has refused unknown ones; the
            // four characters of the prefix are cut off.
            const QByteArray tag = name.mid(4).toUtf8();
            if (fields == nullptr) {
                continue;
            }
            // One FORMAT name becomes a column for each sample: "FMT/DP" with samples A and B
            // gives "A:DP" and "B:DP". So `chosen` may be longer than `names`, and with no samples
            // the name adds nothing.
            for (const QString& sample : fields->samples()) {
                chosen.append(queryColumn(sample + QLatin1Char(':') + QString::fromUtf8(tag), VariantRecordPart::Samples,
                                          [fields, tag, sample](const VariantRow& row) {
                                              return formatText(fields.get(), tag, sample, row);
                                          }));
            }
        }
    }
    return true;
}

} // namespace Gix
