// Another program holds a write on the library (a second process of this test program)
// while the user works in the main window: rating files in the database view,
// synchronising a volume, marking files as a new album, starting the program. Every
// write waits for the other program in one window that counts the seconds and offers
// Cancel; what could not be written is said once, naming the library and the files, and
// rows left behind follow their files once the library is free.
#include "LibraryWaitsSupport.h"

namespace mainformtest {
namespace {

TEST_F(LibraryWaitsTest, RatingFiftyFilesWaitsOnceForAnotherProgramAndUpdatesEveryRow)
{
    create(true);
    const QStringList files = addAlbum(50);
    selectAlbum(50);
    ASSERT_TRUE(hold());
    WaitWatch watch;
    watch.AtDeadline = [this] { Holder.Release(); };
    QString title;
    watch.OnShown = [&title](QWidget *window) { title = window->windowTitle(); };

    rateVeryGood();

    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(watch.Shown, 1);
    // Titled as the program's boxes are, whatever name the desktop would add to titles.
    EXPECT_EQ(title, QStringLiteral("Zelvar 2"));
    EXPECT_TRUE(watch.Text.startsWith(
        QStringLiteral("Another program is writing to the library. Waiting until it has finished (")))
        << qPrintable(watch.Text);
    EXPECT_TRUE(watch.Text.endsWith(QStringLiteral(" s)... Cancel stops here."))) << qPrintable(watch.Text);
    // It counted past the time a statement waits by itself.
    EXPECT_TRUE(
        watch.Texts.contains(QStringLiteral("Another program is writing to the library. Waiting until it "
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

    rateVeryGoodCancelled(watch);
    ASSERT_FALSE(HasFatalFailure());

    const QString message = Messages.first();
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Another program is writing to the library \"%1\".").arg(library().FileName())))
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
        const TListItemData *row =
            database()->Container()->ItemData(database()->Container()->Model()->index(0, 0));
        return row && row->Rating == 4;
    }));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(watch.Shown, 1);
}

// Ratings saved while another program writes, the wait cancelled, and the program closed
// before that program finished: the rows are brought up to date at the next start, also the
// row of a file that another program of the suite moved meanwhile.
TEST_F(LibraryWaitsTest, RowsKeptOutWhenTheProgramEndsAreBroughtUpToDateAtItsNextStart)
{
    create(true);
    const QStringList files = addAlbum(3);
    selectAlbum(3);
    ASSERT_TRUE(hold());
    {
        WaitWatch watch;
        rateVeryGoodCancelled(watch);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(ratings(), QList<int>(3, 0));
    // File > Exit while the other program still writes.
    Window->close();
    Window.reset();
    ASSERT_TRUE(Holder.Finished());
    // The player renames one of them before zelvar2 starts again.
    ASSERT_TRUE(FileOps::Rename(files[0], QStringLiteral("renamed.mp3")).Succeeded());
    Messages.clear();

    create(true);
    EXPECT_TRUE(waitFor([&] { return ratings() == QList<int>(3, 4); }, 10000)) << ratings().count(4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT rating FROM tblDetail WHERE filename = 'renamed.mp3'")).toInt(),
              4);
    EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join("\n----\n"));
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
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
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

    // Kept out once it runs (the dialog's own first write, before it, stops it as a whole).
    synchronise({});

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
    EXPECT_TRUE(Messages[0].contains(
        QStringLiteral("Another program is writing to the library \"%1\".").arg(library().FileName())))
        << qPrintable(Messages[0]);
    EXPECT_TRUE(Messages[0].contains(files[0] + QLatin1Char('\n') + files[2])) << qPrintable(Messages[0]);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE title LIKE 'Changed%'")).toInt(),
              0);
    // The rows follow their files once the library is free.
    EXPECT_TRUE(waitFor(
        [&] {
            return scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE title LIKE 'Changed%'"))
                       .toInt() == 2;
        },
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

    synchronise({QFileInfo(files[0]).path()});

    ASSERT_TRUE(Holder.Finished());
    EXPECT_GE(watch.Shown, 1);
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_TRUE(summary.contains(QStringLiteral("Files that could not be added (1 item)")))
        << qPrintable(summary);
    const QString busy =
        QStringLiteral("Another program is writing to the library \"%1\".").arg(library().FileName());
    const QString joined = Messages.join(QStringLiteral("\n----\n"));
    EXPECT_TRUE(joined.contains(QStringLiteral("0 of the 1 new files were added"))) << qPrintable(joined);
    // Said of the add itself, not only of the steps after it; and no file of an earlier add is
    // named as the one it was at.
    EXPECT_TRUE(joined.contains(QStringLiteral("Error:\r") + busy)) << qPrintable(joined);
    EXPECT_FALSE(joined.contains(QStringLiteral("Active file"))) << qPrintable(joined);
    EXPECT_TRUE(summary.contains(added)) << qPrintable(summary);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 2);
}

