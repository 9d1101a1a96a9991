#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QString>

namespace Gix {

enum class GUrlType : int {
    File = 0,
    Http = 1,
    Ftp = 2,
    // In-memory data; its text is "VFS..." and never shown as a path.
    VirtualFile = 3,
};

// A path or URL with its kind. Local paths are made canonical at
// construction: absolute, with "." and ".." resolved and single separators.
class GUrl {
public:
    GUrl() = default;
    // The kind is told by a case-sensitive prefix of the text.
    GUrl(const QString& urlText);
    GUrl(const QString& urlText, GUrlType type);

    // The text, empty for the in-memory kind.
    QString getURLString() const;
    GUrlType getType() const { return type; }
    bool isLocalFile() const { return type == GUrlType::File; }
    bool isEmpty() const { return urlText.isEmpty(); }

    QString fileName() const;
    QString lastFileSuffix() const;
    QString baseFileName() const;

    bool operator==(const GUrl& other) const;
    bool operator!=(const GUrl& other) const;

    static GUrlType typeOf(const QString& urlText);
    static QString canonicalLocalPath(const QString& path);
    // Whether two local paths name the same file, links and ".." resolved.
    static bool sameLocalFile(const QString& first, const QString& second);

private:
    friend QDataStream& operator<<(QDataStream& out, const GUrl& url);

    QString urlText;
    GUrlType type = GUrlType::File;
};

QDataStream& operator<<(QDataStream& out, const GUrl& url);
QDataStream& operator>>(QDataStream& in, GUrl& url);

// Registers GUrl under "Gix::GUrl" and "GUrl"; safe to call more than once.
void registerGUrlMetaType();

} // namespace Gix

Q_DECLARE_METATYPE(Gix::GUrl)
