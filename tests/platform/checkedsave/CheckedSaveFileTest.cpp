// A file replaced on a disk that cannot take the new bytes keeps its old bytes, and the
// save says that it failed and why: small writes that only reach the disk when the buffer
// is flushed at commit, and large ones that go straight through.
#include "platform/CheckedSaveFile.h"

#include "support/FullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray kOld = "the old settings, whole\n";

struct TSave {
    bool Committed = false;
    QString Error;
};

TSave save(const QString &path, const QByteArray &bytes)
{
    TSave result;
    CheckedSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes); // a short write is the commit's to report
        result.Committed = file.commit();
    }
    result.Error = file.errorString();
    return result;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const qsizetype kSizes[] = {100, 9000, 100 * 1024};

} // namespace

TEST(CheckedSaveFile, ReplacesTheFileWhenEveryByteIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.zks"));
    ASSERT_TRUE(zvtest::writeAll(path, kOld));
    for (const qsizetype size : kSizes) {
        const QByteArray bytes(size, 'n');
        const TSave saved = save(path, bytes);
        EXPECT_TRUE(saved.Committed) << size << " " << saved.Error.toStdString();
        EXPECT_EQ(zvtest::readAll(path), bytes) << size;
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("registry.zks")}) << size;
    }
}

TEST(CheckedSaveFile, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    zvtest::FullDisk full(disk);
    if (!full.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (the file-size case below stands in)";
    const QString path = disk + QStringLiteral("/registry.zks");
    ASSERT_TRUE(zvtest::writeAll(path, kOld));
    ASSERT_TRUE(full.fill());
    for (const qsizetype size : kSizes) {
        const TSave saved = save(path, QByteArray(size, 'n'));
        EXPECT_FALSE(saved.Committed) << size;
        EXPECT_TRUE(saved.Error.contains(QStringLiteral("No space left on device")))
            << saved.Error.toStdString();
        EXPECT_EQ(zvtest::readAll(path), kOld) << size;
        EXPECT_EQ(entries(disk), (QStringList{QStringLiteral(".filler"), QStringLiteral("registry.zks")}))
            << size;
    }
}

TEST(CheckedSaveFile, AWriteBeyondTheFileSizeLimitKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.zks"));
    ASSERT_TRUE(zvtest::writeAll(path, kOld));
    for (const qsizetype size : kSizes) {
        TSave saved;
        {
            // The new file may take 50 bytes: part of a write goes through, the rest is refused.
            zvtest::FileSizeLimit limit(50);
            ASSERT_TRUE(limit.ok());
            saved = save(path, QByteArray(size, 'n'));
        }
        EXPECT_FALSE(saved.Committed) << size;
        EXPECT_TRUE(saved.Error.contains(QStringLiteral("too large"))) << saved.Error.toStdString();
        EXPECT_EQ(zvtest::readAll(path), kOld) << size;
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("registry.zks")}) << size;
    }
}
