#pragma once

// The main window with the real database view over a library that another program (a second
// process of the test program) may hold a write on: the wait window as the user meets it, and
// the library's rows and files.
#include "database/addtodbwizard/LibraryLockHolder.h"
#include "support/LibraryWaitWatch.h"
#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/LibraryWait.h"
#include "database/gui/SelectLibraryVolumePageFrame.h"
#include "database/gui/SelectVolumeDialogForm.h"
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
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

namespace mainformtest {

using zvtest::kLongerThanOwnTimeoutMs;
using zvtest::shownTopLevel;
using zvtest::WaitWatch;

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

    // count files of an album in the library, on a volume of their own.
    // The album text is the ID3v2 tag's; every file's ID3v1 block says "Album".
    QStringList addAlbum(int count, const QByteArray &album = "Album")
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            explorertest::Mp3Tags tags;
            tags.Title = QByteArray("Song ") + QByteArray::number(i);
            tags.Artist = "Artist";
            tags.Album = album;
            files << explorertest::put(m_home->path(), QStringLiteral("music/Album/%1.mp3").arg(i, 2, 10, QLatin1Char('0')),
                                       explorertest::mp3File(tags));
        }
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
    void selectAlbum(int count, const QString &album = QStringLiteral("Album"))
    {
        Window->BrowseAlbumInDatabase(album);
        ASSERT_NE(database(), nullptr);
        ASSERT_TRUE(waitFor([&] { return database()->Container()->Model()->rowCount() == count; }))
            << database()->Container()->Model()->rowCount();
        database()->DBEListView->setFocus();
        database()->DBEListView->selectAll();
        QCoreApplication::processEvents();
        ASSERT_EQ(database()->Container()->GetSelectedCount(), count);
    }
    bool hold() { return Holder.Hold(library().FileName(), m_home->path()); }
    // The synchronisation of the volume as Synchronize Volume runs it once the dialog's own
    // first writes went in: one command, whose Cancel holds through its questions and its
    // summary.
    void synchronise(const QStringList &folders)
    {
        const TLibraryCommandScope command(TLibraryCommandScope::CancelHoldsThroughout);
        ZvGlobal()->GetMainDataModule()->SynchronizeVolume(Volume, false, folders, true);
    }
    // "Very Good" given to the selected files while the other program holds the library, its
    // wait cancelled: one wait, one message.
    void rateVeryGoodCancelled(WaitWatch &watch)
    {
        watch.OnShown = &WaitWatch::Cancel;
        watch.AtDeadline = [this] { Holder.Release(); };
        rateVeryGood();
        EXPECT_EQ(watch.Shown, 1);
        ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    }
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

} // namespace mainformtest
