#pragma once

#include <QString>
#include <QStringList>

// The words of the ratings 0 to 5 ("No Rating" .. "Awesome").
namespace RatingNames {

inline constexpr int kMaxRating = 5;

// Empty outside 0..5.
QString ratingName(int rating);
// Case-insensitive; -1 for a word that is none of the six.
int ratingOfName(const QString &name);
QStringList allRatingNames();

} // namespace RatingNames
