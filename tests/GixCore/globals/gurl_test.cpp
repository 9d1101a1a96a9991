/*
 * Checks how GUrl tells local, HTTP, FTP and virtual files apart, and what follows from the kind.
 * Local paths are made absolute and cleaned up, remote text is kept as given, and a virtual file
 * hides its text but still yields a base name. Streaming and meta type names are covered last.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QVariant>

#include "GixCore/globals/gurl.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Runs each case inside a known working directory, so relative paths have a
// known absolute form.
class GUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(workDir.isValid());
        previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(workDir.path()));
        // Read back from Qt instead of taken from workDir, because the system may resolve symbolic
        // links in the temporary path and the expected texts must match the resolved form.
        cwd = QDir::currentPath();
    }
    // The working directory belongs to the whole process, so later tests would inherit it. It is
    // left here, before the workDir member is destroyed and removes the directory.
    void TearDown() override { QDir::setCurrent(previousDir); }

    QTemporaryDir workDir;
    QString previousDir;
    QString cwd;
};

TEST_F(GUrlTest, CanonicalisesLocalPaths) {
    struct Case {
        QString text;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("data/./x/../y.fa"), cwd + QStringLiteral("/data/y.fa")},
        {QStringLiteral("  data/y.fa  "), cwd + QStringLiteral("/data/y.fa")},
        {QStringLiteral("/a//b///c/"), QStringLiteral("/a/b/c")},
        {QStringLiteral("/a/../../../b"), QStringLiteral("/b")},
        {QStringLiteral("/.."), QStringLiteral("/")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("file:///home/u/x.fa"), QStringLiteral("/home/u/x.fa")},
        {QStringLiteral("file://////home/u/x.fa"), QStringLiteral("/home/u/x.fa")},
        {QStringLiteral(":/morv/images/../images/add_32.png"), QStringLiteral(":/morv/images/add_32.png")},
        {QStringLiteral("//server/share/../dir/f"), QStringLiteral("//server/dir/f")},
        {QStringLiteral("/c:/f"), QStringLiteral("/c:/f")},
        {QStringLiteral("HTTP://host/f"), cwd + QStringLiteral("/HTTP:/host/f")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        const GUrl url(c.text);
        EXPECT_EQ(GUrlType::File, url.getType()) << c.text.toStdString();
        EXPECT_EQ(c.expected, url.getURLString()) << c.text.toStdString();
    }
}

TEST_F(GUrlTest, TellsKindByCaseSensitivePrefix) {
    struct Case {
        QString text;
        GUrlType type;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("http://h/a/../b"), GUrlType::Http},  {QStringLiteral("https://h/b"), GUrlType::Http},
        {QStringLiteral("ftp://h/b"), GUrlType::Ftp},         {QStringLiteral("VFS!@#$mem!@#$x.fa"), GUrlType::VirtualFile},
        {QStringLiteral("Http://h/b"), GUrlType::File},       {QStringLiteral("vfs-file"), GUrlType::File},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, GUrl(c.text).getType()) << c.text.toStdString();
    }
    // Remote URLs keep their text as given.
    EXPECT_EQ(QStringLiteral("http://h/a/../b"), GUrl(QStringLiteral("http://h/a/../b")).getURLString());
}

// A kind passed in overrides the prefix: http text becomes a relative local path with its double
// slash collapsed, while relative text marked as Ftp is left untouched.
TEST_F(GUrlTest, ExplicitKindDecidesCanonicalisation) {
    EXPECT_EQ(cwd + QStringLiteral("/http:/h/f"), GUrl(QStringLiteral("http://h/f"), GUrlType::File).getURLString());
    EXPECT_EQ(QStringLiteral("rel/../f"), GUrl(QStringLiteral("rel/../f"), GUrlType::Ftp).getURLString());
}

TEST_F(GUrlTest, FileNameParts) {
    const GUrl url(QStringLiteral("/data/chr1.fa.gz"));
    EXPECT_EQ(QStringLiteral("chr1.fa.gz"), url.fileName());
    EXPECT_EQ(QStringLiteral("gz"), url.lastFileSuffix());
    // The base name ends at the first dot, whereas the suffix above starts after the last one, so
    // "fa" is in neither.
    EXPECT_EQ(QStringLiteral("chr1"), url.baseFileName());
}

TEST_F(GUrlTest, VirtualFileHidesItsTextAndNamesItsSecondPart) {
    // The text splits at "!@#$" into "VFSmemory" and "reads.fa"; the base name comes from the
    // second part. Below, texts with one part or with four give no base name.
    const GUrl url(QStringLiteral("VFSmemory!@#$reads.fa"));
    EXPECT_EQ(QString(), url.getURLString());
    EXPECT_EQ(QString(), url.fileName());
    EXPECT_EQ(QString(), url.lastFileSuffix());
    EXPECT_EQ(QStringLiteral("reads"), url.baseFileName());

    EXPECT_EQ(QString(), GUrl(QStringLiteral("VFSonly-one")).baseFileName());
    EXPECT_EQ(QString(), GUrl(QStringLiteral("VFS!@#$a!@#$b.fa!@#$c")).baseFileName());
    // Empty parts are dropped before counting.
    EXPECT_EQ(QStringLiteral("b"), GUrl(QStringLiteral("VFS!@#$!@#$b.fa")).baseFileName());
}

TEST_F(GUrlTest, StreamsTextAndKindAndRegistersMetaTypeNames) {
    registerGUrlMetaType();
    EXPECT_EQ(QMetaType::fromType<GUrl>(), QMetaType::fromName("Gix::GUrl"));
    EXPECT_EQ(QMetaType::fromType<GUrl>(), QMetaType::fromName("GUrl"));

    const QList<GUrl> urls = {GUrl(QStringLiteral("/data/a.fa")), GUrl(QStringLiteral("ftp://h/a")),
                              GUrl(QStringLiteral("VFSm!@#$a.fa"))};
    for (const GUrl& url : urls) {
        QByteArray bytes;
        {
            // The inner scope ends the writing stream before the bytes are read back.
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << url;
        }
        QDataStream in(bytes);
        GUrl copy;
        in >> copy;
        EXPECT_EQ(url, copy);
        // A virtual file returns an empty URL string, so its base name is what shows that the text
        // survived the round trip.
        EXPECT_EQ(url.baseFileName(), copy.baseFileName());
    }
}

} // namespace
} // namespace Gix
