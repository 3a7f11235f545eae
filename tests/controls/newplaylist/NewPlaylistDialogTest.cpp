/*
 * Drives the dialog for creating a playlist with simulated keys and clicks and checks its OK
 * button, its result and its texts. The fixture loads the English language file before it builds
 * the dialog, then hands over two names that count as taken. Only the name decides whether OK is
 * enabled; comment and picture are optional. Browse opens a second dialog that blocks the click
 * until it closes, so a test queues its action on that dialog before clicking.
 */
#include "controls/NewPlaylistDialogBaseForm.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/AppFolders.h"

#include "support/TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class NewPlaylistDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The dialog is not handed the engine, so the engine has to exist and be loaded before the
        // dialog is built.
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        // A fatal failure in SetUp skips the test body, so no test runs with a null m_dialog.
        // TearDown still runs, and resetting an empty pointer does nothing.
        ASSERT_TRUE(m_engine->IsLoaded()) << "build zv_resources first";
        m_dialog = std::make_unique<TNewPlaylistDialogBaseForm>();
        m_dialog->SetPlaylistNames({QStringLiteral("MIX"), QStringLiteral("Road Trip")});
    }
    // Destroys the dialog while the fixture still holds the engine.
    void TearDown() override { m_dialog.reset(); }

    void show()
    {
        m_dialog->show();
        // ASSERT_TRUE returns from the function it stands in, so this helper must be void, and a
        // failed wait ends show() but not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    bool okEnabled() const { return m_dialog->OKButton->isEnabled(); }
    QLineEdit *nameEdit() const { return m_dialog->PlaylistNameComboBox->lineEdit(); }

    // Runs the action on the open-picture dialog once its own loop runs.
    void onOpenDialog(const std::function<void(QFileDialog *)> &action)
    {
        // The timer fires once an event loop runs, which is the loop the Browse click starts, so
        // call this before the click. The action is captured by copy because the parameter may
        // refer to a temporary that is gone by then. It has to close the dialog, or the click does
        // not return.
        QTimer::singleShot(0, [this, action] {
            QFileDialog *open = m_dialog->OpenDialog;
            // If another loop gets to the timer first, the failure is recorded and the action is
            // left out.
            if (!open->isVisible()) {
                ADD_FAILURE() << "the open dialog is not shown";
                return;
            }
            action(open);
        });
    }

    QString picture(const QString &relative)
    {
        const QString path = m_dir.filePath(relative);
        // The parent folder, such as covers, has to exist before the file can be written.
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(zvtest::writeAll(path, QByteArray("\xFF\xD8\xFF\xE0", 4)));
        return path;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<TTranslationEngine> m_engine;
    std::unique_ptr<TNewPlaylistDialogBaseForm> m_dialog;
};

} // namespace

TEST_F(NewPlaylistDialogTest, OKNeedsANameThatIsNotInUseInAnyCase)
{
    show();
    EXPECT_EQ(m_dialog->PlaylistNameComboBox->count(), 2);
    // The names in use fill the list, yet the edit starts empty instead of showing the first of
    // them.
    EXPECT_EQ(m_dialog->PlaylistName(), QString());
    EXPECT_FALSE(okEnabled());
    // The steps build on each other, as the edit is not cleared between them: "mix" plus "1" gives
    // "mix1", one backspace returns to "mix", and three more empty it. "Road trip" is refused
    // because "Road Trip" is taken, until " 2" makes it differ.
    const struct {
        int erased; // backspaces first
        const char *typed;
        const char *name;
        bool ok;
    } steps[] = {
        {0, "mix", "mix", false}, // "MIX" is in use
        {0, "1", "mix1", true},   // one more character
        {1, "", "mix", false},          {3, "", "", false}, {0, "Road trip", "Road trip", false},
        {0, " 2", "Road trip 2", true},
    };
    for (const auto &step : steps) {
        for (int i = 0; i < step.erased; ++i)
            QTest::keyClick(nameEdit(), Qt::Key_Backspace);
        QTest::keyClicks(nameEdit(), QString::fromUtf8(step.typed));
        EXPECT_EQ(m_dialog->PlaylistName(), QString::fromUtf8(step.name));
        EXPECT_EQ(okEnabled(), step.ok) << step.name;
    }
    // Choosing a name of the list is like typing it.
    m_dialog->PlaylistNameComboBox->setCurrentIndex(1);
    EXPECT_EQ(m_dialog->PlaylistName(), QStringLiteral("Road Trip"));
    EXPECT_FALSE(okEnabled());
}

