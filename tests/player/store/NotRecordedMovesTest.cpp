// The playlist manager's Move Files of several files while the record of file changes cannot be
// written: the command moves every file, the library's rows follow all the same (the library is
// free), and one box, once the command is done, says why the changes could not be recorded.
#include "player/entrylist/ProgramRun.h"

#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "foundation/core/FileChangeRecord.h"
#include "platform/KeyStore.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using NotRecordedMovesTest = entrylisttest::ProgramTest;

TEST_F(NotRecordedMovesTest, OneBoxForTheCommandAndTheRowsFollowWhileTheLibraryIsFree)
{
    const QString a = mp3(QStringLiteral("src/a.mp3"), "a");
    const QString b = mp3(QStringLiteral("src/b.mp3"), "b");
    const QString target = m_world->File(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target));
    previousRun({a, b});
    // The user's library, with a row of each file.
    dbtest::FakeSettings settings(m_world->File(QStringLiteral("data/Zelvar2")));
    dbtest::Recorder recorder;
    QString library;
    {
        TZelvarDataModule module(settings, QString(),
                                 dbtest::recordingHost(recorder, QCoreApplication::applicationDirPath() +
                                                                     QStringLiteral("/../resources")));
        ASSERT_TRUE(module.IsConnected()) << recorder.Errors.join('\n').toStdString();
        TSqlConnection &db = module.DBEConnection();
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Music')")));
        ASSERT_TRUE(db.Exec(
            QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Disc')")));
        for (const QString &file : {a, b})
            ASSERT_TRUE(
                db.Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename) VALUES (1, ?, ?)"),
                        {QFileInfo(file).path(), QFileInfo(file).fileName()}));
        library = db.FileName();
        RegistryKey paths;
        ASSERT_TRUE(
            paths.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths"), true));
        paths.writeString(QStringLiteral("Recent Database"), library);
    }
    // A folder where the record belongs: nothing can be appended to it.
    ASSERT_TRUE(QDir().mkpath(FileChangeRecord::FileName()));

    const int code = m_program.Run([&](const entrylisttest::TRunning &program) {
        TContentsEmbedPanel &panel = program.Panel;
        panel.SetFolderChooser([&target](const QString &) { return target; });
        panel.ContentsTree->SelectPositions({0, 1});
        entrylisttest::ProgramRun::ChooseFromRowMenu(panel, 0, QStringLiteral("Move Files..."));
        ASSERT_TRUE(QFileInfo::exists(target + QStringLiteral("/a.mp3")));
        ASSERT_TRUE(QFileInfo::exists(target + QStringLiteral("/b.mp3")));
        EXPECT_TRUE(trackcontrol::processUntil(
            [&] {
                dbtest::Peek peek(library);
                return peek.column(QStringLiteral("SELECT path FROM tblDetail")) ==
                       QStringList({target, target});
            },
            10000));
        EXPECT_EQ(m_world->Count(TMessageKind::Warning), 1) << m_world->AllTexts().toStdString();
        EXPECT_TRUE(
            m_world->AllTexts().contains(QStringLiteral("File changes cannot be recorded for the library: ") +
                                         FileChangeRecord::FileName()))
            << m_world->AllTexts().toStdString();
    });
    EXPECT_TRUE(m_program.Ran);
    EXPECT_EQ(code, 0);
}

} // namespace
