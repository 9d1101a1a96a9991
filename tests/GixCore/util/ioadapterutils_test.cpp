#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/io/ioadapterfactory.h"
#include "GixCore/io/localfileadapterfactory.h"
#include "GixCore/util/ioadapterutils.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

TEST(IOAdapterUtilsTest, AdapterIdFollowsKindAndCaseSensitiveGzSuffix) {
    struct Case {
        GUrl url;
        const char* id;
    };
    const std::vector<Case> cases = {
        {GUrl(QStringLiteral("/data/chr1.fa.gz")), "local_file_gzip"},
        {GUrl(QStringLiteral("/data/chr1.fa.GZ")), "local_file"},
        {GUrl(QStringLiteral("/data/chr1.gz.fa")), "local_file"},
        {GUrl(QStringLiteral("/data/chr1.fa")), "local_file"},
        {GUrl(QStringLiteral("ftp://host/chr1.fa.gz")), "local_file_gzip"},
        {GUrl(QStringLiteral("ftp://host/chr1.fa")), "local_file"},
        {GUrl(QStringLiteral("http://host/chr1.fa.gz")), "http_file_gzip"},
        {GUrl(QStringLiteral("https://host/chr1.fa")), "http_file"},
        {GUrl(QStringLiteral("VFSmem!@#$chr1.fa.gz")), "memory_buffer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QLatin1String(c.id), IOAdapterUtils::adapterIdForUrl(c.url)) << c.url.getURLString().toStdString();
    }
}

TEST(IOAdapterUtilsTest, FailuresToOpenNameTheUrl) {
    ScopedIOAdapterRegistry registry;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.vcf"));
    const std::vector<QString> urls = {QStringLiteral("http://host/a.vcf"), missing, QString()};
    for (const QString& url : urls) {
        GixOpStatusImpl os;
        std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(url), os));
        EXPECT_EQ(nullptr, adapter);
        EXPECT_EQ(QStringLiteral("Failed to detect IO adapter for %1").arg(GUrl(url).getURLString()), os.getError());
    }
}

TEST(IOAdapterUtilsTest, FileHeaderIsTheFirstBytesOrNothing) {
    ScopedIOAdapterRegistry registry;
    EXPECT_EQ(QByteArray("first"), IOAdapterUtils::readFileHeader(GUrl(testDataPath(QStringLiteral("io/two_members.txt.gz"))), 5));
    EXPECT_EQ(QByteArray("a\r\nb\rc\n"), IOAdapterUtils::readFileHeader(GUrl(testDataPath(QStringLiteral("io/lines_cr_lf.txt"))), 100));
    EXPECT_EQ(QByteArray(), IOAdapterUtils::readFileHeader(GUrl(testDataPath(QStringLiteral("io/no-such-file"))), 100));
}

TEST(IOAdapterRegistryTest, RegistersLocalThenGzipAndRefusesATakenId) {
    IOAdapterRegistry registry;
    ASSERT_EQ(2, registry.factories().size());
    EXPECT_EQ(QStringLiteral("local_file"), registry.factories().at(0)->adapterId());
    EXPECT_EQ(QStringLiteral("local_file_gzip"), registry.factories().at(1)->adapterId());
    EXPECT_EQ(registry.factories().at(1), registry.factoryById(QStringLiteral("local_file_gzip")));
    EXPECT_EQ(nullptr, registry.factoryById(QStringLiteral("http_file")));

    LocalFileAdapterFactory duplicate;
    EXPECT_FALSE(registry.registerFactory(&duplicate));
    EXPECT_EQ(2, registry.factories().size());

    IOAdapterFactory* local = registry.factories().at(0);
    EXPECT_TRUE(registry.unregisterFactory(local));
    EXPECT_FALSE(registry.unregisterFactory(local));
    EXPECT_EQ(nullptr, registry.factoryById(QStringLiteral("local_file")));
    delete local;
}

} // namespace
} // namespace Gix
