/*
 * Supplies the fixed category table and tests a text against its ids by linear search, so a
 * category added to the table is accepted by the test too.
 */
#include "CddbDisc.h"

QList<TCddbGenre> CddbGenres()
{
    return {
        {QStringLiteral("blues"), QStringLiteral("Blues")},
        {QStringLiteral("classical"), QStringLiteral("Classical")},
        {QStringLiteral("country"), QStringLiteral("Country")},
        {QStringLiteral("data"), QStringLiteral("Data")},
        {QStringLiteral("folk"), QStringLiteral("Folk")},
        {QStringLiteral("jazz"), QStringLiteral("Jazz")},
        {QStringLiteral("misc"), QStringLiteral("Misc")},
        {QStringLiteral("newage"), QStringLiteral("New Age")},
        {QStringLiteral("reggae"), QStringLiteral("Reggae")},
        {QStringLiteral("rock"), QStringLiteral("Rock")},
        {QStringLiteral("soundtrack"), QStringLiteral("Soundtrack")},
    };
}

bool IsCddbCategory(const QString &text)
{
    for (const TCddbGenre &genre : CddbGenres()) {
        // The id must match exactly, case included: "rock" is found, while the display name "Rock"
        // is not.
        if (genre.Id == text)
            return true;
    }
    return false;
}
