// What the start-up says of a data folder that cannot hold the databases and of
// settings it cannot read: the texts every program and the file-manager extension share.
#include "foundation/core/PathProblem.h"
#include "foundation/core/SettingsFailure.h"
#include "platform/KeyStore.h"

#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// Checks the texts of PathProblem and SettingsFailureText against folders and files set up in
// temporary places. Cases that depend on permission bits come in pairs: one test hands the name of
// a helper test to ZV_RUN_AS_ORDINARY_USER, and the helper skips itself when HelperFolder() is
// empty. The settings tests share process-wide state, the ZV_HKCU_FILE variable and KeyStore's
// cache, so they reset the cache after setting the variable and again after clearing it.
TEST(PathProblem, NamesWhatStandsInTheWayOfAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // An empty expected text means that nothing stands in the way of the folder.
    struct Case {
        const char *name;
        std::function<void()> make;
        QString folder;
        QString expected;
    };
    // All cases share one root, so each uses a name of its own. For "below a file" the folder
    // asked about is /above/Zelvar2, yet the text must name /above, the parent that blocks it.
    const QList<Case> cases = {
        {"a folder", [&] { QDir().mkpath(root + QStringLiteral("/ok")); }, root + QStringLiteral("/ok"),
         QString()},
        {"missing, and can be made", [] {}, root + QStringLiteral("/new/deeper"), QString()},
        {"a file", [&] { ASSERT_TRUE(zvtest::writeAll(root + QStringLiteral("/file"), "notes")); },
         root + QStringLiteral("/file"), root + QStringLiteral("/file is a file, where a folder belongs")},
        {"below a file", [&] { ASSERT_TRUE(zvtest::writeAll(root + QStringLiteral("/above"), "notes")); },
         root + QStringLiteral("/above/Zelvar2"),
         root + QStringLiteral("/above is a file, where a folder belongs")},
        {"a link to nothing",
         [&] { ASSERT_TRUE(QFile::link(root + QStringLiteral("/gone"), root + QStringLiteral("/link"))); },
         root + QStringLiteral("/link"),
         root + QStringLiteral("/link is a link to ") + root + QStringLiteral("/gone, which does not exist")},
        {"not set", [] {}, QString(), QStringLiteral("no folder is set")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT that fails inside make leaves only the lambda, so the check below still runs
        // for that case.
        c.make();
        EXPECT_EQ(PathProblem::OfFolder(c.folder), c.expected);
    }
    // The second case asked about /new/deeper and got no problem; not even its parent may have
    // been made by the asking.
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/new")).exists(), false) << "looking makes nothing";
}

// Run as an ordinary user by PathProblem.AFolderTheUserMayNotWriteIsNamedWithItsMode.
TEST(PathProblemHelper, FolderWithoutPermission)
{
    const QString folder = zvtest::OrdinaryUser::HelperFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by PathProblem";
    // A user who overrides file modes, as root does, could still write in the locked folder, and
    // the refusals expected below would not come.
    ZV_ASSERT_FILE_MODES_BIND();
    const QString locked = folder + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and enter for everybody, write for nobody: the r-xr-xr-x of the expected text.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Stops after "owner " because the account's name differs between machines.
    const QString refused = QStringLiteral("you may not read and write in %1 (r-xr-xr-x, owner ").arg(locked);
    EXPECT_TRUE(PathProblem::OfFolder(locked).startsWith(refused))
        << PathProblem::OfFolder(locked).toStdString();
    // A missing folder is reported with its own path first, then the same refusal its existing
    // parent gets.
    const QString below = locked + QStringLiteral("/Zelvar2");
    EXPECT_TRUE(PathProblem::OfFolder(below).startsWith(
        below + QStringLiteral(" does not exist and cannot be made: ") + refused))
        << PathProblem::OfFolder(below).toStdString();
    // Takes the path of the database file, while the reason given is that of its folder. Only the
    // start and the end are compared, which leaves out the owner's name between them.
    const QString text = PathProblem::NotFoundText(
        QStringLiteral("Main database"), below + QStringLiteral("/zelvar2.mdb"), QStringLiteral("Zelvar 2"));
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Main database not found:\r\r%1/zelvar2.mdb\r\rIt cannot be there: ").arg(below)))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Zelvar 2 must be able to read and write in that folder.")))
        << text.toStdString();
    // The checks above are EXPECTs, so a wrong text does not keep the write right from being given
    // back.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST(PathProblem, AFolderTheUserMayNotWriteIsNamedWithItsMode)
{
    // The helper is named by a string the compiler cannot check: rename both together.
    ZV_RUN_AS_ORDINARY_USER("PathProblemHelper.FolderWithoutPermission", QProcessEnvironment());
}

