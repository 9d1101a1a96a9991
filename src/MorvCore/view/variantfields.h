#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "GixCore/dbi/variantrecorddbi.h"
#include "MorvFormat/vcf/vcfheader.h"

namespace Gix {

class GixDbi;
class GixOpStatus;

// What a session's files say about their records, merged: the INFO and
// FORMAT fields by key (the first file's declaration of a key holds), the
// samples by name in the order first met, and per file how its own numbers
// map onto those. Read once per session; it does not change while the
// session is open.
class VariantFields {
public:
    // Null, with the error on `os`, when the files cannot be read; a session
    // without record tables gives fields without files.
    static std::shared_ptr<const VariantFields> read(GixDbi* sessionDbi, GixOpStatus& os);
    // The same from files already read.
    static std::shared_ptr<const VariantFields> fromFiles(const QList<GixVariantFile>& files);

    const QList<GixVariantFile>& files() const { return variantFiles; }
    // The file and its header by the file's id; null for an unknown id.
    const GixVariantFile* file(qint64 fileId) const;
    const VcfHeader* header(qint64 fileId) const;

    const QList<VcfFieldDef>& infoFields() const { return info; }
    const QList<VcfFieldDef>& formatFields() const { return format; }
    const QStringList& samples() const { return sampleNames; }
    // Whether every file has the same samples in the same order (true with
    // none or one file).
    bool sameSamplesEverywhere() const { return sameSamples; }

    // The file's own number of the INFO key, FORMAT key or sample, as its
    // records store them; -1 when the file lacks it.
    int infoKey(qint64 fileId, const QByteArray& id) const;
    int formatKey(qint64 fileId, const QByteArray& id) const;
    int sampleIndex(qint64 fileId, const QString& sample) const;

private:
    VariantFields() = default;

    struct FileFields {
        GixVariantFile file;
        VcfHeader header;
        QHash<QString, int> samples;
    };
    QList<GixVariantFile> variantFiles;
    QHash<qint64, FileFields> byFile;
    QList<VcfFieldDef> info;
    QList<VcfFieldDef> format;
    QStringList sampleNames;
    bool sameSamples = true;
};

} // namespace Gix