// Synchronize Volume while another program writes, its wait cancelled: the command stops
// there as a whole, as its wait window says. One wait and one message naming the other
// program (no second wait after a summary, no bare "database is locked"); nothing was
// synchronised and the volume's folders stay as they were.
TEST_F(LibraryWaitsTest, SynchronizeVolumeCancelledWaitsOnceAndSaysOnce)
{
    create(true);
    const QStringList files = addAlbum(2);
    ASSERT_TRUE(hold());
    WaitWatch watch;
    watch.OnShown = &WaitWatch::Cancel;
    watch.AtDeadline = [this] { Holder.Release(); };
    watch.DeadlineMs = 30000;
    int summaries = 0;
    watch.OnSummary = [&summaries](QWidget *summary) {
        ++summaries;
        static_cast<QDialog *>(summary)->accept();
    };

    TSynchronizeVolumeBaseForm form(Window.get(), Volume);
    form.FolderListBox->clear();
    form.FolderListBox->addItem(QFileInfo(files[0]).path());
    form.show();
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    QTest::qWait(200);

    EXPECT_EQ(watch.Shown, 1);
    EXPECT_EQ(summaries, 0);
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    EXPECT_EQ(Messages[0],
              QStringLiteral("Synchronize Volume: the volume was not synchronised.\n\nAnother program is "
                             "writing to the library \"%1\". The change was not made.")
                  .arg(library().FileName()));
    EXPECT_FALSE(form.Done());
    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM tblVolumePaths WHERE alias_id = ?"), {Volume}).toInt(),
        0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblAliases WHERE sync_timestamp > 0")).toInt(), 0);
}

// Synchronize Volume from the menu while another program writes: each OK whose wait is
// cancelled is said at once, while the form stays open for another try, and the next OK
// waits anew; closing the form afterwards says nothing more.
TEST_F(LibraryWaitsTest, SynchronizeVolumeFromTheMenuSaysEachCancelledTryAtOnce)
{
    create(true);
    const QStringList files = addAlbum(2);
    const int libraryId =
        scalar(QStringLiteral("SELECT collection_id FROM tblAliases WHERE alias_id = ?"), {Volume}).toInt();
    ASSERT_TRUE(hold());
    WaitWatch watch;
    watch.OnShown = &WaitWatch::Cancel;
    watch.AtDeadline = [this] { Holder.Release(); };
    watch.DeadlineMs = 60000;

    // What the form showed after each try: the messages said so far, and whether it was open.
    struct TTry {
        qsizetype Said;
        bool FormOpen;
    };
    QList<TTry> tries;
    int step = 0;
    bool inside = false;
    QElapsedTimer since;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (inside)
            return;
        inside = true;
        const auto out = qScopeGuard([&inside] { inside = false; });
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *chooser = qobject_cast<TSelectVolumeDialogForm *>(modal)) {
            chooser->Page->SelectLibraryVolume(libraryId, Volume);
            chooser->OKButton->click();
            return;
        }
        auto *form = qobject_cast<TSynchronizeVolumeBaseForm *>(modal);
        if (!form)
            return;
        if (step == 0) {
            form->FolderListBox->clear();
            form->FolderListBox->addItem(QFileInfo(files[0]).path());
        } else if (Messages.size() < step && since.elapsed() < 3000) {
            return;
        } else {
            tries << TTry{Messages.size(), form->isVisible()};
        }
        if (step == 2) {
            form->CancelButton->click();
            driver.stop();
            return;
        }
        ++step;
        since.start();
        form->OKButton->click();
    });
    driver.start(20);

    Window->Commands()->actSyncVolume->trigger();

    EXPECT_EQ(watch.Shown, 2);
    ASSERT_EQ(tries.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(tries[i].Said, i + 1) << "said after that try, with the form open";
        EXPECT_TRUE(tries[i].FormOpen);
    }
    QTest::qWait(200);
    const QString said =
        QStringLiteral("Synchronize Volume: the volume was not synchronised.\n\nAnother program is "
                       "writing to the library \"%1\". The change was not made.")
            .arg(library().FileName());
    EXPECT_EQ(Messages, QStringList({said, said})) << qPrintable(Messages.join("\n----\n"));
    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblAliases WHERE sync_timestamp > 0")).toInt(), 0);
}

