#pragma once

// Checks of file modes, run as an ordinary user.

#include "platform/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace zvtest {

// Runs one test of this program again, in a process of its own, as an ordinary user:
// root writes any file whatever its mode, so checks of file modes mean nothing as root.
// When this program runs as an ordinary user already, the process runs as it does. The
// test finds its folder (owned by that user) in ZV_ORDINARY_FOLDER and skips without it.
class OrdinaryUser {
public:
    static constexpr const char *FolderVariable = "ZV_ORDINARY_FOLDER";
    // In the helper run: its folder; empty in a run of the whole program.
    static QString HelperFolder() { return qEnvironmentVariable(FolderVariable); }

    OrdinaryUser()
    {
        m_root = ::geteuid() == 0;
        if (m_root) {
            const struct passwd *nobody = ::getpwnam("nobody");
            m_uid = nobody ? nobody->pw_uid : 65534;
            m_gid = nobody ? nobody->pw_gid : 65534;
        }
        // The test's own scratch folder lies below one only root may enter.
        m_dir = std::make_unique<QTemporaryDir>((m_root ? QStringLiteral("/tmp") : QDir::tempPath()) +
                                                QStringLiteral("/zv-ordinary-XXXXXX"));
        m_ok = m_dir->isValid();
        for (const char *sub : {"", "/home", "/config", "/data", "/cache", "/runtime", "/tmp", "/work"}) {
            const QString path = m_dir->path() + QLatin1String(sub);
            m_ok = m_ok && QDir().mkpath(path) &&
                   (!m_root || ::chown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0);
        }
        m_ok = m_ok && QFile::setPermissions(m_dir->path() + QStringLiteral("/runtime"),
                                             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool ok() const { return m_ok; }
    // The helper's folder for its files.
    QString folder() const { return m_dir->path() + QStringLiteral("/work"); }

    // Runs the test (Suite.Name) with the extra variables; true when it ran and passed.
    // *skipWhy is set when no process can run as an ordinary user here.
    bool run(const QString &test, const QProcessEnvironment &extra, QString *output, QString *skipWhy)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = m_dir->path();
        env.insert(QStringLiteral("HOME"), home + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("ZV_RESOURCES_DIR"), AppFolders::resourcesFolder());
        env.insert(QString::fromLatin1(FolderVariable), folder());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(folder());
        if (m_root) {
            const uid_t uid = m_uid;
            const gid_t gid = m_gid;
            process.setChildProcessModifier([uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(kCannotDrop);
            });
        }
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
        const bool finished = process.waitForFinished(300000);
        *output = QString::fromLocal8Bit(process.readAll());
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == kCannotDrop &&
            output->isEmpty()) {
            *skipWhy = QStringLiteral("this root may not become an ordinary user (setuid refused)");
            return false;
        }
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
               output->contains(QStringLiteral("[  PASSED  ] 1 test")) &&
               !output->contains(QStringLiteral("[  SKIPPED ]"));
    }

private:
    static constexpr int kCannotDrop = 126;
    bool m_root = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_ok = false;
};

// Runs the helper test as an ordinary user; the calling test fails with its output, or
// skips where no process can become an ordinary user.
#define ZV_RUN_AS_ORDINARY_USER(test, extra)                                                                 \
    do {                                                                                                     \
        zvtest::OrdinaryUser user_;                                                                          \
        ASSERT_TRUE(user_.ok());                                                                             \
        QString output_;                                                                                     \
        QString skip_;                                                                                       \
        const bool passed_ = user_.run(QStringLiteral(test), (extra), &output_, &skip_);                     \
        if (!skip_.isEmpty())                                                                                \
            GTEST_SKIP() << skip_.toStdString();                                                             \
        EXPECT_TRUE(passed_) << output_.toStdString();                                                       \
    } while (false)

} // namespace zvtest