// The user's own settings file may be moved aside; the installation's is installed again;
// a failure that is no file's says only what happened.
TEST(SettingsFailure, SaysWhatToDoWithTheFileThatCannotBeRead)
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("registry.zks"));
    qputenv("ZV_HKCU_FILE", QFile::encodeName(user));
    KeyStore::resetCache();
    // Neither file is written: the exceptions are built by hand, with the path as second argument.
    // The advice follows from that path, moving aside for the file ZV_HKCU_FILE names and
    // installing again for machine.zks.
    const QString damaged =
        QStringLiteral("The key store file %1 is damaged at line 7: a key line must end with ']'");

    EXPECT_EQ(SettingsFailureText(QStringLiteral("Zelvar 2"), ERegistryException(damaged.arg(user), user)),
              QStringLiteral("Zelvar 2 could not read its settings:\r\r") + damaged.arg(user) +
                  QStringLiteral("\r\rThe file is kept as it is. Move it aside (rename it, for example to "
                                 "\"registry.zks.damaged\") and Zelvar 2 starts with its default settings."));
    const QString machine = dir.filePath(QStringLiteral("machine.zks"));
    EXPECT_EQ(
        SettingsFailureText(QStringLiteral("Orsen"), ERegistryException(damaged.arg(machine), machine)),
        QStringLiteral("Orsen could not read its settings:\r\r") + damaged.arg(machine) +
            QStringLiteral("\r\rThe file is kept as it is. It comes with the installation: install Orsen "
                           "again to restore it."));
    // Without a path in the exception, the text ends after the message, with no advice.
    EXPECT_EQ(SettingsFailureText(QStringLiteral("Zelvar 2"),
                                  ERegistryException(QStringLiteral("Invalid data type for 'Last View'"))),
              QStringLiteral("Zelvar 2 could not read its settings:\r\rInvalid data type for 'Last View'"));
    qunsetenv("ZV_HKCU_FILE");
    KeyStore::resetCache();
}

// Run as an ordinary user by SettingsFailure.AFileTheUserMayNotReadIsMendedByItsReadRight.
TEST(SettingsFailureHelper, UnreadableFile)
{
    const QString folder = zvtest::OrdinaryUser::HelperFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by SettingsFailure";
    ZV_ASSERT_FILE_MODES_BIND();
    const QString user = folder + QStringLiteral("/registry.zks");
    // Well-formed content, so that the missing read right is the only obstacle.
    const QByteArray intact = "[Software\\Calverin Design]\n";
    ASSERT_TRUE(zvtest::writeAll(user, intact));
    // An empty set clears every permission bit, shown as --------- in the text below.
    ASSERT_TRUE(QFile::setPermissions(user, QFileDevice::Permissions()));
    qputenv("ZV_HKCU_FILE", QFile::encodeName(user));
    KeyStore::resetCache();
    QString text;
    try {
        RegistryKey reg;
        reg.openKey(QStringLiteral("Software\\Calverin Design"), false);
        // Records the failure without leaving the test, so the permissions and the variable are
        // still restored.
        ADD_FAILURE() << "a file nobody may read was read";
    } catch (const ERegistryException &error) {
        text = SettingsFailureText(QStringLiteral("Zelvar 2"), error);
    }
    EXPECT_TRUE(text.contains(user + QStringLiteral(": Permission denied"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("It may not be read (---------, owner "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("chmod u+rw \"%1\"").arg(user))) << text.toStdString();
    // Moving the file aside is advice for damaged content; here the settings are intact and only
    // the mode is wrong.
    EXPECT_FALSE(text.contains(QStringLiteral("Move it aside"))) << text.toStdString();
    // Must come before the comparison, which could not read the file otherwise.
    ASSERT_TRUE(QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(zvtest::readAll(user), intact);
    qunsetenv("ZV_HKCU_FILE");
    KeyStore::resetCache();
}

TEST(SettingsFailure, AFileTheUserMayNotReadIsMendedByItsReadRight)
{
    ZV_RUN_AS_ORDINARY_USER("SettingsFailureHelper.UnreadableFile", QProcessEnvironment());
}
