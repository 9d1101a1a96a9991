/*
 * Checks how a URL leads to an adapter, how files that cannot be opened are reported, and how the
 * first bytes of a file are read and judged to be text or binary. Further tests cover which error
 * wins when a parse fails on a file whose compressed data is damaged further on. The last test
 * works on a registry object of its own and checks the order, lookup, adding and removal of
 * factories. Tests that open files hold a scoped registry while they do so.
 */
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
    // The ending has to be exactly ".gz": neither ".GZ" nor ".gz.fa" gives a gzip id. The FTP URLs
    // get the ids of local files, and the memory URL keeps its one id whatever the suffix.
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

// A missing local file is said to be missing, plain or compressed; what no
// adapter reads keeps the old message.
TEST(IOAdapterUtilsTest, FailuresToOpenNameTheUrl) {
    ScopedIOAdapterRegistry registry;
    QTemporaryDir dir;
    struct Case {
        QString url;
        const char* error;
    };
    // The http URL has an adapter id, yet no adapter is found for it here, so it ends in the same
    // message as an empty URL.
    const std::vector<Case> cases = {
        {dir.filePath(QStringLiteral("missing.vcf")), "No such file: %1"},
        {dir.filePath(QStringLiteral("missing.vcf.gz")), "No such file: %1"},
        {QStringLiteral("http://host/a.vcf"), "Failed to detect IO adapter for %1"},
        {QString(), "Failed to detect IO adapter for %1"},
    };
    for (const Case& c : cases) {
        GixOpStatusImpl os;
        std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(c.url), os));
        EXPECT_EQ(nullptr, adapter);
        // The expected text takes the URL from GUrl, as the message does, so a path that GUrl
        // spells differently does not matter.
        EXPECT_EQ(QLatin1String(c.error).arg(GUrl(c.url).getURLString()), os.getError());
    }
    // Writing makes the file.
    GixOpStatusImpl os;
    const QString created = dir.filePath(QStringLiteral("new.txt"));
    std::unique_ptr<IOAdapter> writer(IOAdapterUtils::openAdapter(GUrl(created), os, IOMode::Write));
    EXPECT_NE(nullptr, writer) << os.getError().toStdString();
}

TEST(IOAdapterUtilsTest, FileHeaderIsTheFirstBytesOrNothing) {
    ScopedIOAdapterRegistry registry;
    // The bytes come from the inflated text, not from the gzip header of the file.
    EXPECT_EQ(QByteArray("first"), IOAdapterUtils::readFileHeader(GUrl(testDataPath(QStringLiteral("io/two_members.txt.gz"))), 5));
    // The limit of 100 is a maximum: the file has 7 bytes, and the result is cut to these.
    EXPECT_EQ(QByteArray("a\r\nb\rc\n"), IOAdapterUtils::readFileHeader(GUrl(testDataPath(QStringLiteral("io/lines_cr_lf.txt"))), 100));
    // No status is passed, so a missing file gives an empty array and no error; a caller cannot
    // tell it from an empty file.
    EXPECT_EQ(QByteArray(), IOAdapterUtils::readFileHeader(GUrl(testDataPath(QStringLiteral("io/no-such-file"))), 100));
}

TEST(IOAdapterUtilsTest, BinaryDataBytesAreControlCodesOtherThanWhiteSpaceAndDelete) {
    const QByteArray whitespace("\t\n\v\f\r");
    for (int byte = 0; byte < 256; byte++) {
        // The range is tested first, so the cast to char is made only for bytes below 32. Of these
        // 32, the 5 white-space codes are taken out, which leaves 27; with 0x7f, 28 bytes count as
        // binary. Bytes from 128 up do not, so text in 8-bit encodings passes.
        const bool control = byte < ' ' && !whitespace.contains(static_cast<char>(byte));
        EXPECT_EQ(control || byte == 0x7f, IOAdapterUtils::binaryDataBytes().test(byte)) << byte;
    }
}

TEST(IOAdapterUtilsTest, BinaryDataIsAnyBinaryByte) {
    struct Case {
        QByteArray text;
        bool binary;
    };
    // The length is given for the text with a zero byte, because a QByteArray made from a plain
    // literal ends at the first zero and would hold only "ab".
    const std::vector<Case> cases = {
        {QByteArray(), false},
        {QByteArray("chr1\t100\tA\tG\r\n"), false},
        {QByteArray("caf\xc3\xa9 \xff"), false},
        {QByteArray("ab\0c", 4), true},
        {QByteArray("ab\x7f"), true},
        {QByteArray("\x1b[0m"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.binary, IOAdapterUtils::holdsBinaryData(c.text.constData(), c.text.size())) << c.text.toStdString();
    }
}

// Returns null after a failed opening, with the failure already recorded, so callers check the
// pointer before using it.
std::unique_ptr<IOAdapter> openTestData(const char* relativePath) {
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(testDataPath(QLatin1String(relativePath))), os));
    EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
    return adapter;
}