// zelvar2 starts while another program writes, once with nothing left from the last run and
// once after a run closed with ratings, their albums and a moved file's row kept out: the
// start waits once, and its Cancel leads to one box (each box's loop runs, as a user's
// does); no second wait follows while the other program goes on writing. Once it has
// finished, what waited follows without a word.
TEST_F(LibraryWaitsTest, AStartWithWhatTheLastRunKeptOutWaitsOnceAndSaysOnce)
{
    create(true);
    const QStringList files = addAlbum(3);
    const QString moved = QFileInfo(files[0]).path() + QStringLiteral("/moved.mp3");
    const QString libraryFile = library().FileName();
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "what the last run kept out waits" : "nothing waits");
        Messages.clear();
        if (kept) {
            selectAlbum(3);
            ASSERT_TRUE(hold());
            {
                WaitWatch watch;
                rateVeryGoodCancelled(watch);
                ASSERT_FALSE(HasFatalFailure());
            }
            Window->close();
            Window.reset();
            // The player moves one of them meanwhile.
            ASSERT_TRUE(FileOps::Rename(files[0], QFileInfo(moved).fileName()).Succeeded());
        } else {
            Window->close();
            Window.reset();
            ASSERT_TRUE(Holder.Hold(libraryFile, m_home->path()));
        }
        Messages.clear();
        // A box holds the program until it is read, its event loop running meanwhile.
        MessageService::setHandler([this](TMessageKind, const QString &, const QString &text) {
            Messages << text;
            QEventLoop read;
            QTimer::singleShot(300, &read, &QEventLoop::quit);
            read.exec();
        });
        {
            WaitWatch watch;
            watch.OnShown = &WaitWatch::Cancel;
            watch.AtDeadline = [this] { Holder.Release(); };
            watch.DeadlineMs = 4 * kLongerThanOwnTimeoutMs;

            create(true);
            // The other program goes on writing a while; the program idles meanwhile.
            QTest::qWait(3000);

            EXPECT_EQ(watch.Shown, 1);
            EXPECT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
            const QString said = Messages.value(0);
            // Headed by the write that kept things out, not by one of them: it tells of rows too.
            EXPECT_TRUE(said.startsWith(
                QStringLiteral("Another program is writing to the library \"%1\".").arg(libraryFile)))
                << qPrintable(said);
            EXPECT_FALSE(said.contains(QStringLiteral("Error deleting"))) << qPrintable(said);
            EXPECT_EQ(said.count(QStringLiteral("Another program is writing")), 1) << qPrintable(said);
            // What waited from the last run is said to follow, the moved file by its new name too.
            EXPECT_EQ(said.contains(QStringLiteral("once it has finished")), kept) << qPrintable(said);
            EXPECT_EQ(said.contains(moved), kept) << qPrintable(said);
            EXPECT_FALSE(said.contains(QStringLiteral("database is locked"))) << qPrintable(said);
            Holder.Release();
        }
        ASSERT_TRUE(Holder.Finished());
        if (kept) {
            EXPECT_TRUE(waitFor([&] { return ratings() == QList<int>(3, 4); }, 10000)) << ratings().count(4);
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE filename = 'moved.mp3'")).toInt(),
                1);
        }
        QTest::qWait(1500);
        EXPECT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
    }
}

