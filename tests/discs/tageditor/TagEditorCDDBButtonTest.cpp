// The edit page's CDDB button as a person uses it: the options dialog answered,
// the real handler from the tool factory, a disc in the drive and the CDDB server
// on loopback; the results land in the files' side files and on the page.
#include "discs/DiscTestSupport.h"

#include "tageditor/editpage/EditPageTestSupport.h"

#include "discs/core/CDDBHandlerUnit2.h"
#include "discs/gui/InstallDiscTools.h"
#include "foundation/core/MessageService.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tageditor/gui/CDDBQueryDialogBaseFormUnit.h"
#include "tageditor/gui/TagEditorTools.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace disctest;
using namespace mp3fixture;

namespace {

// Runs the edit page's CDDB action against a drive made from a disc image and checks the messages
// and side tags it leaves. The action opens a dialog and the tests read the outcome as soon as
// trigger() returns, so the answer has to be queued before the trigger. This function does that:
// it looks every 10 ms until the dialog is visible and then calls act once. Each test first saves
// a CDDB profile, sets up the drive and loads the page, while the fixture collects messages and
// puts the global factories back.
void whenQueryDialogShows(std::function<void(TCDDBQueryDialogBaseForm *)> act)
{
    // act is copied into the timer's callback and so survives this call, but whatever it captured
    // by reference must live until the dialog has been answered.
    QTimer::singleShot(10, [act] {
        TCDDBQueryDialogBaseForm *dialog = TCDDBQueryDialogBaseForm::Instance();
        if (!dialog || !dialog->isVisible()) {
            whenQueryDialogShows(act);
            return;
        }
        act(dialog);
    });
}

class TagEditorCDDBButtonTest : public edittest::EditPageTest {
protected:
    void SetUp() override
    {
        edittest::EditPageTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it is checked here
        // before anything is built on a half-made page.
        if (HasFatalFailure())
            return;
        // Messages are collected instead of shown. The handler holds this, which is why TearDown
        // has to take it out again.
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        TagEditorTools().Reset();
        InstallDiscTools();
    }
    void TearDown() override
    {
        // These registries outlive a single test, so what SetUp installed is cleared here, before
        // the base fixture takes the page down.
        ToolFactory().Reset();
        CddbControlUi::SetFactory({});
        CDDBHandlerPrompts::SetFactory({});
        TagEditorTools().Reset();
        MessageService::setHandler({});
        edittest::EditPageTest::TearDown();
    }

    // The options dialog answered with the audio CD, then the button clicked.
    bool lookUpTheDisc()
    {
        bool answered = false;
        // Queued before the trigger below. The flag is still false on return if the action came
        // back without showing the dialog.
        whenQueryDialogShows([&answered](TCDDBQueryDialogBaseForm *dialog) {
            QTest::mouseClick(dialog->AudioCDCLVFlatRadioButton, Qt::LeftButton);
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
            answered = true;
        });
        m_page->Action(QStringLiteral("actCDDB"))->trigger();
        return answered;
    }
    // Three files of the disc on the page, the disc in the drive.
    void threeFilesShown()
    {
        // Each file starts with the title "Old", so a title from the disc can't be mistaken for
        // one that was there already.
        for (int i = 1; i <= 3; ++i)
            addFile(QStringLiteral("%1.mp3").arg(i), mp3(id3v23(textFrame23("TIT2", "Old"))));
        buildDefaultPage();
        clearAndLoad(0);
        ASSERT_TRUE(showOwner());
    }

    QStringList Messages;
};

} // namespace

TEST_F(TagEditorCDDBButtonTest, TheLookUpGoesThroughTheProxyTheSettingsName)
{
    TFakeCddbServer server(fixtureAnswers());
    TLoopbackProxy proxy;
    TCddbControl::SaveProfile({server.Address(), QString(), QStringLiteral("me@example.org")});
    // Three tracks of 20 seconds each, one for each file that threeFilesShown puts on the page.
    const QString sheet = writeEvenImage(m_files->path(), QStringLiteral("disc"), 3, 20);
    ASSERT_FALSE(sheet.isEmpty());
    ScopedCueDevices devices({sheet});
    setProxySetting(true, proxy.Port());
    threeFilesShown();

    ASSERT_TRUE(lookUpTheDisc());
    EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join(QLatin1Char('\n')));
    // One look-up is two requests, a query for the match and a read of its entry.
    EXPECT_EQ(proxy.Forwarded().size(), 2);
    // Compared in upper case, so the test doesn't depend on how the letter case of titles is set.
    EXPECT_EQ(sideTag(0)->GetID32Title().toUpper(), QStringLiteral("OPENING"));

    setProxySetting(false, proxy.Port());
    ASSERT_TRUE(lookUpTheDisc());
    EXPECT_EQ(proxy.Forwarded().size(), 2) << "turned off, the next look-up goes straight to the server";
    // The server counts both routes: two requests through the proxy and two direct ones make 4,
    // while the proxy's own count stays at 2.
    EXPECT_EQ(server.Requests().size(), 4);
}

