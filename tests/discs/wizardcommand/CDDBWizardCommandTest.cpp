// "CDDB Wizard..." on three files selected in the file explorer: the wizard the
// program installs opens over them, looks the disc up by their play times on a
// loopback server, and Finish writes what its grid shows into the files.
#include "discs/DiscTestSupport.h"
#include "discs/handler/HandlerTestSupport.h"
#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "controls/CLVStringGrid.h"
#include "database/core/ITagUpdateManager.h"
#include "discs/core/CDDBWizardRows.h"
#include "discs/gui/CDDBWizardForm.h"
#include "discs/gui/InstallDiscTools.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tagmodel/MP3Object.h"
#include "tools/core/TagToolsHost.h"
#include "tools/gui/InstallTagTools.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Takes three generated MP3 files from the explorer's list through the wizard and back to disk.
// The fixture writes them, opens the main window on their folder and waits for the rows; the test
// selects them and triggers the action. The wizard is modal, so a callback queued beforehand
// presses its buttons and notes the titles in the grid, which are then compared with the tags read
// from the files. This function is the server's side: it answers a query with one exact match and
// a read with the full entry.
QByteArray cddbReply(const disctest::TSeenRequest &request)
{
    const QString command = request.Command();
    if (command.startsWith(QLatin1String("cddb query")))
        return disctest::httpResponse("200 misc 0a0b0c03 Some Band / Some Record\r\n");
    // Code 210 announces an entry that ends at a line with a single dot. The offsets count 75
    // frames to a second: (1650 - 150) / 75 = 20 and (3525 - 1650) / 75 = 25 seconds, the lengths
    // asked for in the first two files.
    if (command.startsWith(QLatin1String("cddb read")))
        return disctest::httpResponse(
            "210 misc 0a0b0c03 CD database entry follows (until terminating `.')\r\n# xmcd\r\n#\r\n"
            "# Track frame offsets:\r\n#\t150\r\n#\t1650\r\n#\t3525\r\n#\r\n# Disc length: 96 "
            "seconds\r\n#\r\n"
            "DISCID=0a0b0c03\r\nDTITLE=Some Band / Some Record\r\nDYEAR=1998\r\nDGENRE=Rock\r\n"
            "TTITLE0=First Song\r\nTTITLE1=Second Song\r\nTTITLE2=Third Song\r\nEXTD=\r\nEXTT0=\r\nEXTT1=\r\n"
            "EXTT2=\r\nPLAYORDER=\r\n.\r\n");
    return disctest::httpResponse("500 Unrecognized command.\r\n");
}

class CDDBWizardCommandTest : public mainformtest::MainFormTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that whatever it starts already sees the variable;
        // TearDown unsets it last.
        qputenv("ZV_SECRET_STORE", "file");
        MainFormTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        MainFormFactories().Explorer = TMainFormFactories().Explorer;
        InstallTagTools();
        InstallDiscTools();
        ASSERT_TRUE(music.isValid());
        // Files that play long enough to be a disc's tracks, with every frame there.
        const auto song = [this](const char *name, int seconds, const QByteArray &title) {
            // A frame holds 1152 samples, which at 44.1 kHz makes about 38.3 frames a second.
            // Taking 39 rounds up: 20 seconds become 780 frames, or about 20.4 seconds.
            return explorertest::put(music.path(), QLatin1String(name),
                                     mp3fixture::id3v23(mp3fixture::textFrame23("TIT2", title), 256) +
                                         mpegfixture::frames(mpegfixture::header(mpegfixture::kMpeg1L3NoCrc,
                                                                                 mpegfixture::k128k441, 0),
                                                             mpegfixture::kFrame128, seconds * 39));
        };
        files = {song("01 One.mp3", 20, "One"), song("02 Two.mp3", 25, "Two"),
                 song("03 Three.mp3", 45, "Three")};
        // The path and the view are set before create(), so that the window opens on the folder
        // with the files.
        settings().SetMP3ELastPath(music.path() + QLatin1Char('/'));
        settings().SetLastView(1);
        create(true);
        ASSERT_TRUE(mainformtest::waitFor([&] { return Window->GetViewKind() == 1; }));
        list = Window->GetActiveContainer();
        ASSERT_NE(list, nullptr);
        // The rows can arrive after the view is up, and the test looks its files up in the list,
        // so all three must be there first.
        ASSERT_TRUE(mainformtest::waitFor([&] { return list->Model()->rowCount() == 3; }, 10000));
    }
    void TearDown() override
    {
        // The window goes first, while the tools and factories it may still use are in place.
        Window.reset();
        SetTagUpdateManager(nullptr);
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        CddbControlUi::SetFactory({});
        CDDBHandlerPrompts::SetFactory({});
        MainFormTest::TearDown();
        qunsetenv("ZV_SECRET_STORE");
    }

    QTemporaryDir music;
    QStringList files;
    // Borrowed from the window, so not to be used once Window has been reset.
    TCLVContainer *list = nullptr;
};