// The wait for another program's write and the "Please wait" progress window open centred on
// the main window wherever it stands, and within the screen where centring alone would put
// them past its edge.
TEST_F(LibraryWaitsTest, TheWaitAndProgressWindowsOpenCentredOnTheMainWindowWithinTheScreen)
{
    create(true);
    addAlbum(2);
    selectAlbum(2);
    const QRect area = Window->screen()->availableGeometry();
    const struct {
        const char *name;
        QPoint centre; // of the main window
        bool centred;  // the windows can stand centred on it
    } places[] = {
        {"in the middle of the screen", area.center() + QPoint(40, 30), true},
        {"at the bottom right corner", area.bottomRight() - QPoint(60, 40), false},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.name);
        QRect frame = Window->frameGeometry();
        frame.moveCenter(place.centre);
        Window->move(frame.topLeft());
        QCoreApplication::processEvents();
        const QRect owner = Window->frameGeometry();
        QRect wait;
        QRect progress;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (QWidget *window = shownTopLevel("ProgressFormEx"); window && progress.isNull())
                progress = window->frameGeometry();
        });
        look.start(5);
        {
            ASSERT_TRUE(hold());
            WaitWatch watch;
            watch.OnShown = [&wait](QWidget *window) {
                wait = window->frameGeometry();
                WaitWatch::Cancel(window);
            };
            watch.AtDeadline = [this] { Holder.Release(); };
            rateVeryGood();
            ASSERT_TRUE(Holder.Finished());
        }
        // Delete ID3 v2.x Tags shows its progress window.
        Window->Commands()->actDeleteID32->trigger();
        look.stop();
        Messages.clear();
        for (const auto &[what, shown] :
             {std::pair("the wait window", wait), std::pair("Please wait", progress)}) {
            SCOPED_TRACE(what);
            ASSERT_FALSE(shown.isNull()) << "did not open";
            EXPECT_TRUE(area.contains(shown))
                << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
            if (place.centred)
                EXPECT_LE((shown.center() - owner.center()).manhattanLength(), 2)
                    << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        }
    }
}

// A wait that begins while no window is active (a box or a progress window has just gone, and
// the window manager has not given the main window the focus again): the wait window opens
// centred on the main window all the same, not at the screen's corner.
TEST_F(LibraryWaitsTest, TheWaitWindowOpensOnTheMainWindowWhenNoWindowIsActive)
{
    create(true);
    const QRect area = Window->screen()->availableGeometry();
    QRect frame = Window->frameGeometry();
    frame.moveCenter(area.center() + QPoint(40, 30));
    Window->move(frame.topLeft());
    QCoreApplication::processEvents();
    const QRect owner = Window->frameGeometry();
    TLibraryWaitWindow wait(QStringLiteral("Zelvar 2"));
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    wait.ShowWaiting(1);
    const QRect shown = wait.frameGeometry();
    EXPECT_LE((shown.center() - owner.center()).manhattanLength(), 2)
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_TRUE(area.contains(shown));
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
    EXPECT_EQ(Messages[0],
              QStringLiteral("Mark As New Album: nothing was changed.\n\nAnother program is writing "
                             "to the library \"%1\". The change was not made.")
                  .arg(library().FileName()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblPictures")).toInt(), albums);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE PictureID = ?"), {oldAlbum}).toInt(), 3);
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
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE PictureID = ?"), {newAlbum}).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE Pic_ID = ?"), {oldAlbum}).toInt(),
              0);
    const QString guid =
        scalar(QStringLiteral("SELECT id_guid FROM tblPictures WHERE Pic_ID = ?"), {newAlbum}).toString();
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
    EXPECT_EQ(Messages[0], QStringLiteral("Another program is writing to the library \"%1\". The albums left "
                                          "without files are deleted at the next start.")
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
