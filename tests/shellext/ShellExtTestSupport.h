#pragma once

// The extension's tests: the host program and library of this build, a scratch
// home for every case, and audio files built as bytes.

#include "SxComObj.h"
#include "ZvSxModuleUnit.h"

#include "platform/KeyStore.h"
#include "support/TestEnv.h"
#include "tageditor/TagEditorWriteFixtures.h"
#include "tageditor/TagLibView.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace shellexttest {

inline QString hostProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zvshellext");
}

inline QString libraryFile()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/libzvshellext.so"));
}

struct TRun {
    int ExitCode = -1;
    QString Errors;
};

inline QProcessEnvironment hostEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZV_NO_MESSAGE_BOXES"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The outcome of a started process, once it has finished.
inline TRun finished(QProcess &process)
{
    TRun result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        result.Errors = QStringLiteral("did not finish: ") + process.errorString();
        return result;
    }
    result.ExitCode = process.exitCode();
    result.Errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Starts program with arguments, no shell in between.
inline TRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(hostEnvironment());
    process.start(program, arguments);
    return finished(process);
}

inline TRun runHost(const QStringList &arguments)
{
    return run(hostProgram(), arguments);
}

// An MP3 whose tag holds the given rating frames (none for an empty list).
inline QByteArray mp3WithRatings(const QList<QByteArray> &ratings)
{
    using namespace mp3fixture;
    QByteArray frames = textFrame23("TIT2", "Song") + textFrame23("TPE1", "Artist");
    for (const QByteArray &r : ratings)
        frames += txxxFrame23("#Zelvar2 Rating", r);
    frames += txxxFrame23("Other", "kept");
    return id3v23(frames, 512) + mpegFrames(40) + id3v1("Song", "Artist");
}

// The rating frames of an MPEG file as TagLib reads them, in file order.
inline QStringList ratingFrames(const QString &path)
{
    const taglibview::TMpegView view = taglibview::readMpeg(path);
    QStringList values;
    for (auto it = view.Frames.cbegin(); it != view.Frames.cend(); ++it)
        if (it.key().startsWith(QLatin1String("TXXX:#Zelvar2 Rating")))
            values << it.value().Text;
    return values;
}

// Side files (upper-case extensions) left anywhere under the scratch home.
inline QStringList sideFilesUnder(const QString &root)
{
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.ID32"), QStringLiteral("*.ID31"), QStringLiteral("*.OGG")},
                    QDir::Files | QDir::CaseSensitive, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

class ShellExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Home = std::make_unique<zvtest::ScopedHome>();
        KeyStore::resetCache();
        Files = Home->file(QStringLiteral("files"));
        QDir().mkpath(Files);
    }
    void TearDown() override
    {
        KeyStore::resetCache();
        Home.reset();
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = Files + QLatin1Char('/') + name;
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    // Add to Database on the folder of files, as the file manager's entry runs it, when it is
    // to fail; a wizard that opens after all is closed at once rather than waiting for a user.
    void addFolderThatFails()
    {
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start(50);
        TZvSxModule module;
        module.FoldersSxContextMenu->SelectedNames = {Files};
        EXPECT_THROW(module.actAddToDatabaseDirectoryExecute(), ESxCommandFailed);
    }

    void setRecentDatabase(const QString &value)
    {
        RegistryKey key;
        ASSERT_TRUE(
            key.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths"), true));
        key.writeString(QStringLiteral("Recent Database"), value);
        KeyStore::resetCache();
    }

    std::unique_ptr<zvtest::ScopedHome> Home;
    QString Files;
};

} // namespace shellexttest
