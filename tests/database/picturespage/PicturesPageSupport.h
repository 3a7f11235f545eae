/*
 * Sets up a complete environment for the pictures page in a temporary home and gives tests short
 * helpers to fill and query it. SetUp builds the modules over the base fixture's library and
 * publishes them through DatabaseGuiContext, where the dialogs find them. Tests then create covers
 * and albums with matching folders, drive the page and read the stored thumbnails, locations and
 * events back.
 */
#pragma once

// The library of the dialog tests with what the pictures page reaches besides:
// the album view module over the program's thumbnail codec, the general module's
// progress window, the standard database; albums with files in folders of the
// test's home, and JPEG covers written there.

#include "database/albumview/AlbumViewSupport.h"
#include "database/librarydialogs/LibraryDialogsSupport.h"

#include "database/core/AlbumViewDataModule.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/AddToDBPicturesWizardPageFrame.h"
#include "database/gui/AlbumPictureModel.h"
#include "database/gui/GeneralDataModule.h"
#include "database/gui/ProgressFormEx.h"
#include "database/gui/ThumbnailCodec.h"
#include "foundation/gui/GuiHelpers.h"

#include <QTreeView>

namespace picturestest {

class PicturesTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        // Comes first because the modules below are built on the library and the recording host of
        // the base fixture.
        DialogTest::SetUp();
        TAlbumViewHost host;
        host.Base = dbtest::recordingHost(lib.rec);
        view = std::make_unique<TAlbumViewDataModule>(db(), codec, host);
        QDir().mkpath(lib.home.file(QStringLiteral("data")));
        QFile::copy(dbtest::builtTemplates() + QStringLiteral("/zelvar2.dat"),
                    lib.home.file(QStringLiteral("data/zelvar2.mdb")));
        // QFile::copy carries the permissions over, so the copy of a read-only template could not
        // be written without this.
        QFile::setPermissions(lib.home.file(QStringLiteral("data/zelvar2.mdb")),
                              QFile::ReadOwner | QFile::WriteOwner);
        standard = std::make_unique<TStandardDatabaseDataModule>(lib.home.file(QStringLiteral("data")),
                                                                 dbtest::recordingHost(lib.rec));
        // The context receives plain pointers; the fixture keeps ownership of the modules.
        DatabaseGuiContext().AlbumView = view.get();
        DatabaseGuiContext().General = &general;
        DatabaseGuiContext().Standard = standard.get();
        // Records the file instead of starting a program, and reports success to the page.
        SetShellFileOpener([this](const QString &file) {
            Opened << file;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captured this fixture and must not outlive it.
        SetShellFileOpener({});
        DialogTest::TearDown();
    }

    // An album row without picture whose files lie in the folders (full paths), on volume 1.
    int album(const QString &name, const QString &guid, const QStringList &folders)
    {
        db().Exec(QStringLiteral("INSERT INTO tblPictures (Album, artist, id_guid, OriginalLocation) "
                                 "VALUES (?, 'Artist', ?, '')"),
                  {name, guid});
        // The row just inserted has the highest id, which also names its files: album 3 gets 3.mp3
        // in each folder. With no folders the album exists but no file refers to it.
        const int id = lib.scalar(QStringLiteral("SELECT max(Pic_ID) FROM tblPictures")).toInt();
        for (const QString &folder : folders)
            db().Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, album, PictureID) "
                                     "VALUES (1, ?, ?, ?, ?)"),
                      {folder, QStringLiteral("%1.mp3").arg(id), name, id});
        return id;
    }
    // A JPEG cover of 300 x 200 pixels at the path below the music folder.
    QString cover(const QString &relative, quint32 rgb = 0xC03020)
    {
        const QString path = music(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        zvtest::writeAll(path, albumview::solidJpeg(300, 200, rgb));
        return path;
    }
    // Without an argument this is the music folder itself, with no trailing slash.
    QString music(const QString &relative = QString()) const
    {
        return lib.home.file(QStringLiteral("music")) +
               (relative.isEmpty() ? QString() : QLatin1Char('/') + relative);
    }
    QByteArray thumbnail(const QString &guid)
    {
        return lib.scalar(QStringLiteral("SELECT Picture FROM tblPictures WHERE id_guid = ?"), {guid})
            .toByteArray();
    }
    QString location(const QString &guid)
    {
        return lib
            .scalar(QStringLiteral("SELECT OriginalLocation FROM tblPictures WHERE id_guid = ?"), {guid})
            .toString();
    }
    int eventCount(int number) const
    {
        int n = 0;
        for (const auto &e : events.Events)
            n += e.number == number;
        return n;
    }

    // Declared before view, so that it is destroyed after the module that was given it.
    TThumbnailCodec codec;
    std::unique_ptr<TAlbumViewDataModule> view;
    std::unique_ptr<TStandardDatabaseDataModule> standard;
    TGeneralDataModule general;
    QStringList Opened;
};

// Paths in row order, empty for a row without a proposal.
inline QStringList pictures(TAddToDBPicturesWizardPageFrame &page)
{
    QStringList out;
    for (const TAlbumPictureRow &row : page.Pictures().Rows)
        out << row.PictureFile;
    return out;
}

inline void focusRow(TAddToDBPicturesWizardPageFrame &page, int row, int column = 0)
{
    page.VSTPictures->setCurrentIndex(page.Model->index(row, column));
}

} // namespace picturestest
