/*
 * Maps ratings to words and back through one table, so both directions and the full list agree.
 */
#include "RatingNames.h"

namespace RatingNames {

namespace {
// The index is the rating, so the order matters; a larger kMaxRating without a new word would
// leave a null entry.
const char *const kNames[kMaxRating + 1] = {"No Rating", "Bad", "Poor", "Good", "Very Good", "Awesome"};
}

QString ratingName(int rating)
{
    if (rating < 0 || rating > kMaxRating)
        return QString();
    return QString::fromLatin1(kNames[rating]);
}

int ratingOfName(const QString &name)
{
    for (int i = 0; i <= kMaxRating; ++i) {
        if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList allRatingNames()
{
    QStringList list;
    for (const char *n : kNames)
        list.append(QString::fromLatin1(n));
    return list;
}

} // namespace RatingNames
