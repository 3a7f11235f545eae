#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class TDBAlbumItem;

// Where the album view draws the parts of one 70-pixel album row, apart from the
// painting: the text lines and the icons (release type, CDs, rating stars) with
// their icon numbers. Icons are 16 x 16.
struct TAlbumRowLayout {
    enum TIcon : int {
        StarIcon = 20,
        HalfStarIcon = 21,
        CdIcon = 29,
    };
    struct TPlacedIcon {
        int Icon = 0;
        QPoint At;
        bool operator==(const TPlacedIcon &) const = default;
    };

    static constexpr int RowHeight = 70;
    static constexpr int CoverWidth = 70;

    // Baselines' tops of the five text lines: the bold first line, the second 14
    // pixels lower and 4 to the right, each further one 13 lower.
    QPoint FirstLine;
    QPoint SecondLine;
    QPoint FilesLine;
    QPoint SizeLine;
    QPoint LengthLine;
    // Release type, then CDs from right to left, then the stars from left to right
    // and the half star last.
    QList<TPlacedIcon> Icons;

    // info: the content rectangle of the row's "Information" cell.
    static TAlbumRowLayout Of(const TDBAlbumItem &album, const QRect &info);
    // The icon of a release type (1..7); 0 for none.
    static int ReleaseTypeIcon(int releaseType);
};
