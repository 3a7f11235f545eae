// The main window's cover: the playing track's picture, else the active playlist's
// picture as the playlist manager keeps it, else the user's own image, else the
// skin's no-picture image.

#include "OrsenMainFormUnit.h"

#include "player/core/OrsenDataModule.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

void TOrsenMainForm::showCoverImage(const QImage &picture)
{
    APICImage->setPixmap(
        QPixmap::fromImage(picture.scaled(APICImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TOrsenMainForm::showCover(const QString &trackPicture, bool withPlaylistPicture)
{
    m_pictureShown = false;
    if (!trackPicture.isEmpty() && QFileInfo(trackPicture).isFile() && showPicture(trackPicture)) {
        m_pictureShown = true;
        return;
    }
    // The manager's thumbnail is small and already made: the playlist's picture file
    // is not read again here.
    if (withPlaylistPicture) {
        if (const IPlaylistManager *manager = FindPlaylistManager()) {
            QImage thumbnail;
            if (manager->DrawActivePlaylistPicture(thumbnail) && !thumbnail.isNull()) {
                showCoverImage(thumbnail);
                m_pictureShown = true;
                return;
            }
        }
    }
    if (m_module) {
        const TOrsenSettings &settings = m_module->Settings();
        if (settings.UseOwnImage && QFileInfo(settings.OwnImagePath).isFile() &&
            showPicture(settings.OwnImagePath))
            return;
    }
    ShowNoPicture();
}
