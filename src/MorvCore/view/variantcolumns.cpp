#include "MorvCore/view/variantcolumns.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

#include "MorvCore/view/variantfields.h"
#include "MorvCore/view/variantview.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "MorvFormat/vcf/vcfrecord.h"

namespace Gix {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("Gix::VariantColumns", text);
}

// The five every session lists, with the order the store sorts each by.
constexpr int kVariantRowColumns = 5;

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
    return row.kinds != 0 ? row.kinds : VariantKinds::classify(row.variant.refData, row.variant.obsData);
}

bool hasRecord(const VariantRow& row) {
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
    const std::shared_ptr<const VariantFields> shared = fields;
    return {
        {QStringLiteral("type"), translated("Type"), QString(), VariantRecordPart::Site, std::nullopt, false,
         [](const VariantRow& row) { return VariantKinds::names(rowKinds(row)); }, nullptr, nullptr, nullptr},
        {QStringLiteral("qual"), translated("QUAL"), QString(), VariantRecordPart::Site, std::nullopt, true,
         [](const VariantRow& row) { return hasRecord(row) ? row.record.qualText() : QString(); }, nullptr,
         [](const VariantRow& row) {
             const std::optional<float> qual = hasRecord(row) ? row.record.qual() : std::nullopt;
             return qual.has_value() ? std::optional<double>(*qual) : std::nullopt;
         },
         nullptr},
        {QStringLiteral("filter"), translated("FILTER"), QString(), VariantRecordPart::Site, std::nullopt, false,
         [](const VariantRow& row) {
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
             const GixVariantFile* file = shared == nullptr ? nullptr : shared->file(row.fileId);
             return file == nullptr ? QString() : file->path;
         },
         nullptr, nullptr},
    };
}

bool isNumeric(const VcfFieldDef& field) {
    return field.type == VcfFieldDef::Type::Integer || field.type == VcfFieldDef::Type::Float ||
           field.type == VcfFieldDef::Type::Flag;
}

// The row's values of the INFO field; absent when its file lacks the key.
VcfValues infoValues(const VariantFields* fields, const QByteArray& id, const VariantRow& row) {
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
                             return values.isAbsent() ? QString() : values.toText();
                         },
                         nullptr,
                         nullptr,
                         nullptr};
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
    const int index = hasRecord(row) && fields != nullptr ? fields->sampleIndex(row.fileId, sample) : -1;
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
                const VcfGenotype gt = genotype(shared.get(), sample, row);
                return gt.isEmpty() ? QString() : gt.numbers();
            }};
}

QString dotWhenEmpty(const QString& text) {
    return text.isEmpty() ? QStringLiteral(".") : text;
}

// A query column: the cells as bcftools query prints them.
VariantColumn queryColumn(const QString& name, VariantRecordPart reads,
                          std::function<QString(const VariantRow&)> text) {
    return {name, name, QString(), reads, std::nullopt, false, std::move(text), nullptr, nullptr, nullptr};
}

// The name as the file writes it, which the genome may name otherwise
// ("1" for chr1).
QString fileChromosome(const VariantFields* fields, const VariantRow& row) {
    const GixVariantFile* file = fields == nullptr || !hasRecord(row) ? nullptr : fields->file(row.fileId);
    const int index = file == nullptr ? -1 : row.record.chromosomeIndex();
    return index >= 0 && index < file->chromosomes.size() ? file->chromosomes.at(index) : row.chromosome;
}

QString formatText(const VariantFields* fields, const QByteArray& tag, const QString& sample, const VariantRow& row) {
    if (tag == "GT") {
        return dotWhenEmpty(genotype(fields, sample, row).numbers());
    }
    const int index = hasRecord(row) && fields != nullptr ? fields->sampleIndex(row.fileId, sample) : -1;
    const int key = index < 0 ? -1 : fields->formatKey(row.fileId, tag);
    if (key < 0 || !row.record.hasSamples()) {
        return QStringLiteral(".");
    }
    return row.record.format(key, index).toText();
}

} // namespace

