// Another program holds a write on the library (a second process of this test program)
// while the user works in the main window: rating files in the database view,
// synchronising a volume, marking files as a new album, starting the program. Every
// write waits for the other program in one window that counts the seconds and offers
// Cancel; what could not be written is said once, naming the library and the files, and
// rows left behind follow their files once the library is free.
#include "database/addtodbwizard/LibraryLockHolder.h"
#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/SynchronizeVolumeBaseForm.h"
#include "dbexplorer/gui/CLVDBEContainer.h"
#include "dbexplorer/gui/DBEListView.h"
#include "dbexplorer/gui/DBEViewBaseFrame.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tagmodel/MP3Object.h"
#include "tools/core/TagToolsHost.h"
#include "tools/gui/InstallTagTools.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

// The other program, run from this test program.
TEST(LibraryLockHolder, HoldTheLibraryUntilReleased)
{
    locktest::HoldLibraryIfAsked();
}

namespace mainformtest {
namespace {

// Longer than a statement waits by itself (5 s): a write that gives up on its own fails.
constexpr int kLongerThanOwnTimeoutMs = 6000;

QWidget *shownTopLevel(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
    return nullptr;
}

// Looks at the screen every 20 ms, also while a statement waits: how often the wait window
// came up, what it said, and what the test does then.
class WaitWatch : public QObject {
public:
    WaitWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_since.start();
        m_timer.start(20);
        qApp->installEventFilter(this);
    }
    ~WaitWatch() override { qApp->removeEventFilter(this); }

    // Called once each time the wait window comes up.
    std::function<void(QWidget *window)> OnShown;
    // Called every time the summary of a synchronisation is up.
    std::function<void(QWidget *summary)> OnSummary;
    // From this long after the start on, the other program is let go whatever happened:
    // without a wait window nothing else would end its write.
    std::function<void()> AtDeadline;
    int DeadlineMs = kLongerThanOwnTimeoutMs;

    int Shown = 0;
    QString Text;
    QStringList Texts;

    static void Cancel(QWidget *window)
    {
        auto *cancel = window->findChild<QPushButton *>(QStringLiteral("CancelButton"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }

protected:
    // Every time it comes up, also when it comes up again between two looks.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            watched->objectName() == QLatin1String("LibraryWaitWindow")) {
            ++Shown;
            m_newlyShown = true;
        }
        return false;
    }

private:
    void look()
    {
        if (AtDeadline && m_since.elapsed() >= DeadlineMs)
            std::exchange(AtDeadline, nullptr)();
        if (QWidget *window = shownTopLevel("LibraryWaitWindow")) {
            if (auto *label = window->findChild<QLabel *>(QStringLiteral("WaitLabel"))) {
                Text = label->text();
                if (!Texts.contains(Text))
                    Texts << Text;
            }
            if (std::exchange(m_newlyShown, false) && OnShown)
                OnShown(window);
        }
        if (QWidget *summary = shownTopLevel("ErrorLogDialogForm"); summary && OnSummary)
            OnSummary(summary);
    }

