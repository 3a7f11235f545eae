// Commands of the database view while another program (a second process of this test
// program) holds a write on the library: the tag editor's Finish, "Delete ID3 v2.x Tags"
// and the Delete key's "Remove Items". Each waits once; after Cancel it says once what it
// could not do, naming the library, and never calls a file whose tags it wrote unwritten;
// the rows and albums it could not bring up to date follow once the library is free. And a
// wizard that is merely open holds nothing: another program writes meanwhile.
#include "LibraryWaitsSupport.h"

#include "database/DatabaseTestSupport.h"

#include "controls/CLVCombo.h"
#include "controls/CLVComboBoxEx.h"
#include "database/core/LibraryBusy.h"
#include "discs/gui/InstallDiscTools.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "tageditor/gui/QTEEmbedFrameUnit.h"
#include "tageditor/gui/QuickTagEditorFrameUnit.h"
#include "tageditor/gui/TagEditorEditWizardPageFrameUnit.h"
#include "tageditor/gui/TagEditorTools.h"
#include "tageditor/gui/TagEditorWizardDialogUnit.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

namespace mainformtest {
namespace {

// Calls act once with the modal window of that name when it comes up. Any other modal
// window on the way (a question, the CDDB profile a look-up asks for) is closed with Cancel;
// the wait window is left to its own watch.
class ModalWatch : public QObject {
public:
    ModalWatch(const QString &name, std::function<void(QWidget *)> act) : m_name(name), m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (!m_act || !window->isVisible() || !window->isModal() ||
                    window->objectName() == QLatin1String("LibraryWaitWindow"))
                    continue;
                if (window->objectName() != m_name) {
                    if (auto *dialog = qobject_cast<QDialog *>(window))
                        dialog->done(QDialog::Rejected);
                    continue;
                }
                m_timer.stop();
                std::exchange(m_act, nullptr)(window);
                // A step that failed leaves no window open for the test to hang on.
                if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
                    dialog->QDialog::done(QDialog::Rejected);
                return;
            }
        });
        m_timer.start(20);
    }
    bool Done() const { return !m_act; }

private:
    QString m_name;
    std::function<void(QWidget *)> m_act;
    QTimer m_timer;
};

class CommandsAfterCancelTest : public LibraryWaitsTest {
protected:
    void SetUp() override
    {
        // The CDDB wizard's proxy password: no desktop keyring in the tests.
        qputenv("ZV_SECRET_STORE", "file");
        LibraryWaitsTest::SetUp();
        InstallTagEditorTools();
        InstallDiscTools();
        // A box holds the program until it is read: its event loop runs meanwhile, as it does
        // under a real box, and the program counts that as waiting for the user again.
        MessageService::setHandler([this](TMessageKind, const QString &, const QString &text) {
            Messages << text;
            QEventLoop read;
            QTimer::singleShot(100, &read, &QEventLoop::quit);
            read.exec();
        });
    }
    void TearDown() override
    {
        LibraryWaitsTest::TearDown();
        qunsetenv("ZV_SECRET_STORE");
    }

    QString busyText() { return LibraryBusyText(library().FileName()); }
    QString rowText(const QString &file, const char *column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM tblDetail WHERE path = ? AND filename = ?")
                          .arg(QLatin1String(column)),
                      {QFileInfo(file).path(), QFileInfo(file).fileName()})
            .toString();
    }
    static QString tagTitle(const QString &file)
    {
        TMP3Object tag;
        EXPECT_TRUE(tag.LoadTags(file, true, true, false, true)) << qPrintable(file);
        return tag.GetTitle();
    }
    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(CommandsAfterCancelTest, AWizardOpenedFromTheDatabaseViewLeavesTheLibraryFreeForAnotherProgram)
{
    create(true);
    addAlbum(2);
    const std::pair<const char *, const char *> wizards[] = {{"actDTEWizard", "TagEditorWizardDialog"},
                                                             {"actCDDBWizard", "CDDBW_BaseForm"},
                                                             {"actFRWizard", "FileRenameWizardDialog"}};
    for (const auto &[command, window] : wizards) {
        SCOPED_TRACE(command);
        selectAlbum(2);
        Messages.clear();
        bool written = false;
        bool stillInTransaction = true;
        ModalWatch whileOpen(QLatin1String(window), [&](QWidget *wizard) {
            stillInTransaction = library().InTransaction();
            // The other program takes the library's write lock, writes a row and commits.
            written = hold() && Holder.Finished();
            // Closed without Finish, and without the question about unsaved edits: none were made.
            static_cast<QDialog *>(wizard)->done(QDialog::Rejected);
        });

        Window->Commands()->FindAction(QLatin1String(command))->trigger();

        ASSERT_TRUE(whileOpen.Done());
        EXPECT_TRUE(written);
        EXPECT_FALSE(stillInTransaction);
        // Nothing was kept from the library, and nothing is held after it.
        EXPECT_FALSE(Messages.join('\n').contains(library().FileName())) << qPrintable(Messages.join('\n'));
        EXPECT_FALSE(library().InTransaction());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName = ?"),
                     {QLatin1String(locktest::kHeldName)})
                  .toInt(),
              3);
}

