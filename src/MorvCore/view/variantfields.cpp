/*
 * Merges the headers of a session's files into one list each of INFO fields, FORMAT fields and
 * sample names, and keeps per file id the header and sample numbers that file's records use.
 * read() fetches the files and passes them to fromFiles(), which does all the merging before the
 * object is shared as const. The lookups after that only search the per-file table.
 */
#include "MorvCore/view/variantfields.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/gixopstatus.h"

namespace Gix {

namespace {

// Appends the fields of `defs` whose keys `merged` lacks.
void mergeFields(QList<VcfFieldDef>& merged, QHash<QByteArray, int>& seen, const QList<VcfFieldDef>& defs) {
    for (const VcfFieldDef& def : defs) {
        if (!seen.contains(def.id)) {
            // The index is taken before the append, so `seen` gives each id's place in `merged`;
            // fromFiles() replaces entries through it.
            seen.insert(def.id, int(merged.size()));
            merged.append(def);
        }
    }
}

} // namespace

std::shared_ptr<const VariantFields> VariantFields::read(GixDbi* sessionDbi, GixOpStatus& os) {
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    VariantRecordDbi* records = sessionDbi == nullptr ? nullptr : sessionDbi->getVariantRecordDbi();
    // No dbi and no record tables both give a non-null result without files, whose lookups answer
    // null or -1; a null result is left to mean failure or cancel.
    if (records == nullptr) {
        return fromFiles({});
    }
    const QList<GixVariantFile> files = records->getFiles(os);
    if (os.hasError()) {
        return nullptr;
    }
    return fromFiles(files);
}

std::shared_ptr<const VariantFields> VariantFields::fromFiles(const QList<GixVariantFile>& files) {
    std::shared_ptr<VariantFields> fields(new VariantFields);
    fields->variantFiles = files;
    QHash<QByteArray, int> infoSeen;
    QHash<QByteArray, int> formatSeen;
    QHash<QString, int> samplesSeen;
    for (const GixVariantFile& file : files) {
        FileFields& own = fields->byFile[file.id];
        own.file = file;
        own.header = VcfHeader::fromFile(file);
        // A declared key holds over another file's undeclared use of it.
        for (const VcfFieldDef& def : own.header.infoFields()) {
            const auto found = infoSeen.constFind(def.id);
            // If the first file uses DP undeclared and the second declares it, the second's
            // definition takes over the entry at its old position; were both declared, the first
            // would stay.
            if (found != infoSeen.constEnd() && def.declared && !fields->info[*found].declared) {
                fields->info[*found] = def;
            }
        }
        for (const VcfFieldDef& def : own.header.formatFields()) {
            const auto found = formatSeen.constFind(def.id);
            if (found != formatSeen.constEnd() && def.declared && !fields->format[*found].declared) {
                fields->format[*found] = def;
            }
        }
        mergeFields(fields->info, infoSeen, own.header.infoFields());
        mergeFields(fields->format, formatSeen, own.header.formatFields());
        for (int i = 0; i < file.samples.size(); ++i) {
            // With samples S1, S2 in one file and S2, S3 in the next, the merged names are S1, S2,
            // S3, while S2 is number 1 in the first file and 0 in the second.
            own.samples.insert(file.samples[i], i);
            if (!samplesSeen.contains(file.samples[i])) {
                samplesSeen.insert(file.samples[i], int(fields->sampleNames.size()));
                fields->sampleNames.append(file.samples[i]);
            }
        }
        if (file.samples != files.first().samples) {
            fields->sameSamples = false;
        }
    }
    return fields;
}

// The pointer leads into this object's own table, so it must not outlive the VariantFields.
const GixVariantFile* VariantFields::file(qint64 fileId) const {
    const auto found = byFile.constFind(fileId);
    return found == byFile.constEnd() ? nullptr : &found->file;
}

const VcfHeader* VariantFields::header(qint64 fileId) const {
    const auto found = byFile.constFind(fileId);
    return found == byFile.constEnd() ? nullptr : &found->header;
}

// This number is the header's own and must not be used as an index into infoFields(), whose order
// comes from the merge.
int VariantFields::infoKey(qint64 fileId, const QByteArray& id) const {
    const VcfHeader* fileHeader = header(fileId);
    return fileHeader == nullptr ? -1 : fileHeader->infoIndex(id);
}

int VariantFields::formatKey(qint64 fileId, const QByteArray& id) const {
    const VcfHeader* fileHeader = header(fileId);
    return fileHeader == nullptr ? -1 : fileHeader->formatIndex(id);
}

int VariantFields::sampleIndex(qint64 fileId, const QString& sample) const {
    const auto found = byFile.constFind(fileId);
    return found == byFile.constEnd() ? -1 : found->samples.value(sample, -1);
}

} // namespace Gix
