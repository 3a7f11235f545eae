// The settings file on a disk that is full, and the program's own files another user owns: a
// write keeps the file and says why (and is kept for the program to tell at its end); the
// files another user owns are named in one text with one command that gives them all back.
#include "platform/KeyStore.h"

#include "support/FullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// The tests compare the file with this text byte for byte after a refused write. "Last View"
// starts at 1 and the tests write 2, so the write is a real change: rewriting the stored value
// would leave the file alone and meet no error.
const QByteArray kStoredSettings = "# Settings of the Calverin Design programs (HKEY_CURRENT_USER)\n"
                                   "[Software\\Calverin Design\\Zelvar2\\Preferences]\n"
                                   "\"Last View\"=dword:00000001\n";

// The value written as a setter writes it; what the store said, empty when it wrote.
QString writeLastView(qint32 view)
{
    try {
        RegistryKey reg;
        // The key is opened without leave to create it, so the file must already hold it. If it
        // does not, the marker text comes back and fails the comparison, where an empty string
        // would pass for a successful write.
        if (!reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences"), false))
            return QStringLiteral("<the key did not open>");
        reg.writeInteger(QStringLiteral("Last View"), view);
    } catch (const ERegistryException &e) {
        return e.message();
    }
    return QString();
}

class KeyStoreFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in SetUp keeps the test body from running, so the bodies can
        // rely on the folder and the variable.
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("settings"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_file = m_folder + QStringLiteral("/registry.zks");
        qputenv("ZV_HKCU_FILE", QFile::encodeName(m_file));
        // The cache is dropped once the variable names the new file, so nothing read from an
        // earlier test's file is served here.
        KeyStore::resetCache();
        // Taking the kept failures also empties the list. Without this, a failure left by an
        // earlier test in the same process would be counted in this one.
        KeyStore::TakeWriteFailures();
    }
    void TearDown() override
    {
        KeyStore::resetCache();
        qunsetenv("ZV_HKCU_FILE");
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_file;
};

TEST_F(KeyStoreFullDiskTest, AWriteOnAFullDiskKeepsTheFileAndIsKeptForTheEnd)
{
    // The disk goes over the settings folder before the file is written, so that the file and its
    // lock lie on it.
    zvtest::FullDisk disk(m_folder);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (the file-size case stands in)";
    ASSERT_TRUE(zvtest::writeAll(m_file, kStoredSettings));
    // The lock file is made while there is still room, so that the write gets as far as the
    // settings themselves.
    ASSERT_TRUE(zvtest::writeAll(m_file + QStringLiteral(".lock"), QByteArray()));
    ASSERT_TRUE(disk.fill());

    const QString said = writeLastView(2);
    const QString expected =
        QStringLiteral("Cannot write the key store file %1: No space left on device. It keeps "
                       "the settings it held before.")
            .arg(m_file);
    EXPECT_EQ(said, expected);
    EXPECT_EQ(zvtest::readAll(m_file), kStoredSettings);
    // The failure is both thrown to the caller and kept, with the same text. The second take finds
    // nothing, so one failure is told once.
    EXPECT_EQ(KeyStore::TakeWriteFailures(), QStringList{expected});
    EXPECT_TRUE(KeyStore::TakeWriteFailures().isEmpty());
    // Room again: the next write goes in.
    ASSERT_TRUE(disk.empty());
    // The value 2 that could not be written must not count as stored. If it did, this second write
    // would look like no change and the file would stay at 1.
    EXPECT_EQ(writeLastView(2), QString());
    EXPECT_TRUE(zvtest::readAll(m_file).contains("\"Last View\"=dword:00000002"));
}

TEST_F(KeyStoreFullDiskTest, AWriteBeyondTheFileSizeLimitKeepsTheFile)
{
    ASSERT_TRUE(zvtest::writeAll(m_file, kStoredSettings));
    QString said;
    {
        // 16 bytes are fewer than the key line alone needs, so no complete settings file fits,
        // whatever else the store writes into it.
        zvtest::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.ok());
        said = writeLastView(2);
    }
    EXPECT_TRUE(
        said.startsWith(QStringLiteral("Cannot write the key store file %1: File too large").arg(m_file)))
        << said.toStdString();
    EXPECT_EQ(zvtest::readAll(m_file), kStoredSettings);
    EXPECT_EQ(KeyStore::TakeWriteFailures().size(), 1);
}