TEST_F(CommandsAfterCancelTest, TheTagEditorsFinishSaysOnceThatTheRowsOfTheWrittenFilesFollow)
{
    create(true);
    const QStringList files = addAlbum(5);
    selectAlbum(5);
    std::unique_ptr<WaitWatch> watch;
    bool finished = false;
    ModalWatch editor(QStringLiteral("TagEditorWizardDialog"), [&](QWidget *modal) {
        auto *dialog = qobject_cast<TTagEditorWizardDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        click(dialog->NextButton);
        click(dialog->NextButton);
        ASSERT_EQ(dialog->GetPageIndex(), 2);
        auto *title = dialog->EditPage()->findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTITL"));
        ASSERT_NE(title, nullptr);
        QLineEdit *line = title->Combo()->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("Edited"));
        // The other program starts writing while the editor is open, before Finish.
        ASSERT_TRUE(hold());
        watch = std::make_unique<WaitWatch>();
        watch->OnShown = &WaitWatch::Cancel;
        watch->AtDeadline = [this] { Holder.Release(); };
        for (int step = 0; step < 8 && !dialog->IsFinishing(); ++step)
            click(dialog->NextButton);
        finished = dialog->IsFinishing();
    });

    Window->Commands()->actDTEWizard->trigger();

    ASSERT_TRUE(editor.Done());
    ASSERT_TRUE(finished);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->Shown, 1);
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    const QString message = Messages.first();
    // Every file was written: none is called unwritten, and the box says why their rows wait.
    EXPECT_FALSE(message.contains(QStringLiteral("not written"))) << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("Exception"))) << qPrintable(message);
    EXPECT_TRUE(message.startsWith(busyText())) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("brought up to date once it has finished")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(files[0])) << qPrintable(message);
    EXPECT_EQ(tagTitle(files[0]), QStringLiteral("Edited"));
    EXPECT_EQ(rowText(files[0], "title"), QStringLiteral("Song 0"));

    ASSERT_TRUE(Holder.Finished());
    EXPECT_TRUE(waitFor([&] { return rowText(files[0], "title") == QStringLiteral("Edited"); }, 15000));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(watch->Shown, 1);
}

TEST_F(CommandsAfterCancelTest, DeletingID3v2TagsStopsOnceAndTheRowsAndTheAlbumFollowTheFiles)
{
    create(true);
    // Their ID3v2 tags say "Tagged Album"; without them, their ID3v1 blocks say "Album".
    const QStringList files = addAlbum(4, "Tagged Album");
    selectAlbum(4, QStringLiteral("Tagged Album"));
    const int album = scalar(QStringLiteral("SELECT PictureID FROM tblDetail LIMIT 1")).toInt();
    ASSERT_TRUE(hold());
    WaitWatch watch;
    watch.OnShown = &WaitWatch::Cancel;
    watch.AtDeadline = [this] { Holder.Release(); };

    // Remove Tags > Delete Entire Tags > Delete ID3 v2.x Tags
    Window->Commands()->actDeleteID32->trigger();

    EXPECT_EQ(watch.Shown, 1);
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    const QString message = Messages.first();
    EXPECT_TRUE(message.startsWith(busyText())) << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("Exception"))) << qPrintable(message);
    for (const QString &file : files) {
        EXPECT_TRUE(message.contains(file)) << qPrintable(file);
        EXPECT_FALSE(zvtest::readAll(file).startsWith("ID3")) << qPrintable(file);
        EXPECT_EQ(rowText(file, "album"), QStringLiteral("Tagged Album"));
    }

    // Once the other program is done, the rows take the album text the files hold now, and
    // the files leave the album "Tagged Album" for an album "Album".
    ASSERT_TRUE(Holder.Finished());
    const QString filesInAlbum = QStringLiteral(
        "SELECT count(*) FROM tblDetail INNER JOIN tblPictures ON tblDetail.PictureID = tblPictures.Pic_ID "
        "WHERE tblPictures.Album = 'Album' AND tblDetail.album = 'Album'");
    EXPECT_TRUE(waitFor([&] { return scalar(filesInAlbum).toInt() == 4; }, 15000))
        << qPrintable(scalar(QStringLiteral("SELECT group_concat(quote(album) || ' in ' || PictureID, ', ') "
                                            "FROM tblDetail"))
                          .toString())
        << "; the old album was " << album;
    EXPECT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    EXPECT_EQ(watch.Shown, 1);
}