TEST_F(CDDBWizardCommandTest, TheWizardRunsToFinishOnTheSelectedFiles)
{
    disctest::TFakeCddbServer server(cddbReply);
    TCddbControl::SaveProfile({server.Address(), QString(), QStringLiteral("me@example.org")});
    QItemSelectionModel *selection = list->GetTree()->selectionModel();
    selection->clearSelection();
    // Select adds to what is selected already, which is why the selection is cleared first and the
    // three files add up.
    for (const QString &file : files)
        selection->select(list->FindItemByFileName(file),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QStringList listed;
    QMap<QString, QString> shownTitles;
    bool driven = false;
    // A named std::function, so that the callback can queue itself again until the wizard is the
    // active modal window. It captures itself and the locals by reference, which works because the
    // test stays inside trigger() meanwhile.
    std::function<void()> drive = [&] {
        auto *wizard = qobject_cast<TCDDBW_BaseForm *>(QApplication::activeModalWidget());
        if (!wizard) {
            QTimer::singleShot(20, drive);
            return;
        }
        driven = true;
        // Kept in the wizard's own order, which the grid rows follow and which need not be the
        // order of files.
        for (int i = 0; i < wizard->Files().Count(); ++i)
            listed << wizard->Files().GetFileName(i);
        QTest::mouseClick(wizard->NextButton, Qt::LeftButton);
        wizard->SelectTOCFrame->AudioFilesRadioButton->click();
        QTest::mouseClick(wizard->NextButton, Qt::LeftButton);
        // The wizard has to be closed on this path too, or trigger() would not return and the test
        // would hang instead of failing.
        if (wizard->Step() != TCDDBW_BaseForm::ResultsStep) {
            ADD_FAILURE()
                << "no results: "
                << Messages.join(QLatin1Char('|')).replace(QLatin1Char('\r'), QLatin1Char(' ')).toStdString();
            wizard->done(QDialog::Rejected);
            return;
        }
        TCLVStringGrid *grid = wizard->ResultsFrame->Grid;
        // Row 0 is the grid's heading, so row 1 belongs to listed[0], row 2 to listed[1] and so
        // on.
        for (int row = 1; row < grid->RowCount() && row <= listed.size(); ++row)
            shownTitles.insert(listed[row - 1], grid->Cells(CDDBWizardColumns::Title, row));
        QTest::mouseClick(wizard->NextButton, Qt::LeftButton);
    };
    QTimer::singleShot(0, drive);
    Window->Commands()->FindAction(QStringLiteral("actCDDBWizard"))->trigger();

    ASSERT_TRUE(driven);
    QStringList sorted = listed;
    sorted.sort();
    EXPECT_EQ(sorted, files);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(shownTitles.size(), 3);
    // Tags are loaded from disk again and held against the grid's titles, so the check is that
    // Finish wrote what was shown, whichever file got which track.
    for (const QString &file : files) {
        TMP3Object tag;
        ASSERT_TRUE(tag.LoadTags(file, true, true, false, false));
        EXPECT_EQ(tag.GetID32Title(), shownTitles.value(file)) << file.toStdString();
        EXPECT_EQ(tag.GetID32Album().toLower(), QStringLiteral("some record"));
        EXPECT_EQ(tag.GetID32Artist().toLower(), QStringLiteral("some band"));
        EXPECT_EQ(tag.GetID32Year(), 1998);
    }
}

} // namespace
