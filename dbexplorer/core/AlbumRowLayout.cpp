/*
 * Turns an album's values and the rectangle of its information cell into positions for text lines
 * and icons, without painting. Text runs down from the top left corner, while icons are measured
 * back from the right edge.
 */
#include "AlbumRowLayout.h"

#include "database/core/AlbumViewDataModule.h"

#include <algorithm>

namespace {

constexpr int kIconStep = 16;
constexpr int kCdStep = 18;
constexpr int kReleaseTypeFromRight = 20;

} // namespace

// Types 1 to 5 give icons 15 to 19; a result of 0 makes Of place no icon.
int TAlbumRowLayout::ReleaseTypeIcon(int releaseType)
{
    if (releaseType >= 1 && releaseType <= 5)
        return 14 + releaseType;
    if (releaseType == 6)
        return 25;
    if (releaseType == 7)
        return 28;
    return 0;
}

TAlbumRowLayout TAlbumRowLayout::Of(const TDBAlbumItem &album, const QRect &info)
{
    TAlbumRowLayout layout;
    layout.FirstLine = info.topLeft();
    layout.SecondLine = layout.FirstLine + QPoint(4, 14);
    layout.FilesLine = layout.SecondLine + QPoint(0, 13);
    layout.SizeLine = layout.FilesLine + QPoint(0, 13);
    layout.LengthLine = layout.SizeLine + QPoint(0, 13);

    // The last pixel column plus one: "n pixels from the right edge".
    const int right = info.left() + info.width();
    const int releaseIcon = ReleaseTypeIcon(album.ReleaseType);
    if (releaseIcon != 0)
        layout.Icons.append({releaseIcon, {right - kReleaseTypeFromRight, layout.LengthLine.y()}});
    // A release type icon takes the rightmost place, so the first CD moves one CD step further
    // left: 20 + 18 = 38.
    const int firstCd = releaseIcon != 0 ? 38 : 18;
    for (int cd = 0; cd < album.CDCount; ++cd)
        layout.Icons.append({CdIcon, {right - firstCd - cd * kCdStep, layout.LengthLine.y()}});

    // Whole stars right-aligned, one place further left when a half star follows.
    const int stars = std::min<int>(album.Rating, 5);
    if (stars > 0) {
        // Three and a half stars start at right - 64, - 48 and - 32, with the half at right - 16;
        // five stars never get a half.
        const bool half = album.HalfStar && stars < 5;
        const int shift = half ? kIconStep : 0;
        for (int i = 0; i < stars; ++i)
            layout.Icons.append({StarIcon, {right - shift - (stars - i) * kIconStep, info.top()}});
        if (half)
            layout.Icons.append({HalfStarIcon, {right - kIconStep, info.top()}});
    }
    return layout;
}