// Compares only the fixed start of the message, since the file's path follows it.
bool reportsDamage(const GixOpStatus& os) {
    return os.getError().startsWith(QLatin1String("Corrupt compressed data in "));
}

TEST(IOAdapterUtilsTest, LineErrorNamesTheFileAndTheLineUnlessDamageLiesAhead) {
    ScopedIOAdapterRegistry registry;
    for (const char* file : {"io/lines_cr_lf.txt", "io/corrupt.txt.gz"}) {
        std::unique_ptr<IOAdapter> adapter = openTestData(file);
        ASSERT_NE(nullptr, adapter);
        GixOpStatusImpl os;
        // Nothing has been read from the adapter yet, so the damage is found only by looking ahead
        // from here. For the gzip file it takes the place of the line error.
        IOAdapterUtils::setLineError(adapter.get(), 3, QStringLiteral("Line is too long"), os);
        if (QLatin1String(file).endsWith(QLatin1String(".gz"))) {
            EXPECT_TRUE(reportsDamage(os)) << os.getError().toStdString();
        } else {
            EXPECT_EQ(QStringLiteral("%1, line 3: Line is too long").arg(adapter->urlText()), os.getError());
        }
    }
}

TEST(IOAdapterUtilsTest, DamageAheadReplacesOnlyAParseErrorOfAnAdapterNotFailedYet) {
    struct Case {
        const char* file;
        bool damageMetBefore;
        const char* parseError;
        bool damageReported;
    };
    // The plain file has no damage, so its parse error stays. For the damaged file the parse error
    // gives way to the damage, but only while the adapter has not failed yet: in the last row it
    // has, and the parse error is kept.
    const std::vector<Case> cases = {
        {"io/lines_cr_lf.txt", false, "Failed to parse token: x", false},
        {"io/corrupt.txt.gz", false, "", false},
        {"io/corrupt.txt.gz", false, "Failed to parse token: x", true},
        // The damage met before the parse failed is the caller's to report.
        {"io/corrupt.txt.gz", true, "Failed to parse token: x", false},
    };
    ScopedIOAdapterRegistry registry;
    for (const Case& c : cases) {
        std::unique_ptr<IOAdapter> adapter = openTestData(c.file);
        ASSERT_NE(nullptr, adapter);
        if (c.damageMetBefore) {
            // Looking ahead makes the adapter meet the damage now, so it has already failed when
            // preferReadError is called.
            ASSERT_TRUE(adapter->readErrorAhead());
        }
        GixOpStatusImpl os;
        os.setError(QLatin1String(c.parseError));
        IOAdapterUtils::preferReadError(adapter.get(), os);
        if (c.damageReported) {
            EXPECT_TRUE(reportsDamage(os)) << os.getError().toStdString();
        } else {
            EXPECT_EQ(QLatin1String(c.parseError), os.getError()) << c.file;
        }
    }
}

TEST(IOAdapterRegistryTest, RegistersLocalThenGzipAndRefusesATakenId) {
    IOAdapterRegistry registry;
    // A fatal check, because the calls of at(0) and at(1) below need both entries.
    ASSERT_EQ(2, registry.factories().size());
    EXPECT_EQ(QStringLiteral("local_file"), registry.factories().at(0)->adapterId());
    EXPECT_EQ(QStringLiteral("local_file_gzip"), registry.factories().at(1)->adapterId());
    EXPECT_EQ(registry.factories().at(1), registry.factoryById(QStringLiteral("local_file_gzip")));
    EXPECT_EQ(nullptr, registry.factoryById(QStringLiteral("http_file")));

    // This object lives on the stack. The registry refuses it for its taken id and so does not
    // keep a pointer to it.
    LocalFileAdapterFactory duplicate;
    EXPECT_FALSE(registry.registerFactory(&duplicate));
    EXPECT_EQ(2, registry.factories().size());

    // The pointer is taken before the removal, since the registry cannot be asked for it
    // afterwards.
    IOAdapterFactory* local = registry.factories().at(0);
    EXPECT_TRUE(registry.unregisterFactory(local));
    EXPECT_FALSE(registry.unregisterFactory(local));
    EXPECT_EQ(nullptr, registry.factoryById(QStringLiteral("local_file")));
    // Once unregistered, the factory belongs to the caller, who has to delete it.
    delete local;
}

} // namespace
} // namespace Gix
