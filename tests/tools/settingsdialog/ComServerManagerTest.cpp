// Registering in-process server libraries: which library is loaded, which export
// is called, and the message of every way it can fail.
#include "tools/core/ComServerManagerUnit.h"

#include "platform/KeyStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sends register and unregister requests to small test-built libraries and compares the resulting
// message, an empty string standing for success. Each test has its own temporary folder: SetUp()
// publishes a log path inside it through an environment variable, install() puts library copies
// beside it, and calls() reads back the export names the libraries logged. outcome() turns a
// thrown ECOMServerError into its text, so expected results can stand in a table. The last test
// loads no library; it checks the approval lookup against a user key and a machine key file.
class ComServerManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.filePath(QStringLiteral("calls.txt"));
        qputenv("ZV_TEST_COMSERVER_LOG", m_log.toLocal8Bit());
    }
    void TearDown() override { qunsetenv("ZV_TEST_COMSERVER_LOG"); }

    // A copy of a test-built library in the test's own folder (mode 0700).
    QString install(const char *builtLibrary, const QString &name = QStringLiteral("libzvshellext.so"))
    {
        const QString path = m_dir.filePath(name);
        // QFile::copy() refuses to overwrite, so an earlier copy of the same name has to go first.
        // When there is none, remove() just returns false.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(builtLibrary), path));
        return path;
    }
    QStringList calls() const
    {
        return QString::fromUtf8(zvtest::readAll(m_log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The message the request fails with; empty when it succeeds.
    static QString outcome(const QString &file, bool unregister, const QStringList &folders = {})
    {
        try {
            // With the default empty folder list no folder restricts the request. Any exception
            // other than ECOMServerError passes through and fails the test.
            TCOMServerManager(file, unregister, folders).Execute();
        } catch (const ECOMServerError &e) {
            return e.message();
        }
        return QString();
    }

    zvtest::ScopedHome m_home;
    QTemporaryDir m_dir;
    QString m_log;
};

TEST_F(ComServerManager, EachOutcomeHasItsMessage)
{
    const QString ok = install(ZV_TEST_COMSERVER_OK, QStringLiteral("ok.so"));
    const QString failing = install(ZV_TEST_COMSERVER_FAILING, QStringLiteral("failing.so"));
    const QString none = install(ZV_TEST_COMSERVER_NOEXPORTS, QStringLiteral("none.so"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.so"));
    struct Case {
        QString file;
        bool unregister;
        QString message;
    };
    // The order of the rows matters, because the log is compared as one sequence at the end. The
    // failing library also logs its export before it reports failure, so the ok and failing rows
    // give two entries each and the other rows give none. The space that ends the two failure
    // messages is part of the expected text.
    const Case cases[] = {
        {ok, false, QString()},
        {ok, true, QString()},
        {none, false, QStringLiteral("Cannot find procedure (DllRegisterServer, %1)").arg(none)},
        {none, true, QStringLiteral("Cannot find procedure (DllUnregisterServer, %1)").arg(none)},
        {failing, false, QStringLiteral("Registration failed (DllRegisterServer, %1) ").arg(failing)},
        {failing, true, QStringLiteral("Registration failed (DllUnregisterServer, %1) ").arg(failing)},
        {missing, false, QStringLiteral("Couldn't load COM server library. (%1)").arg(missing)},
        {QString(), false, QStringLiteral("No file assigned to the action")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.unregister ? " unregister" : " register"));
        EXPECT_EQ(outcome(c.file, c.unregister), c.message);
    }
    // The exports ran exactly where the library has them.
    EXPECT_EQ(calls(), QStringList({"DllRegisterServer", "DllUnregisterServer", "DllRegisterServer",
                                    "DllUnregisterServer"}));
}

TEST_F(ComServerManager, OnlyAFullPathInAnAllowedSafeFolderIsLoaded)
{
    const QString safe = install(ZV_TEST_COMSERVER_OK);
    // The loader's search path never decides which code runs.
    const QString byName = QStringLiteral("libzvshellext.so");
    // A library of this name does lie in m_dir, but a bare name carries no folder and is refused
    // with the ordinary load message.
    EXPECT_EQ(outcome(byName, false), QStringLiteral("Couldn't load COM server library. (%1)").arg(byName));

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString outside = other.filePath(QStringLiteral("libzvshellext.so"));
    ASSERT_TRUE(QFile::copy(safe, outside));
    // The copy can be loaded and its folder is private to the owner, so the refusal can come only
    // from the folder list, which names m_dir alone.
    EXPECT_EQ(outcome(outside, false, {m_dir.path()}),
              QStringLiteral("Couldn't load COM server library. (%1)").arg(outside));
    // A match with any one entry is enough: the first folder does not hold this library, the
    // second does.
    EXPECT_EQ(outcome(safe, false, {other.path(), m_dir.path()}), QString());

    // A folder, or a file, that others can write could hold anyone's code.
    ASSERT_TRUE(QFile::setPermissions(other.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::WriteOther | QFile::ExeOther |
                                                        QFile::ReadOther));
    // No folder list is passed from here on, so the permissions alone decide.
    EXPECT_EQ(outcome(outside, false), QStringLiteral("Couldn't load COM server library. (%1)").arg(outside));
    // The folder goes back to owner-only access first; otherwise the next refusal could still be
    // due to the folder and would prove nothing about the file's group write bit.
    ASSERT_TRUE(QFile::setPermissions(other.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(outside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::WriteGroup | QFile::ReadGroup));
    EXPECT_EQ(outcome(outside, false), QStringLiteral("Couldn't load COM server library. (%1)").arg(outside));
    // One entry: the request with the two-folder list is the one that reached an export. The
    // refused ones ran no exported function.
    EXPECT_EQ(calls(), QStringList({"DllRegisterServer"}));
}

TEST_F(ComServerManager, ApprovedLooksAtTheUsersKeyThenTheMachines)
{
    const QString classId = QStringLiteral("{991A7984-AEDE-485E-BB56-7E5DD40F3A11}");
    const QString machine = m_dir.filePath(QStringLiteral("machine.zks"));
    qputenv("ZV_HKLM_FILE", machine.toLocal8Bit());
    // KeyStore remembers what it has read, so the cache is dropped whenever the machine file or
    // its path changes behind it.
    KeyStore::resetCache();
    EXPECT_FALSE(IsShellExtensionApproved(classId)); // neither key exists

    RegistryKey user;
    ASSERT_TRUE(user.openKey(ApprovedShellExtensionsKey(), true));
    // The key exists now but holds no values. Approval needs a value named after the class id, not
    // just the key.
    EXPECT_FALSE(IsShellExtensionApproved(classId));
    user.writeString(classId, QStringLiteral("Zelvar 2 folder handler"));
    EXPECT_TRUE(IsShellExtensionApproved(classId));
    EXPECT_FALSE(IsShellExtensionApproved(QStringLiteral("{00000000-0000-0000-0000-000000000000}")));
    ASSERT_TRUE(user.deleteValue(classId));
    EXPECT_FALSE(IsShellExtensionApproved(classId));

    // The user's value was deleted above, so a positive answer after this can come only from the
    // machine file.
    ASSERT_TRUE(
        zvtest::writeAll(machine, QStringLiteral("[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell "
                                                 "Extensions\\Approved]\n\"%1\"=sz:\"handler\"\n")
                                      .arg(classId)
                                      .toUtf8()));
    KeyStore::resetCache();
    EXPECT_TRUE(IsShellExtensionApproved(classId));
    // The environment variable and the cache belong to the process, not to the fixture, so both
    // are cleared for the tests that follow.
    qunsetenv("ZV_HKLM_FILE");
    KeyStore::resetCache();
}

} // namespace
