/*
 * Gives each test an album data module on its own library and reaches the album view's widgets
 * through short helpers. The order of calls matters: SetUp installs the module in
 * DatabaseGuiContext(), the test then adds albums, calls createView() and last showView(). The
 * helpers from frame() on go through the view, so they need createView() first, and clickAlbum()
 * needs the view on screen.
 */
#pragma once

// The database view with its album view over a library of albums: the album data
// module on the test's library, albums with their files, and the album view's
// widgets.

#include "dbexplorer/view/DBEViewTestSupport.h"

#include "database/albumview/AlbumViewSupport.h"
#include "database/core/AlbumViewDataModule.h"
#include "dbexplorer/gui/AlbumFilterFrame.h"
#include "dbexplorer/gui/DBENewAlbumFrameFrame.h"
#include "mainwindow/gui/ViewTestSupport.h"

#include <QTest>
#include <QTreeView>

namespace albumviewtest {

class AlbumViewTest : public dbeviewtest::DBEViewTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because the module is built on the library it sets up.
        DBEViewTest::SetUp();
        albums = std::make_unique<TAlbumViewDataModule>(lib->db(), codec);
        DatabaseGuiContext().AlbumView = albums.get();
    }
    void TearDown() override
    {
        // The view first: it keeps the module's albums.
        delete view;
        // Set to null so that nothing deletes the view again. A test that has deleted the view
        // itself does the same, and deleting null does nothing.
        view = nullptr;
        albums.reset();
        DBEViewTest::TearDown();
    }

    // An album with its files (in the music folder) and its summary.
    int addAlbum(const QString &title, const QString &artist, int files = 1, bool picture = false,
                 bool exist = false)
    {
        QSqlQuery q = lib->db().NewQuery();
        EXPECT_TRUE(lib->db().Run(q,
                                  QStringLiteral("INSERT INTO tblPictures (Album, artist, id_guid, NumFiles, "
                                                 "TotalSize, TotalLength, OriginalLocation) "
                                                 "VALUES (?, ?, ?, ?, 3, 200, '')"),
                                  {title, artist, QUuid::createUuid().toString(), files}));
        const int id = q.lastInsertId().toInt();
        if (picture)
            lib->db().Exec(QStringLiteral("UPDATE tblPictures SET Picture = ? WHERE Pic_ID = ?"),
                           {albumview::solidJpeg(64, 64, 0x336699), id});
        // Names files after the album's row, such as 12-0.mp3 and 12-1.mp3 for album 12, so a test
        // can read the album back from the part before the hyphen.
        for (int i = 0; i < files; ++i)
            file(QStringLiteral("%1-%2.mp3").arg(id).arg(i),
                 {{"PictureID", id},
                  {"album", title},
                  {"artist", artist},
                  {"title", QStringLiteral("T%1").arg(i)}},
                 exist);
        return id;
    }
    // "Album 00" .. "Album 29"; the artists run the other way ("Artist 29" .. "Artist 00").
    void thirtyAlbums()
    {
        // Album i lands at ids[i]. Album 05 alone has two files, and the ten albums with i
        // divisible by 3 have a picture; many expected counts rest on this.
        for (int i = 0; i < 30; ++i)
            ids << addAlbum(QStringLiteral("Album %1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Artist %1").arg(29 - i, 2, 10, QLatin1Char('0')), i == 5 ? 2 : 1,
                            i % 3 == 0);
    }
    void showView()
    {
        view->setGeometry(0, 0, 1000, 700);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    TDBENewAlbumFrameFrame *frame() const { return view->AlbumView; }
    QTreeView *tree() const { return frame()->VDT; }
    QStringList albumTitles() const
    {
        QStringList titles;
        for (const TDBAlbumItem *album : frame()->Model()->Albums())
            titles << album->Album;
        return titles;
    }
    void clickAlbum(int row)
    {
        const QModelIndex index = frame()->Model()->index(row, 1);
        // Scrolled to first, since a row outside the viewport has no place there that a click
        // could hit.
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(index).center());
    }
    int rowOf(int pictureId) const { return frame()->Model()->RowOf(pictureId); }

    // Declared before the module that is built with it, so it is destroyed after the module.
    albumview::FakeCodec codec;
    std::unique_ptr<TAlbumViewDataModule> albums;
    QList<int> ids;
};

} // namespace albumviewtest