    QTimer m_timer;
    QElapsedTimer m_since;
    bool m_newlyShown = false;
};

class LibraryWaitsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        InstallTagTools();
        MainFormFactories().Database = [](QWidget *owner, TZelvarDataModule *library,
                                          TStandardDatabaseDataModule *standard,
                                          QWidget *toolbarHost) -> TMainViewBaseFrame * {
            return new TDBEViewBaseFrame(owner, library, standard, toolbarHost);
        };
        settings().SetShowStartPage(false);
    }
    void TearDown() override
    {
        Window.reset();
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        MainFormTest::TearDown();
    }

    TSqlConnection &library() { return ZvGlobal()->GetMainDataModule()->DBEConnection(); }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return library().Scalar(sql, values);
    }
    QList<int> ratings()
    {
        QList<int> out;
        QSqlQuery q = library().NewQuery();
        EXPECT_TRUE(library().Run(q, QStringLiteral("SELECT rating FROM tblDetail ORDER BY filename")));
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
    static int tagRating(const QString &file)
    {
        TMP3Object tag;
        EXPECT_TRUE(tag.LoadTags(file, true, true, false, true)) << qPrintable(file);
        return tag.GetRating();
    }

    // count files of the album "Album" in the library, on a volume of their own.
    QStringList addAlbum(int count)
    {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << explorertest::put(m_home->path(), QStringLiteral("music/Album/%1.mp3").arg(i, 2, 10, QLatin1Char('0')),
                                       explorertest::mp3File(QByteArray("Song ") + QByteArray::number(i)));
        EXPECT_TRUE(library().Exec(
            QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES ('Music', 0)")));
        const int collection = scalar(QStringLiteral("SELECT max(collection_id) FROM tblCollections")).toInt();
        EXPECT_TRUE(library().Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (?, 'Disk')"),
                                   {collection}));
        Volume = scalar(QStringLiteral("SELECT max(alias_id) FROM tblAliases")).toInt();
        EXPECT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(Volume, files, false, false));
        return files;
    }
    TDBEViewBaseFrame *database() const { return qobject_cast<TDBEViewBaseFrame *>(Window->DatabaseView()); }
    // The album's files listed in the database view, all of them selected.
    void selectAlbum(int count)
    {
        Window->BrowseAlbumInDatabase(QStringLiteral("Album"));
        ASSERT_NE(database(), nullptr);
        ASSERT_TRUE(waitFor([&] { return database()->Container()->Model()->rowCount() == count; }))
            << database()->Container()->Model()->rowCount();
        database()->DBEListView->setFocus();
        database()->DBEListView->selectAll();
        QCoreApplication::processEvents();
        ASSERT_EQ(database()->Container()->GetSelectedCount(), count);
    }
    bool hold() { return Holder.Hold(library().FileName(), m_home->path()); }
    // "Rating" > "Very Good" of the database view's menu.
    void rateVeryGood()
    {
        QAction *veryGood = database()->RatingMenu->actions().at(1);
        ASSERT_EQ(veryGood->text(), QStringLiteral("Very Good"));
        veryGood->trigger();
    }

    locktest::TLockHolder Holder;
    int Volume = 0;
};

TEST_F(LibraryWaitsTest, RatingFiftyFilesWaitsOnceForAnotherProgramAndUpdatesEveryRow)
{
    create(true);
    const QStringList files = addAlbum(50);
    selectAlbum(50);
    ASSERT_TRUE(hold());
    WaitWatch watch;
    watch.AtDeadline = [this] { Holder.Release(); };

    rateVeryGood();

    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(watch.Shown, 1);
    EXPECT_TRUE(watch.Text.startsWith(
        QStringLiteral("Another program is writing to the library. Waiting until it has finished (")))
        << qPrintable(watch.Text);
    EXPECT_TRUE(watch.Text.endsWith(QStringLiteral(" s)... Cancel stops here."))) << qPrintable(watch.Text);
    // It counted past the time a statement waits by itself.
    EXPECT_TRUE(watch.Texts.contains(QStringLiteral("Another program is writing to the library. Waiting until it "
                                                    "has finished (5 s)... Cancel stops here.")))
        << qPrintable(watch.Texts.join('|'));
    EXPECT_EQ(Messages, QStringList());
    EXPECT_EQ(ratings(), QList<int>(50, 4));
    for (const QString &file : files)
        EXPECT_EQ(tagRating(file), 4) << qPrintable(file);
}

TEST_F(LibraryWaitsTest, CancellingTheWaitNamesTheRowsNotUpdatedOnceAndTheyFollowWhenTheLibraryIsFree)
{
    create(true);
    const QStringList files = addAlbum(50);
    selectAlbum(50);
    ASSERT_TRUE(hold());
    WaitWatch watch;
    watch.OnShown = &WaitWatch::Cancel;
    watch.AtDeadline = [this] { Holder.Release(); };

    rateVeryGood();

    EXPECT_EQ(watch.Shown, 1);
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    const QString message = Messages.first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Another program is writing to the library \"%1\".")
                                       .arg(library().FileName())))
        << qPrintable(message);
    for (const QString &file : files)
        EXPECT_TRUE(message.contains(file)) << qPrintable(file);
    // The files were written; their rows wait for the other program.
    EXPECT_EQ(ratings(), QList<int>(50, 0));
    for (const QString &file : files)
        EXPECT_EQ(tagRating(file), 4) << qPrintable(file);

    ASSERT_TRUE(Holder.Finished());
    EXPECT_TRUE(waitFor([&] { return ratings() == QList<int>(50, 4); }, 15000)) << ratings().count(4);
    // The list shows what the rows hold now, and nothing more was said.
    EXPECT_TRUE(waitFor([&] {
        const TListItemData *row = database()->Container()->ItemData(database()->Container()->Model()->index(0, 0));
        return row && row->Rating == 4;
    }));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(watch.Shown, 1);
}

