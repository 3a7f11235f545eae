// The add-pictures dialog end to end: the albums without picture listed by picture
// id, "Add..." searching a folder chosen in the folder browser, OK storing the
// thumbnails under the progress window.
#include "PicturesPageSupport.h"

#include "database/gui/AddDBPicturesDialogForm.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dialogtest;
using namespace picturestest;

TEST_F(PicturesTest, AddPicturesProposesByTheAlbumsFoldersAndStoresThumbnails)
{
    // Two albums without pictures with their covers beside their files; an album
    // no file references; an album that has a picture already.
    const QString coverA = cover(QStringLiteral("Rock/A/cover.jpg"), 0x2040C0);
    const QString coverB = cover(QStringLiteral("Rock/B/cover.jpg"));
    cover(QStringLiteral("Rock/A/back.jpg"));
    const int a = album(QStringLiteral("Alpha"), QStringLiteral("{A}"), {music(QStringLiteral("Rock/A"))});
    album(QStringLiteral("Beta"), QStringLiteral("{B}"), {music(QStringLiteral("Rock/B/CD1"))});
    album(QStringLiteral("Orphan"), QStringLiteral("{O}"), {});
    album(QStringLiteral("Pictured"), QStringLiteral("{P}"), {music(QStringLiteral("Rock/P"))});
    ASSERT_TRUE(view->SetAlbumPictureByGuid(coverB, QStringLiteral("{P}")));
    ASSERT_TRUE(standard->SetPictureExcludeWords({QStringLiteral("back")}));
    // A volume numbered like album Alpha's picture id holds files of another
    // album "Alpha": the dialog's rows must not read that number as a volume.
    db().Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Vol3')"));
    db().Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, album, PictureID) "
                             "VALUES (?, '/elsewhere', 'x.mp3', 'Alpha', ?)"),
              {a, lib.scalar(QStringLiteral("SELECT Pic_ID FROM tblPictures WHERE id_guid = '{P}'"))});
    settings().SetAddDBPicsCopyCovers(false);
    settings().SetLastAddPicPath(music(QStringLiteral("Rock/")));

    QStringList proposed;
    QStringList albums;
    bool addShown = false;
    onNextModal([&](QWidget *modal) {
        auto *form = modalAs<TAddDBPicturesDialogForm>(modal);
        ASSERT_TRUE(form);
        addShown = form->Page->AddButton->isVisible();
        for (const TAlbumPictureRow &row : form->Page->Pictures().Rows)
            albums << row.Album;
        chooseFolder(music(QStringLiteral("Rock")));
        QTest::mouseClick(form->Page->AddButton, Qt::LeftButton);
        proposed = pictures(*form->Page);
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    TAddDBPicturesDialogForm::ExecuteAddDBPicturesDialog();

    EXPECT_TRUE(addShown);
    EXPECT_EQ(albums, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}))
        << "the orphan went, the pictured album is not listed";
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE id_guid = '{O}'")).toInt(),
              0);
    EXPECT_EQ(proposed, (QStringList{coverA, coverB}));
    EXPECT_EQ(settings().GetLastAddPicPath(), music() + QLatin1Char('/'))
        << "the folder above the chosen one";
    for (const char *guid : {"{A}", "{B}"}) {
        EXPECT_EQ(JpegCodec::PictureSize(thumbnail(QLatin1String(guid))), QSize(64, 64)) << guid;
    }
    EXPECT_EQ(location(QStringLiteral("{A}")), coverA);
    EXPECT_EQ(location(QStringLiteral("{B}")), coverB);
    EXPECT_EQ(eventCount(ZvEvent::AlbumsChanged), 1);
    EXPECT_EQ(general.ProgressForm(), nullptr) << "the progress window is closed";
    EXPECT_EQ(lib.module->OnAddProgress, nullptr) << "no handler is left pointing at the freed page";
}

TEST_F(PicturesTest, CancelStoresNothingAndPostsNothing)
{
    cover(QStringLiteral("A/cover.jpg"));
    album(QStringLiteral("Alpha"), QStringLiteral("{A}"), {music(QStringLiteral("A"))});
    onNextModal([&](QWidget *modal) {
        auto *form = modalAs<TAddDBPicturesDialogForm>(modal);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->GetAlbumCount(), 1);
        form->Page->Pictures().Rows[0].PictureFile = music(QStringLiteral("A/cover.jpg"));
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    TAddDBPicturesDialogForm::ExecuteAddDBPicturesDialog();
    EXPECT_TRUE(thumbnail(QStringLiteral("{A}")).isEmpty());
    EXPECT_EQ(eventCount(ZvEvent::AlbumsChanged), 0);
}
