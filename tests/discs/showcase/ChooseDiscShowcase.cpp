/*
 * Offers two discs that share a DiscId but differ in category, artist and title, and turns the
 * choice into an exit code: 0 for either disc, 1 for the negative index that means none.
 */
#include "discs/gui/CddbDialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TCddbDisc first;
    first.Category = QStringLiteral("rock");
    first.DiscId = QStringLiteral("11005e03");
    first.Artist = QStringLiteral("The Harbour Lights");
    first.Title = QStringLiteral("Northern Coast");
    TCddbDisc second = first;
    second.Category = QStringLiteral("misc");
    second.Artist = QString::fromUtf8("Caf\xc3\xa9 Orchestra");
    second.Title = QStringLiteral("Northern Coast (Remastered)");
    const int picked = TCddbChooseDiscForm::Execute(nullptr, {first, second});
    return picked < 0 ? 1 : 0;
}