VariantColumns::VariantColumns(std::shared_ptr<const VariantFields> fields) : variantFields(std::move(fields)) {
    columns = variantRowColumns();
    columns += siteColumns(variantFields);
    if (variantFields != nullptr) {
        for (const VcfFieldDef& field : variantFields->infoFields()) {
            columns.append(infoColumn(variantFields, field));
        }
        for (const QString& sample : variantFields->samples()) {
            columns.append(genotypeColumn(variantFields, sample));
        }
    }
    for (int index = 0; index < columns.size(); index++) {
        byId.insert(columns.at(index).id, index);
    }
}

const VariantColumns& VariantColumns::withoutRecords() {
    static const VariantColumns none(nullptr);
    return none;
}

const VariantColumn* VariantColumns::find(const QString& id) const {
    const auto found = byId.constFind(id);
    return found == byId.cend() ? nullptr : &columns.at(*found);
}

const VariantColumn* VariantColumns::findByStoreKey(GixVariantSortKey key) const {
    for (const VariantColumn& column : columns) {
        if (column.storeKey == key) {
            return &column;
        }
    }
    return nullptr;
}

QList<const VariantColumn*> VariantColumns::select(const QStringList& ids) const {
    QList<const VariantColumn*> selected;
    for (const QString& id : ids) {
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
    if (variantFields == nullptr || variantFields->files().isEmpty()) {
        return ids;
    }
    ids << QStringLiteral("type") << QStringLiteral("qual") << QStringLiteral("filter");
    if (variantFields->files().size() > 1) {
        ids.append(QStringLiteral("source"));
    }
    return ids;
}

// A listing names the chromosome first, as the other formats do, so that
// the lines read as places.
QList<const VariantColumn*> VariantColumns::listingColumns() const {
    return select({QLatin1String(kChromosome), QLatin1String(kPublicId), QLatin1String(kPosition),
                   QStringLiteral("ref"), QStringLiteral("observed")});
}

VariantRecordPart VariantColumns::reads(const QList<const VariantColumn*>& shown) {
    VariantRecordPart most = VariantRecordPart::None;
    for (const VariantColumn* column : shown) {
        most = std::max(most, column->reads);
    }
    return most;
}

bool VariantColumns::queryColumns(const QStringList& names, QList<VariantColumn>& chosen, QString& error) const {
    const std::shared_ptr<const VariantFields> fields = variantFields;
    QStringList known = {QStringLiteral("CHROM"), QStringLiteral("POS"),    QStringLiteral("ID"),
                         QStringLiteral("REF"),   QStringLiteral("ALT"),    QStringLiteral("QUAL"),
                         QStringLiteral("FILTER"), QStringLiteral("TYPE"),  QStringLiteral("SOURCE")};
    if (fields != nullptr) {
        for (const VcfFieldDef& field : fields->infoFields()) {
            known.append(QStringLiteral("INFO/") + QString::fromUtf8(field.id));
        }
        for (const VcfFieldDef& field : fields->formatFields()) {
            known.append(QStringLiteral("FMT/") + QString::fromUtf8(field.id));
        }
    }
    chosen.clear();
    for (const QString& name : names) {
        if (!known.contains(name)) {
            error = QCoreApplication::translate("Gix::VariantColumns", "unknown field %1; the fields there are: %2")
                        .arg(name, known.join(QLatin1Char(',')));
            return false;
        }
        const VariantRecordPart site = VariantRecordPart::Site;
        if (name == QLatin1String("CHROM")) {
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
        } else if (name.startsWith(QLatin1String("INFO/"))) {
            const QByteArray id = name.mid(5).toUtf8();
            chosen.append(queryColumn(name, site, [fields, id](const VariantRow& row) {
                return infoValues(fields.get(), id, row).toText();
            }));
        } else {
            const QByteArray tag = name.mid(4).toUtf8();
            if (fields == nullptr) {
                continue;
            }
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