TEST_F(TagEditorCDDBButtonTest, AFailedLookUpIsOneMessage)
{
    // Port 1 on loopback plays the server that can't be reached, so the look-up fails without
    // leaving the machine.
    TCddbControl::SaveProfile(
        {QStringLiteral("http://127.0.0.1:1/~cddb/cddb.cgi"), QString(), QStringLiteral("me@example.org")});
    const QString sheet = writeEvenImage(m_files->path(), QStringLiteral("disc"), 3, 20);
    ASSERT_FALSE(sheet.isEmpty());
    ScopedCueDevices devices({sheet});
    threeFilesShown();
    ASSERT_TRUE(lookUpTheDisc());
    // Fatal on purpose, because the lines below index Messages[0].
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(Messages[0].startsWith(QLatin1String("(CDDB) An error occured"))) << qPrintable(Messages[0]);
    EXPECT_TRUE(Messages[0].contains(QLatin1String("CDDB server"))) << qPrintable(Messages[0]);
}

TEST_F(TagEditorCDDBButtonTest, WithoutADriveTheUserIsToldSoOnce)
{
    TCddbControl::SaveProfile(
        {QStringLiteral("http://127.0.0.1:1/~cddb/cddb.cgi"), QString(), QStringLiteral("me@example.org")});
    // An empty list means no drive at all, unlike a drive without a disc.
    ScopedCueDevices none(QStringList{});
    threeFilesShown();
    // A box asking for a disc is closed unanswered (Cancel) and counted.
    int insertBoxes = 0;
    QTimer closer;
    // Runs from a timer because the test is held inside trigger() while a box is open. The cast
    // picks out message boxes only, so the options dialog is left to its own callback.
    QObject::connect(&closer, &QTimer::timeout, [&insertBoxes] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++insertBoxes;
            box->reject();
        }
    });
    closer.start(20);
    ASSERT_TRUE(lookUpTheDisc());
    closer.stop();
    EXPECT_EQ(insertBoxes, 0);
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join(QLatin1Char('\n')));
    // Only the end is compared, which leaves room for a heading in front of the text.
    EXPECT_TRUE(Messages[0].endsWith(TCddbControl::NoDriveText())) << qPrintable(Messages[0]);
}

TEST_F(TagEditorCDDBButtonTest, TheDiscInTheDriveFillsTheFields)
{
    TFakeCddbServer server(fixtureAnswers());
    TCddbControl::SaveProfile({server.Address(), QString(), QStringLiteral("me@example.org")});
    const QString sheet = writeEvenImage(m_files->path(), QStringLiteral("disc"), 3, 20);
    ASSERT_FALSE(sheet.isEmpty());
    ScopedCueDevices devices({sheet});

    // The titles are "Old 1" to "Old 3" and the artist is "Old", so the checks below pass only if
    // both fields were replaced in each file.
    for (int i = 1; i <= 3; ++i)
        addFile(
            QStringLiteral("%1.mp3").arg(i),
            mp3(id3v23(textFrame23("TIT2", "Old " + QByteArray::number(i)) + textFrame23("TPE1", "Old"))));
    buildDefaultPage();
    clearAndLoad(0);
    ASSERT_TRUE(showOwner());

    bool answered = false;
    whenQueryDialogShows([&answered](TCDDBQueryDialogBaseForm *dialog) {
        QTest::mouseClick(dialog->AudioCDCLVFlatRadioButton, Qt::LeftButton);
        EXPECT_EQ(dialog->LookupMode(), 0);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        answered = true;
    });
    m_page->Action(QStringLiteral("actCDDB"))->trigger();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join(QLatin1Char('\n')));
    ASSERT_GE(server.Requests().size(), 2);

    // The second title has a letter outside ASCII, so the comparison also shows that the server's
    // text was decoded properly.
    const QStringList titles{QStringLiteral("Opening"), QString::fromUtf8("Middle \xc3\xa9tude"),
                             QStringLiteral("Closing")};
    for (int i = 0; i < 3; ++i) {
        const auto side = sideTag(i);
        EXPECT_EQ(side->GetID32Title().toUpper(), titles[i].toUpper()) << i;
        EXPECT_EQ(side->GetID32Artist().toUpper(), QStringLiteral("TEST ARTIST")) << i;
        EXPECT_EQ(side->GetID32Album().toUpper(), QStringLiteral("TEST ALBUM")) << i;
        // Files count from 0 and tracks from 1: file 0 gets track 1 of 3.
        EXPECT_EQ(side->GetID32TrackNumber(), i + 1) << i;
        EXPECT_EQ(side->GetID32TrackTotal(), 3) << i;
    }
    // The page shows the current file's new title.
    QString shown;
    // clearAndLoad(0) made the first file the current one, so the first track's title is expected.
    m_page->GetFieldText(QStringLiteral("TITL"), shown);
    EXPECT_EQ(shown.toUpper(), QStringLiteral("OPENING"));
}
