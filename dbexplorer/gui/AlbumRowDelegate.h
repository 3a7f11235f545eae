#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class TAlbumThumbnails;
class TDBAlbumItem;

// Draws the album view's 70-pixel rows: the thumbnail in "Cover"; in
// "Information" the title and artist lines (their order by artist mode), the
// number of files, size and length, the release-type and CD icons on the length
// line and the rating stars at the top right.
class TAlbumRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TAlbumRowDelegate(TAlbumThumbnails &thumbnails, QObject *parent = nullptr);

    // Formats of the lines under the names, each with one value: the number of
    // files ("%d"), the size and the length ("%s").
    QString FilesFormat = QStringLiteral("%d files");
    QString OneFileFormat = QStringLiteral("%d file");
    QString SizeFormat = QStringLiteral("%s");
    QString LengthFormat = QStringLiteral("%s");
    bool ArtistMode = false;
    // Rows with an even index.
    QColor ShadedColour;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The pictures of the row icons (release types, CD, stars), 16 x 16.
    static QImage IconImage(int icon);

private:
    TAlbumThumbnails &m_thumbnails;
};
