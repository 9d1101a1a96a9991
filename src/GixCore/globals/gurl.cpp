/*
 * Sorts a text into one of four kinds by its prefix and rewrites local paths into one canonical
 * spelling. Both text constructors end in the same initialiser, so comparison and streaming need
 * only the stored text and kind. Most name queries use getURLString(), which hides in-memory text;
 * baseFileName() reads that text directly. Canonicalising works on the text plus the current
 * directory, while sameLocalFile() asks the file system.
 */
#include "GixCore/globals/gurl.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace Gix {

namespace {

const QLatin1String kFilePrefix("file://");
const QLatin1String kVirtualFileSeparator("!@#$");

// True for "C:" and "C:/a", false for "C:a" and "ab:/c". The length test comes first in the second
// line so that at(2) is not read from a two-character text.
bool startsWithDriveLetter(const QString& path) {
    return path.length() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter()
           && (path.length() == 2 || path.at(2) == QLatin1Char('/') || path.at(2) == QLatin1Char('\\'));
}

// "file:///home/u" names /home/u and "file:///C:/a" names C:/a: of the
// slashes after the scheme keep one, unless a drive letter follows.
QString stripFileScheme(const QString& path) {
    QString rest = path.mid(kFilePrefix.size());
    int slashes = 0;
    while (slashes < rest.length() && rest.at(slashes) == QLatin1Char('/')) {
        slashes++;
    }
    rest = rest.mid(slashes);
    if (slashes == 0 || startsWithDriveLetter(rest)) {
        return rest;
    }
    return QLatin1Char('/') + rest;
}

} // namespace

GUrl::GUrl(const QString& text)
    : GUrl(text, typeOf(text)) {
}

// In the initialisers `type` is the parameter, not the member, so urlText can depend on it
// although the member is set afterwards.
GUrl::GUrl(const QString& text, GUrlType type)
    : urlText(type == GUrlType::File ? canonicalLocalPath(text) : text), type(type) {
}

GUrlType GUrl::typeOf(const QString& text) {
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) {
        return GUrlType::Http;
    }
    if (text.startsWith(QLatin1String("ftp://"))) {
        return GUrlType::Ftp;
    }
    if (text.startsWith(QLatin1String("VFS"))) {
        return GUrlType::VirtualFile;
    }
    return GUrlType::File;
}

// Splits the path at "/", sets aside a root prefix that ".." must not remove, and rebuilds the
// rest. For example "/a/./b/../c" keeps a, drops ".", adds b, removes it at "..", adds c and gives
// "/a/c".
QString GUrl::canonicalLocalPath(const QString& path) {
    QString rest = path.trimmed();
    if (rest.startsWith(kFilePrefix)) {
        rest = stripFileScheme(rest);
    }
    if (rest.isEmpty()) {
        return rest;
    }

    QString prefix;
    if (path.startsWith(QLatin1Char(':'))) {
        // A compiled-in resource path stays one.
        prefix = QStringLiteral(":");
        rest = rest.mid(1);
    } else if (QDir::isRelativePath(rest)) {
        rest = QDir::currentPath() + QLatin1Char('/') + rest;
    }
    // For a path with two leading slashes the first part joins the prefix below, so
    // "//host/share/../x" becomes "//host/x" and no number of ".." can remove the host.
    if (prefix.isEmpty() && rest.startsWith(QLatin1String("//"))) {
        prefix = QStringLiteral("//");
    }

    QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Only slashes were left, as in "/". Returning here also keeps takeFirst() and first() below
    // from running on an empty list.
    if (parts.isEmpty()) {
        return rest;
    }
    if (prefix == QLatin1String("//")) {
        prefix += parts.takeFirst();
    } else if (prefix.isEmpty() && !rest.startsWith(QLatin1Char('/')) && parts.first().length() == 2
               && parts.first().endsWith(QLatin1Char(':'))) {
        // A drive letter; only a path that does not start at "/" can have one,
        // so a directory named "x:" under a Unix root stays a directory.
        prefix = parts.takeFirst();
    }

    QStringList keptParts;
    for (const QString& part : std::as_const(parts)) {
        if (part == QLatin1String(".")) {
            continue;
        }
        if (part == QLatin1String("..")) {
            // A ".." at the root has nothing to remove and is dropped: "/../a" becomes "/a".
            if (!keptParts.isEmpty()) {
                keptParts.removeLast();
            }
            continue;
        }
        keptParts.append(part);
    }
    return prefix + QLatin1Char('/') + keptParts.join(QLatin1Char('/'));
}

bool GUrl::sameLocalFile(const QString& first, const QString& second) {
    const QFileInfo firstInfo(first);
    const QFileInfo secondInfo(second);
    // canonicalFilePath() resolves links but is empty for a missing file, which would make two
    // different missing files look equal. Unless both exist, the absolute paths are compared
    // instead.
    if (firstInfo.exists() && secondInfo.exists()) {
        return firstInfo.canonicalFilePath() == secondInfo.canonicalFilePath();
    }
    return firstInfo.absoluteFilePath() == secondInfo.absoluteFilePath();
}

QString GUrl::getURLString() const {
    return type == GUrlType::VirtualFile ? QString() : urlText;
}

QString GUrl::fileName() const {
    return QFileInfo(getURLString()).fileName();
}

QString GUrl::lastFileSuffix() const {
    return QFileInfo(getURLString()).suffix();
}

// baseName() stops at the first dot, so "a.tar.gz" gives "a". In-memory text must split at the
// separator into exactly two non-empty parts, and the second supplies the name; otherwise the
// result is empty.
QString GUrl::baseFileName() const {
    if (type != GUrlType::VirtualFile) {
        return QFileInfo(getURLString()).baseName();
    }
    const QStringList parts = urlText.split(kVirtualFileSeparator, Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        return QString();
    }
    return QFileInfo(parts.at(1)).baseName();
}

bool GUrl::operator==(const GUrl& other) const {
    return type == other.type && urlText == other.urlText;
}

bool GUrl::operator!=(const GUrl& other) const {
    return !(*this == other);
}

QDataStream& operator<<(QDataStream& out, const GUrl& url) {
    return out << url.urlText << static_cast<int>(url.type);
}

// Reads the fields in the order operator<< wrote them and goes through the constructor, so a File
// text is canonicalised again on loading.
QDataStream& operator>>(QDataStream& in, GUrl& url) {
    QString text;
    int type = 0;
    in >> text >> type;
    url = GUrl(text, static_cast<GUrlType>(type));
    return in;
}

void registerGUrlMetaType() {
    static const int typeId = [] {
        const QMetaType type = QMetaType::fromType<GUrl>();
        QMetaType::registerNormalizedTypedef("GUrl", type);
        return type.id();
    }();
    Q_UNUSED(typeId);
}

} // namespace Gix
