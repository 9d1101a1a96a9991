#pragma once

#include <QLatin1String>
#include <QString>

namespace Gix {

// The names the wizards give the files they create.
namespace WizardFileNames {

// `path` ending in `suffix`, appended unless it ends so already, of any
// case. A path naming no file (empty, or a folder) is left alone.
QString withSuffix(const QString& path, QLatin1String suffix);

// A file beside `inputPath` named after it, its own suffix (and a ".gz")
// replaced by `suffix`: "calls.vcf.gz" gives "calls.morvs". When that
// exists, "calls-2.morvs" and so on up to 99, the last of which is then left
// to the overwrite question.
QString proposedBeside(const QString& inputPath, QLatin1String suffix);

} // namespace WizardFileNames
} // namespace Gix
