// Shows "Select Track" for a file of a 12-track disc, for looking at it on a real
// display (not a test).
#include "discs/gui/CDDBSelectTracksToolBaseForm.h"

#include <QApplication>
#include <QListWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList titles{
        QStringLiteral("Morning Light"),  QStringLiteral("Harbour Lines"),
        QStringLiteral("Angel"),          QStringLiteral("Northbound"),
        QStringLiteral("Paper Kites"),    QStringLiteral("Slow Rivers (Live)"),
        QStringLiteral("Glass House"),    QStringLiteral("Undertow"),
        QStringLiteral("Last Tram Home"), QStringLiteral("Silver Hour"),
        QStringLiteral("Small Weather"),  QStringLiteral("Goodnight, Harbour"),
    };
    TCDDBSelectTracksToolBaseForm form(QStringLiteral("Harbour Songs"),
                                       QStringLiteral("/home/me/Music/Harbour Songs/bonus take.mp3"), titles);
    form.TrackListBox->setCurrentRow(2);
    form.show();
    return app.exec();
}
