#pragma once

// Checks of file modes, run as an ordinary user.

#include "support/FileModesBind.h"
#include "support/TestHelpers.h"
#include "platform/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace zvtest {

// Runs one test of this program again, in a process of its own, bound by file modes as an
// ordinary user is. As root, the process keeps uid 0 but gives up the capabilities that
// override file modes (see FileModesBind.h): switching to another user would need the
// build tree to be reachable by that user, which a checkout in a private folder is not.
// The test finds its folder in ZV_ORDINARY_FOLDER and skips without it.
class OrdinaryUser {
public:
    static constexpr const char *FolderVariable = "ZV_ORDINARY_FOLDER";
    // In the helper run: its folder; empty in a run of the whole program.
    static QString HelperFolder() { return qEnvironmentVariable(FolderVariable); }

    OrdinaryUser()
        : m_root(::geteuid() == 0), m_dir(QDir::tempPath() + QStringLiteral("/zv-ordinary-XXXXXX"))
    {
        m_ok = m_dir.isValid();
        for (const char *sub : {"/home", "/config", "/data", "/cache", "/runtime", "/tmp", "/work"})
            m_ok = m_ok && QDir().mkpath(m_dir.path() + QLatin1String(sub));
        m_ok = m_ok && QFile::setPermissions(m_dir.path() + QStringLiteral("/runtime"),
                                             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A helper may leave read-only folders behind; the scratch folder goes all the same.
    ~OrdinaryUser() { makeWritable(m_dir.path()); }
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    bool ok() const { return m_ok; }
    // The helper's folder for its files.
    QString folder() const { return m_dir.path() + QStringLiteral("/work"); }

    // Runs the test (Suite.Name) with the extra variables; true when it ran and passed.
    // *skipWhy is set when no process can be bound by file modes here.
    bool run(const QString &test, const QProcessEnvironment &extra, QString *output, QString *skipWhy)
    {
        return runWith({QStringLiteral("--gtest_filter=") + test}, extra, output, skipWhy) &&
               output->contains(QStringLiteral("[  PASSED  ] 1 test")) &&
               !output->contains(QStringLiteral("[  SKIPPED ]"));
    }

    // Runs the helper registered under name (TestHelpers.h) the same way; true when it ended
    // with 0.
    bool runHelper(const char *name, const QProcessEnvironment &extra, QString *output, QString *skipWhy)
    {
        return runWith({HelperArgument(name)}, extra, output, skipWhy);
    }

private:
    bool runWith(const QStringList &arguments, const QProcessEnvironment &extra, QString *output,
                 QString *skipWhy)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = m_dir.path();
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
        if (m_root)
            process.setChildProcessModifier([] {
                if (!DropFileModeOverrides())
                    ::_exit(kCannotDrop);
            });
        process.start(QCoreApplication::applicationFilePath(), arguments);
        const bool finished = process.waitForFinished(300000);
        *output = QString::fromLocal8Bit(process.readAll());
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == kCannotDrop &&
            output->isEmpty()) {
            *skipWhy = QStringLiteral("this root may not give up overriding file modes (no CAP_SETPCAP), so "
                                      "it writes read-only files and the check means nothing");
            return false;
        }
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    static constexpr int kCannotDrop = 126;

    static void makeWritable(const QString &folder)
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QFileInfo &entry :
             QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
            makeWritable(entry.absoluteFilePath());
    }

    bool m_root;
    QTemporaryDir m_dir;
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
