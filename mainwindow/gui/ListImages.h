#pragma once

class QObject;
class TImageList;

// Places of the lists' pictures in a view's image list.
namespace ListImage {
enum : int { FilledStar = 6, EmptyStar = 7, PictureMark = 8, FirstReleaseType = 9, Count = 16 };
}

// A 16 x 16 list with the lists' pictures at their places (the places before them
// empty), read from the "pictures/list" folder of the resources. A picture that
// cannot be read stays an empty place, so the list still opens.
TImageList *CreateListImages(QObject *parent);
