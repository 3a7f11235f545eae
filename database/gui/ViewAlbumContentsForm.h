#pragma once

#include "foundation/gui/DialogBase.h"

#include <QImage>

class QLabel;
class QPushButton;
class QTreeWidget;

// "View Album Contents": an album's name, artist, file count, length and picture
// and its files by track, read only.
class TViewAlbumContentsForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // Throws EDatabaseError when the library cannot be read.
    TViewAlbumContentsForm(QWidget *owner, int pictureId);

    // Modal over the active window; a library that cannot be read gets an error box.
    static void ShowAlbumContents(int pictureId);

    QLabel *AlbumLabel = nullptr;
    QLabel *ArtistLabel = nullptr;
    QLabel *FilesLabel = nullptr;
    QLabel *LengthLabel = nullptr;
    QLabel *PictureImage = nullptr;
    QTreeWidget *FilesListView = nullptr;
    QPushButton *OKButton = nullptr;

    // The picture shown, before it is fitted into its place.
    QImage Picture() const { return m_picture; }

private:
    QImage m_picture;
};
