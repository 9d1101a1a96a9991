/*
 * Builds the paths of files to be created, from a typed path or from an input file's name, and
 * looks at the disk only to find a free name.
 */
#include "MorvGui/wizards/wizardfilenames.h"

#include <QDir>
#include <QFileInfo>

namespace Gix {
namespace WizardFileNames {

namespace {

constexpr int kProposedNameTries = 99;

} // namespace

QString withSuffix(const QString& path, QLatin1String suffix) {
    if (QFileInfo(path).fileName().isEmpty() || path.endsWith(suffix, Qt::CaseInsensitive)) {
        return path;
    }
    return path + suffix;
}

QString proposedBeside(const QString& inputPath, QLatin1String suffix) {
    const QFileInfo input(inputPath);
    QString name = input.fileName();
    if (name.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive)) {
        name.chop(3);
    }
    // For "calls.v1.vcf.gz" the name is "calls.v1.vcf" by now; completeBaseName cuts the last
    // suffix only and leaves "calls.v1".
    const QString stem = QFileInfo(name).completeBaseName();
    QString proposed = input.dir().filePath(stem + suffix);
    for (int number = 2; number <= kProposedNameTries && QFileInfo::exists(proposed); ++number) {
        proposed = input.dir().filePath(QStringLiteral("%1-%2%3").arg(stem).arg(number).arg(suffix));
    }
    return proposed;
}

} // namespace WizardFileNames
} // namespace Gix
