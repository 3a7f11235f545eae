/*
 * Makes the playlist cards' thumbnails and handles changes to their pictures. A picture's file
 * name is held twice, in the playlist and in the model's node; adding and removing write both, and
 * then ReloadSelectedPicture rebuilds the thumbnail from the node's copy. The finished thumbnail
 * stays in the node, so DrawActivePlaylistPicture can hand it on without reading a file.
 */
#include "PlaylistManagerCards.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistHandler.h"

#include "foundation/gui/GuiHelpers.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTreeView>

// --- thumbnails ------------------------------------------------------------------------------

QImage TPlaylistManagerForm::MakeThumbnail(const QString &fileName, const QColor &fill)
{
    QImageReader reader(fileName);
    QImage picture = ReadBoundedPicture(reader, kThumbnailSide);
    if (picture.isNull())
        return QImage();
    if (picture.hasAlphaChannel()) {
        // Drawn onto the fill colour, as a bitmap of its own size.
        QImage flat(picture.size(), QImage::Format_RGB32);
        // The fill has to come first: a new QImage has undefined pixels, which would show through
        // the picture's transparent parts.
        flat.fill(fill);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = flat;
    }
    return ResizePicture(picture, true, kThumbnailSide, kThumbnailSide, true, fill);
}

// --- the cards' pictures ---------------------------------------------------------------------

void TPlaylistManagerForm::AddReplacePicture()
{
    TPlaylistItem *playlist = selectedPlaylist();
    const int row = SelectedRow();
    // A locked playlist keeps its picture, whichever kind of lock it has.
    if (!playlist || row < 0 || playlist->LockedState != TLockedState::lsNormal)
        return;
    const QString file = chooseFile(
        m_choosePicture, QFileInfo(playlist->PictureFilename).absolutePath(), QString(),
        QStringLiteral("JPEG pictures (*.jpg *.jpe *.jpeg);;GIF Pictures (*.gif);;BMP Pictures (*.bmp)"));
    if (file.isEmpty())
        return;
    m_model->Nodes[size_t(row)].PictureFilename = file;
    playlist->PictureFilename = file;
    ReloadSelectedPicture();
}

void TPlaylistManagerForm::RemovePicture()
{
    TPlaylistItem *playlist = selectedPlaylist();
    const int row = SelectedRow();
    if (!playlist || row < 0 || playlist->LockedState != TLockedState::lsNormal)
        return;
    // With both names cleared, the reload finds no file and stores a null thumbnail.
    m_model->Nodes[size_t(row)].PictureFilename.clear();
    playlist->PictureFilename.clear();
    ReloadSelectedPicture();
}

void TPlaylistManagerForm::ReloadSelectedPicture()
{
    const int row = SelectedRow();
    if (row < 0 || !playlistOf(row))
        return;
    TPlaylistNode &node = m_model->Nodes[size_t(row)];
    // The window colour is painted into the thumbnail, so the stored image keeps the colour that
    // was current when it was made.
    node.Thumbnail = QFileInfo::exists(node.PictureFilename)
                         ? MakeThumbnail(node.PictureFilename, palette().color(QPalette::Window))
                         : QImage();
    m_model->Changed(row);
}

// Works on the active playlist, which need not be the selected one. False means that there was no
// thumbnail and target was left untouched.
bool TPlaylistManagerForm::DrawActivePlaylistPicture(QImage &target) const
{
    const TPlaylistItem *active = m_module.ActivePlaylist();
    const int row = active ? RowOf(active->ID()) : -1;
    if (row < 0 || Node(row).Thumbnail.isNull())
        return false;
    const QImage &thumbnail = Node(row).Thumbnail;
    // A null target becomes the thumbnail itself. An existing one keeps its size and is painted
    // over from its top left corner, without scaling.
    if (target.isNull()) {
        target = thumbnail;
    } else {
        QPainter painter(&target);
        painter.drawImage(0, 0, thumbnail);
    }
    return true;
}

void TPlaylistManagerForm::TogglePictures()
{
    // The action's own check has flipped already.
    const bool on = actPictures->isChecked();
    m_module.Settings().PicturesInPLM = on;
    PlaylistTree->setColumnHidden(ManagerCards::PictureColumn, !on);
}
