// The side files the tag editor keeps while the user goes from file to file are gone once
// Finish has written the files, for Ogg files as for MP3 files, and also for a file that
// could not be written: nothing of the edit is left in the cache folder for later.
#include "WizardTestSupport.h"

#include "tagmodel/MP3Object.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QDirIterator>

using namespace wizardtest;

namespace {

// The side files (their names end in upper case) anywhere below the folder.
QStringList sideFilesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.ID32"), QStringLiteral("*.ID31"), QStringLiteral("*.OGG"), QStringLiteral("*.L3")},
                    QDir::Files | QDir::CaseSensitive, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

TEST_F(WizardTest, FinishLeavesNoSideFilesOfOggFilesWrittenOrNot)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Ogg", "ARTIST=Artist"};
    const QString ogg = m_lib->home.file(QStringLiteral("music/song.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));
    // Its last page's checksum fails: it is not written.
    QByteArray damagedBytes = oggtest::buildFile(spec);
    damagedBytes[damagedBytes.size() - 1] = char(damagedBytes.back() ^ 0x40);
    const QString damaged = m_lib->home.file(QStringLiteral("music/damaged.ogg"));
    ASSERT_TRUE(zvtest::writeAll(damaged, damagedBytes));
    const QString mp3File = mp3(QStringLiteral("song.mp3"), "Mp3");
    const QString cache = settings().GetTemporaryPath();

    open({ogg, damaged, mp3File});
    toFirstFile();
    for (const char *title : {"Ogg edited", "Damaged edited", "Mp3 edited"}) {
        type("TITL", QLatin1String(title));
        next();
    }

    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    TMP3Object written;
    ASSERT_TRUE(written.LoadTags(ogg, true, true, false, true));
    EXPECT_EQ(written.GetTitle(), QStringLiteral("Ogg edited"));
    EXPECT_EQ(fileTitle(mp3File), QStringLiteral("Mp3 edited"));
    EXPECT_EQ(zvtest::readAll(damaged), damagedBytes);
    ASSERT_EQ(m_dialog->Unwritten().size(), 1);
    EXPECT_EQ(m_dialog->Unwritten().first().FileName, damaged);
    m_dialog.reset();
    EXPECT_EQ(sideFilesBelow(cache).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(sideFilesBelow(m_lib->home.path()).join(QLatin1Char('\n')).toStdString(), "");
}