TEST_F(LibraryWaitsTest, ASynchronisationListsOnlyTheRowsItUpdated)
{
    create(true);
    const QStringList files = addAlbum(3);
    // Two files changed since they were added: new titles, a day later.
    for (int i : {0, 2}) {
        zvtest::writeAll(files[i], explorertest::mp3File(QByteArray("Changed ") + QByteArray::number(i)));
        QFile file(files[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    }
    const QString summaryPage = ZvGlobal()->GetTempFolder() + QStringLiteral("~syncmry.html");
    QFile::remove(summaryPage);
    ASSERT_TRUE(hold());
    WaitWatch watch;
    watch.OnShown = &WaitWatch::Cancel;
    watch.AtDeadline = [this] { Holder.Release(); };
    watch.DeadlineMs = 30000;
    QString summary;
    // Once the summary is read, the other program finishes and the summary is closed.
    watch.OnSummary = [&](QWidget *window) {
        summary = QString::fromUtf8(zvtest::readAll(summaryPage));
        Holder.Release();
        static_cast<QDialog *>(window)->accept();
    };

    TSynchronizeVolumeBaseForm form(Window.get(), Volume);
    form.FolderListBox->clear();
    form.show();
    QTest::mouseClick(form.OKButton, Qt::LeftButton);

    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(watch.Shown, 1);
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_FALSE(summary.contains(QStringLiteral("Changed files ("))) << qPrintable(summary);
    EXPECT_TRUE(summary.contains(QStringLiteral("Changed files whose rows could not be updated (2 items)")))
        << qPrintable(summary);
    EXPECT_TRUE(summary.contains(files[0]));
    EXPECT_TRUE(summary.contains(files[2]));
    EXPECT_FALSE(summary.contains(files[1]));
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Another program is writing to the library \"%1\".")
                                         .arg(library().FileName())))
        << qPrintable(Messages[0]);
    EXPECT_TRUE(Messages[0].contains(files[0] + QLatin1Char('\n') + files[2])) << qPrintable(Messages[0]);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE title LIKE 'Changed%'")).toInt(), 0);
    // The rows follow their files once the library is free.
    EXPECT_TRUE(waitFor(
        [&] { return scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE title LIKE 'Changed%'")).toInt() == 2; },
        15000));
}

// A new file the synchronisation finds while another program writes: the wait, and when it is
// cancelled the box says who kept the file out, and the summary does not list it as added.
TEST_F(LibraryWaitsTest, ANewFileKeptOutOfASynchronisationNamesTheLibraryAndTheOtherProgram)
{
    create(true);
    const QStringList files = addAlbum(2);
    const QString added = explorertest::put(m_home->path(), QStringLiteral("music/Album/new.mp3"),
                                            explorertest::mp3File(QByteArray("New song")));
    const QString summaryPage = ZvGlobal()->GetTempFolder() + QStringLiteral("~syncmry.html");
    QFile::remove(summaryPage);
    ASSERT_TRUE(hold());
    WaitWatch watch;
    watch.OnShown = &WaitWatch::Cancel;
    watch.AtDeadline = [this] { Holder.Release(); };
    watch.DeadlineMs = 30000;
    QString summary;
    watch.OnSummary = [&](QWidget *window) {
        summary = QString::fromUtf8(zvtest::readAll(summaryPage));
        Holder.Release();
        static_cast<QDialog *>(window)->accept();
    };

    TSynchronizeVolumeBaseForm form(Window.get(), Volume);
    form.FolderListBox->clear();
    form.FolderListBox->addItem(QFileInfo(files[0]).path());
    form.show();
    QTest::mouseClick(form.OKButton, Qt::LeftButton);

    ASSERT_TRUE(Holder.Finished());
    EXPECT_GE(watch.Shown, 1);
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_TRUE(summary.contains(QStringLiteral("Files that could not be added (1 items)"))) << qPrintable(summary);
    const QString busy = QStringLiteral("Another program is writing to the library \"%1\".").arg(library().FileName());
    const QString joined = Messages.join(QStringLiteral("\n----\n"));
    EXPECT_TRUE(joined.contains(QStringLiteral("0 of the 1 new files were added"))) << qPrintable(joined);
    // Said of the add itself, not only of the steps after it; and no file of an earlier add is
    // named as the one it was at.
    EXPECT_TRUE(joined.contains(QStringLiteral("Error:\r") + busy)) << qPrintable(joined);
    EXPECT_FALSE(joined.contains(QStringLiteral("Active file"))) << qPrintable(joined);
    EXPECT_TRUE(summary.contains(added)) << qPrintable(summary);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 2);
}