// As root, the files are given to "nobody" as a start under sudo leaves them to root.
class OwnFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give files to another user here";
        m_other = ::getpwnam("nobody");
        ASSERT_NE(m_other, nullptr);
        ASSERT_TRUE(m_dir.isValid());
    }
    QString at(const QString &relative) const { return m_dir.filePath(relative); }
    void give(const QString &relative)
    {
        // This changes the one entry and nothing below it, which is why a folder and the file in
        // it are given away separately.
        ASSERT_EQ(::chown(QFile::encodeName(at(relative)).constData(), m_other->pw_uid, m_other->pw_gid), 0);
    }

    QTemporaryDir m_dir;
    const struct passwd *m_other = nullptr;
};

TEST_F(OwnFilesTest, EverythingAnotherUserOwnsIsNamedInOneTextWithOneCommand)
{
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    for (const char *folder : {"config/Calverin Design", "data/Zelvar2/sub", "cache/Zelvar2"})
        ASSERT_TRUE(QDir().mkpath(at(QLatin1String(folder))));
    for (const char *file :
         {"config/Calverin Design/registry.zks", "config/Calverin Design/file-changes.jsonl",
          "data/Zelvar2/dbe.zdf", "data/Zelvar2/sub/a.xml"})
        ASSERT_TRUE(zvtest::writeAll(at(QLatin1String(file)), "x"));
    // The last folder does not exist yet. That alone is no reason to refuse: its parent can still
    // be written, so the first call below returns an empty text.
    const QStringList folders = {at(QStringLiteral("config/Calverin Design")),
                                 at(QStringLiteral("data/Zelvar2")), at(QStringLiteral("cache/Zelvar2")),
                                 at(QStringLiteral("cache2/Zelvar2"))};
    const QStringList files = {at(QStringLiteral("config/Calverin Design/registry.zks"))};
    EXPECT_EQ(KeyStore::OwnFilesRefusal(QStringLiteral("Zelvar 2"), folders, files), QString());

    give(QStringLiteral("config/Calverin Design/file-changes.jsonl"));
    give(QStringLiteral("data/Zelvar2/sub"));
    // The file and the folder holding it both go to the other user, while "data/Zelvar2" above
    // them stays. The check must look below the listed folders, yet name only the topmost entry at
    // fault.
    give(QStringLiteral("data/Zelvar2/sub/a.xml"));
    give(QStringLiteral("cache/Zelvar2"));
    // A folder to be made below one that is another user's.
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("cache2"))));
    give(QStringLiteral("cache2"));
    const QString text = KeyStore::OwnFilesRefusal(QStringLiteral("Zelvar 2"), folders, files);

    EXPECT_TRUE(text.startsWith(QStringLiteral("Zelvar 2 cannot use these files and folders of its own:")))
        << text.toStdString();
    // The modes are the ones new files and folders get under a umask of 022: 0644 and 0755.
    for (const char *named :
         {"config/Calverin Design/file-changes.jsonl (rw-r--r--, owner nobody)",
          "data/Zelvar2/sub (rwxr-xr-x, owner nobody)", "cache/Zelvar2 (rwxr-xr-x, owner nobody)"})
        EXPECT_TRUE(text.contains(m_dir.path() + QLatin1Char('/') + QLatin1String(named)))
            << named << "\n"
            << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("%1 cannot be made: %2 belongs to nobody")
                                  .arg(at(QStringLiteral("cache2/Zelvar2")), at(QStringLiteral("cache2")))))
        << text.toStdString();
    // What lies in a folder that goes back goes with it.
    EXPECT_FALSE(text.contains(QStringLiteral("a.xml"))) << text.toStdString();
    // The paths stand in sorted order, not in the order of the list passed in: "cache/" comes
    // before "cache2" because the slash sorts before the digit. For the folder that cannot be
    // made, the command names its existing parent "cache2", as chown needs something that is
    // there.
    const QString command = QStringLiteral("sudo chown -R %1 \"%2\" \"%3\" \"%4\" \"%5\"")
                                .arg(me, at(QStringLiteral("cache/Zelvar2")), at(QStringLiteral("cache2")),
                                     at(QStringLiteral("config/Calverin Design/file-changes.jsonl")),
                                     at(QStringLiteral("data/Zelvar2/sub")));
    EXPECT_EQ(text.count(QStringLiteral("sudo chown")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(command)) << command.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("They belong to nobody, not to you (%1)").arg(me)))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Then try again."))) << text.toStdString();
}

} // namespace