TEST_F(CommandsAfterCancelTest, RemovingItemsNamesTheLibraryOnceAndRemovesNothing)
{
    create(true);
    const QStringList files = addAlbum(3);
    // Both answers of the question: from the library only, and from the computer too.
    for (const char *choice : {"DBOnlyRadioButton", "FileAndDBRadioButton"}) {
        SCOPED_TRACE(choice);
        Messages.clear();
        selectAlbum(3);
        ASSERT_TRUE(hold());
        WaitWatch watch;
        watch.OnShown = &WaitWatch::Cancel;
        watch.AtDeadline = [this] { Holder.Release(); };
        ModalWatch question(QStringLiteral("RemoveItemsForm"), [choice](QWidget *modal) {
            auto *radio = modal->findChild<QRadioButton *>(QLatin1String(choice));
            ASSERT_NE(radio, nullptr);
            click(radio);
            click(modal->findChild<QPushButton *>(QStringLiteral("OKButton")));
        });

        QTest::keyClick(database()->DBEListView, Qt::Key_Delete);

        ASSERT_TRUE(question.Done());
        EXPECT_EQ(watch.Shown, 1);
        ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
        EXPECT_EQ(Messages[0], QStringLiteral("Remove Items: nothing was removed.\n\n") + busyText() +
                                   QStringLiteral(" The change was not made."));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 3);
        for (const QString &file : files)
            EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
        EXPECT_EQ(database()->Container()->Model()->rowCount(), 3);
        ASSERT_TRUE(Holder.Finished());
    }
}

// "Find Duplicates..." has nothing behind it: it stands in the database menus, disabled.
// A file given another album in the database view's quick tag editor, then File > Exit while
// another program writes, its wait cancelled: the box says the albums follow once it has
// finished, and they do, at the next start, though the program ended before: the file counts
// in an album of its new name and no longer in its old one.
TEST_F(CommandsAfterCancelTest, AnAlbumPassKeptOutAtExitIsMadeAtTheNextStart)
{
    create(true);
    const QStringList files = addAlbum(2);
    selectAlbum(2);
    const int oldAlbum = scalar(QStringLiteral("SELECT PictureID FROM tblDetail LIMIT 1")).toInt();
    database()->actQuickTagEditor->trigger();
    database()->DBEListView->clearSelection();
    database()->DBEListView->selectionModel()->select(database()->Container()->Model()->index(0, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    database()->DBEListView->setCurrentIndex(database()->Container()->Model()->index(0, 0));
    auto *editor = dynamic_cast<TQuickTagEditorFrame *>(database()->QuickTagEditor()->Widget());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitFor([&] { return editor->GetFileName() == files[0]; })) << qPrintable(editor->GetFileName());
    QLineEdit *album = editor->FieldPanel()->AlbumComboBox->lineEdit();
    album->setFocus();
    album->selectAll();
    QTest::keyClicks(album, QStringLiteral("Other Album"));
    QTest::keyClick(album, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(rowText(files[0], "album"), QStringLiteral("Other Album"));
    ASSERT_EQ(scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE filename = '00.mp3'")).toInt(), oldAlbum);
    Messages.clear();

    ASSERT_TRUE(hold());
    {
        WaitWatch watch;
        watch.OnShown = &WaitWatch::Cancel;
        watch.AtDeadline = [this] { Holder.Release(); };
        Window->close();
        EXPECT_EQ(watch.Shown, 1);
    }
    EXPECT_TRUE(Messages.join('\n').contains(QStringLiteral("brought up to date once it has finished")))
        << qPrintable(Messages.join("\n----\n"));
    const QString libraryFile = library().FileName();
    Window.reset();
    ASSERT_TRUE(Holder.Finished());
    {
        dbtest::Peek closed(libraryFile);
        EXPECT_EQ(closed.scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE filename = '00.mp3'")).toInt(),
                  oldAlbum);
    }

    create(true);
    const auto albumOfFirst = [this] {
        return scalar(QStringLiteral("SELECT Album FROM tblPictures WHERE Pic_ID = "
                                     "(SELECT PictureID FROM tblDetail WHERE filename = '00.mp3')"))
            .toString();
    };
    EXPECT_TRUE(waitFor([&] { return albumOfFirst() == QStringLiteral("Other Album"); }, 10000))
        << qPrintable(albumOfFirst());
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {oldAlbum}).toInt(), 1);
}

TEST_F(CommandsAfterCancelTest, FindDuplicatesStandsDisabledInTheDatabaseMenus)
{
    create(true);
    addAlbum(2);
    selectAlbum(2);
    QAction *finder = Window->Commands()->actDuplicateFinder;
    ASSERT_NE(finder, nullptr);
    EXPECT_FALSE(finder->isEnabled());
    // File > Database, the toolbar's database menu and the list's Tools menu.
    for (const char *name : {"DatabaseMenu", "ToolbarDatabasePopupMenu", "ToolsMenu"}) {
        auto *menu = database()->findChild<QMenu *>(QLatin1String(name));
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_TRUE(menu->actions().contains(finder)) << name;
    }
    // A selection does not enable it either.
    database()->DBEListView->clearSelection();
    selectAlbum(2);
    EXPECT_FALSE(finder->isEnabled());
}

} // namespace
} // namespace mainformtest