TEST_F(LibraryWaitsTest, MarkAsNewAlbumWaitsAndChangesNothingWhenTheWaitIsCancelled)
{
    create(true);
    const QStringList files = addAlbum(3);
    selectAlbum(3);
    const int albums = scalar(QStringLiteral("SELECT count(*) FROM tblPictures")).toInt();
    const int oldAlbum = scalar(QStringLiteral("SELECT PictureID FROM tblDetail LIMIT 1")).toInt();
    ASSERT_TRUE(hold());
    {
        WaitWatch watch;
        watch.OnShown = &WaitWatch::Cancel;
        watch.AtDeadline = [this] { Holder.Release(); };

        Window->Commands()->actMarkAsUniqueRecord->trigger();

        EXPECT_EQ(watch.Shown, 1);
    }
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    EXPECT_EQ(Messages[0], QStringLiteral("Mark As New Album: nothing was changed.\n\nAnother program is writing "
                                          "to the library \"%1\". The change was not made.")
                               .arg(library().FileName()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblPictures")).toInt(), albums);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE PictureID = ?"), {oldAlbum}).toInt(), 3);
    for (const QString &file : files) {
        TMP3Object tag;
        ASSERT_TRUE(tag.LoadTags(file, true, true, false, true));
        EXPECT_FALSE(tag.HasAlbumID()) << qPrintable(file);
    }

    // Again, and this time the other program finishes while the command waits.
    Messages.clear();
    {
        WaitWatch watch;
        watch.OnShown = [this](QWidget *) { Holder.Release(); };
        watch.AtDeadline = [this] { Holder.Release(); };

        Window->Commands()->actMarkAsUniqueRecord->trigger();

        EXPECT_EQ(watch.Shown, 1);
    }
    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(Messages, QStringList());
    // The files left their album, which no file uses any more and is gone.
    const int newAlbum = scalar(QStringLiteral("SELECT max(Pic_ID) FROM tblPictures")).toInt();
    EXPECT_NE(newAlbum, oldAlbum);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE PictureID = ?"), {newAlbum}).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE Pic_ID = ?"), {oldAlbum}).toInt(), 0);
    const QString guid = scalar(QStringLiteral("SELECT id_guid FROM tblPictures WHERE Pic_ID = ?"), {newAlbum}).toString();
    for (const QString &file : files) {
        TMP3Object tag;
        ASSERT_TRUE(tag.LoadTags(file, true, true, false, true));
        EXPECT_EQ(tag.GetAlbumID(), guid) << qPrintable(file);
    }
}

TEST_F(LibraryWaitsTest, AStartWhileAnotherProgramWritesWaitsForItAndNamesTheLibraryWhenCancelled)
{
    create(true);
    const QString file = library().FileName();
    ASSERT_TRUE(library().Exec(QStringLiteral("INSERT INTO tblPictures (Album) VALUES ('Unused')")));
    Window.reset();
    ASSERT_TRUE(Holder.Hold(file, m_home->path()));
    {
        WaitWatch watch;
        watch.OnShown = &WaitWatch::Cancel;
        watch.AtDeadline = [this] { Holder.Release(); };
        watch.DeadlineMs = 2 * kLongerThanOwnTimeoutMs;

        create(true);

        EXPECT_EQ(watch.Shown, 1);
    }
    EXPECT_TRUE(Window->isVisible());
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    EXPECT_EQ(Messages[0], QStringLiteral("Error deleting unused albums\r\rAnother program is writing to the "
                                          "library \"%1\". They are deleted at the next start.")
                               .arg(file));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE Album = 'Unused'")).toInt(), 1);

    // The next start, while the other program writes again and then finishes: it waits,
    // says nothing and deletes them.
    Window.reset();
    Messages.clear();
    ASSERT_TRUE(Holder.Finished());
    ASSERT_TRUE(Holder.Hold(file, m_home->path()));
    {
        WaitWatch watch;
        watch.OnShown = [this](QWidget *) { Holder.Release(); };
        watch.AtDeadline = [this] { Holder.Release(); };
        watch.DeadlineMs = 2 * kLongerThanOwnTimeoutMs;

        create(true);

        EXPECT_EQ(watch.Shown, 1);
    }
    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(Messages, QStringList());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE Album = 'Unused'")).toInt(), 0);
}

} // namespace
} // namespace mainformtest