TEST_F(NewPlaylistDialogTest, EnterConfirmsOnlyAnAllowedNameAndEscapeCancels)
{
    show();
    QTest::keyClicks(nameEdit(), QStringLiteral("MIX"));
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    EXPECT_TRUE(m_dialog->isVisible());
    // Enter leaves the list as it was.
    EXPECT_EQ(m_dialog->PlaylistNameComboBox->count(), 2);
    // The refused "MIX" is still in the edit, so these two letters turn it into "MIXED", which is
    // free.
    QTest::keyClicks(nameEdit(), QStringLiteral("ED"));
    QTest::keyClicks(m_dialog->PlaylistCommentEdit, QStringLiteral("Party & more"));
    QTest::keyClick(m_dialog->PlaylistCommentEdit, Qt::Key_Return);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog->PlaylistName(), QStringLiteral("MIXED"));
    EXPECT_EQ(m_dialog->PlaylistComment(), QStringLiteral("Party & more"));
    EXPECT_EQ(m_dialog->PlaylistPicture(), QString());
    // Accepting a new name does not add it to the dialog's list either.
    EXPECT_EQ(m_dialog->PlaylistNameComboBox->count(), 2);

    // The same dialog is used again, so it starts from Accepted to make the Rejected read below a
    // real change.
    m_dialog->setResult(QDialog::Accepted);
    show();
    QTest::keyClick(nameEdit(), Qt::Key_Escape);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
}

TEST_F(NewPlaylistDialogTest, ThePictureIsChosenOnlyThroughBrowse)
{
    show();
    QLineEdit *box = m_dialog->PlaylistLinkedPictureEdit;
    EXPECT_TRUE(box->isReadOnly());
    // The keys go straight to the box, and it has to stay empty because it is read-only.
    QTest::keyClicks(box, QStringLiteral("/etc/passwd"));
    EXPECT_EQ(box->text(), QString());

    const QString first = picture(QStringLiteral("covers/front.jpg"));
    QString startedIn;
    QStringList filters;
    // Capturing by reference works because the action runs inside the mouseClick below, while
    // these locals are alive.
    onOpenDialog([&](QFileDialog *open) {
        startedIn = open->directory().absolutePath();
        filters = open->nameFilters();
        open->selectFile(first);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
        // QFileDialog's own version still runs.
        static_cast<QDialog *>(open)->accept(); // QFileDialog hides it
    });
    QTest::mouseClick(m_dialog->BrowseButton, Qt::LeftButton);
    EXPECT_EQ(box->text(), first);
    // value(0) gives an empty string for an empty list, so missing filters fail the comparison
    // instead of reading out of range.
    EXPECT_EQ(filters.value(0), QStringLiteral("All pictures (*.jpg *.jpe *.jpeg *.png *.bmp *.psd *.ico)"));
    EXPECT_EQ(filters.size(), 6);
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Create new Playlist"));

    // The next browse starts in the picture's folder; cancelling keeps the picture.
    picture(QStringLiteral("elsewhere/x.png"));
    onOpenDialog([&](QFileDialog *open) {
        startedIn = open->directory().absolutePath();
        open->reject();
    });
    QTest::mouseClick(m_dialog->BrowseButton, Qt::LeftButton);
    EXPECT_EQ(startedIn, QFileInfo(first).absolutePath());
    EXPECT_EQ(m_dialog->PlaylistPicture(), first);
    // A picture is no name: OK still waits for one.
    EXPECT_FALSE(okEnabled());
}

TEST_F(NewPlaylistDialogTest, ThePlayersCopyKeepsTheCallersTexts)
{
    const auto setTexts = [](TNewPlaylistDialogBaseForm &dialog) {
        dialog.setWindowTitle(QStringLiteral("Rename Playlist"));
        dialog.ATTitlePanel->SetTitle(QStringLiteral("Give the playlist a new name"));
        dialog.ATTitlePanel->SetCaption(QStringLiteral("The entries stay"));
        dialog.Label1->setText(QStringLiteral("New name:"));
    };
    // The main program's copy: the language file has the last word.
    TNewPlaylistDialogBaseForm own;
    setTexts(own);
    // The caller's texts were set before this call, and the checks after it show them replaced.
    own.show();
    EXPECT_EQ(own.windowTitle(), QStringLiteral("Create new Playlist"));
    EXPECT_EQ(own.ATTitlePanel->Title(),
              QStringLiteral("Configure the properties for the playlist that will be created"));
    EXPECT_EQ(own.ATTitlePanel->Caption(), QStringLiteral("Name is the only mandatory field"));
    EXPECT_EQ(own.Label1->text(), QStringLiteral("Playlist Name:"));

    // The second argument makes the window title and both panel texts survive show(). Label1 is
    // not among the kept texts.
    TNewPlaylistDialogBaseForm players(nullptr, true);
    setTexts(players);
    players.show();
    EXPECT_EQ(players.windowTitle(), QStringLiteral("Rename Playlist"));
    EXPECT_EQ(players.ATTitlePanel->Title(), QStringLiteral("Give the playlist a new name"));
    EXPECT_EQ(players.ATTitlePanel->Caption(), QStringLiteral("The entries stay"));
    // The rest of the form is translated all the same.
    EXPECT_EQ(players.Label1->text(), QStringLiteral("Playlist Name:"));
}
