// Settings that a first start under sudo left: the settings folder, the settings file and
// its lock file belong to another user. A change cannot take the lock: that is no other
// program's lock. The message names the file at fault, its owner, and that an administrator
// must give the folder back; the settings stay as they are.
#include "platform/KeyStore.h"

#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kSettings = "# Settings of the Calverin Design programs (HKEY_CURRENT_USER)\n"
                                  "[Software\\Calverin Design\\Zelvar2\\Preferences]\n"
                                  "\"Show Folders\"=dword:00000001\n";

// Run by the test below as an ordinary user: one value written into the store that
// ZV_HKCU_FILE names, in a batch as the account set-up of every start writes; what the
// store said goes into "said.txt" of the helper's folder.
TEST(KeyStoreOwnerHelper, WriteAValue)
{
    const QString folder = zvtest::OrdinaryUser::HelperFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of KeyStoreOwner.ALockThatCannotBeTakenNamesItsOwner";
    QString said = QStringLiteral("<nothing>");
    try {
        KeyStore::Batch batch;
        RegistryKey reg;
        if (reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences"), false))
            reg.writeInteger(QStringLiteral("Show Folders"), 0);
        else
            said = QStringLiteral("<the key did not open>");
        batch.commit();
    } catch (const ERegistryException &e) {
        said = e.message();
    }
    ASSERT_TRUE(zvtest::writeAll(folder + QStringLiteral("/said.txt"), said.toUtf8()));
}

struct TOwner {
    uid_t Uid;
    gid_t Gid;
    QString Name;
};

bool giveTo(const QString &path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), uid, gid) == 0 && ::chmod(name.constData(), mode) == 0;
}

} // namespace

TEST(KeyStoreOwner, ALockThatCannotBeTakenNamesItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the settings to another user here";
    const struct passwd *other = ::getpwnam("nobody");
    ASSERT_NE(other, nullptr);
    const TOwner nobody{other->pw_uid, other->pw_gid, QString::fromLocal8Bit(other->pw_name)};
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);

    struct TCase {
        const char *name;
        mode_t folderMode;
        bool lockThere;
        mode_t fileMode;
    };
    const TCase cases[] = {
        {"folder, file and lock of another user", 0755, true, 0644},
        {"no lock, and none can be made in the folder", 0755, false, 0644},
        {"a folder only its owner may enter", 0700, true, 0600},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::OrdinaryUser user;
        ASSERT_TRUE(user.ok());
        const QString folder = user.folder() + QStringLiteral("/Calverin Design");
        const QString hive = folder + QStringLiteral("/registry.zks");
        const QString lock = hive + QStringLiteral(".lock");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(zvtest::writeAll(hive, kSettings));
        ASSERT_TRUE(giveTo(hive, nobody.Uid, nobody.Gid, c.fileMode));
        if (c.lockThere) {
            ASSERT_TRUE(zvtest::writeAll(lock, QByteArray()));
            ASSERT_TRUE(giveTo(lock, nobody.Uid, nobody.Gid, 0600));
        }
        ASSERT_TRUE(giveTo(folder, nobody.Uid, nobody.Gid, c.folderMode));

        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ZV_HKCU_FILE"), hive);
        extra.insert(QStringLiteral("ZV_HKLM_FILE"), user.folder() + QStringLiteral("/no-machine.zks"));
        QString output;
        QString skip;
        const bool passed = user.run(QStringLiteral("KeyStoreOwnerHelper.WriteAValue"), extra, &output, &skip);
        ASSERT_TRUE(giveTo(folder, 0, 0, 0755));
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        ASSERT_TRUE(passed) << output.toStdString();
        const QString said = QString::fromUtf8(zvtest::readAll(user.folder() + QStringLiteral("/said.txt")));

        EXPECT_FALSE(said.contains(QStringLiteral("locked by another program"))) << said.toStdString();
        EXPECT_TRUE(said.contains(hive)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("to %1, not to you (%2)").arg(nobody.Name, me)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("which only an administrator can do (for example: sudo chown -R "
                                                 "%1 \"%2\")")
                                      .arg(me, folder)))
            << said.toStdString();
        // Nothing was changed, and no lock was left behind.
        EXPECT_EQ(zvtest::readAll(hive), QByteArray(kSettings));
        EXPECT_EQ(QFileInfo::exists(lock), c.lockThere);
        EXPECT_EQ(QFileInfo(hive).ownerId(), nobody.Uid);
    }
}
