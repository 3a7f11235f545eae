#pragma once

// A main window over a stand-in engine whose mix text, length and position a test
// sets, and a skin with five stars (a key-coloured left half, an opaque right half),
// their subtrack places and their opacities.

#include "player/mainform/MainFormSupport.h"

#include <QPainter>

#include <cmath>

namespace subtrackstest {

// Alternative ("nsp") star places of the test skin: star k at (60 + 10k, 40).
inline QPoint altStarPlace(int k)
{
    return QPoint(60 + 10 * k, 40);
}

inline QPoint starPlace(int k)
{
    return QPoint(10 + 10 * k, 14);
}

constexpr int kStarOff = 40;
constexpr int kStarOn = 250;
constexpr int kStarHover = 150;

inline QString writeStarSkin(const QString &file)
{
    QString controls;
    QString options;
    QList<skintest::Member> stars;
    const char *bitmaps[] = {"main_Rating1.bmp", "main_Rating2.bmp", "main_Rating3.bmp", "main_Rating4.bmp",
                             "main_Rating5.bmp"};
    for (int k = 0; k < 5; ++k) {
        controls +=
            QStringLiteral("<control name=\"rating%1\" x=\"%2\" y=\"%3\" w=\"8\" h=\"8\" visible=\"yes\"/>")
                .arg(k + 1)
                .arg(starPlace(k).x())
                .arg(starPlace(k).y());
        options += QStringLiteral("<option name=\"rating%1-nsp\" content=\"%2,%3\"/>"
                                  "<option name=\"rating%1-opacity\" content=\"%4,%5,%6\"/>")
                       .arg(k)
                       .arg(altStarPlace(k).x())
                       .arg(altStarPlace(k).y())
                       .arg(kStarOff)
                       .arg(kStarOn)
                       .arg(kStarHover);
        stars.append(
            {QLatin1String(bitmaps[k]),
             skintest::bmp(skintest::picture(QSize(8, 8), Qt::yellow, {{QRect(0, 0, 4, 8), Qt::green}}))});
    }
    controls +=
        QStringLiteral("<control name=\"subtrackindex\" x=\"2\" y=\"2\" w=\"8\" h=\"8\" visible=\"yes\"/>"
                       "<control name=\"subtrackprevious\" x=\"12\" y=\"2\" w=\"8\" h=\"8\" visible=\"yes\"/>"
                       "<control name=\"subtracknext\" x=\"22\" y=\"2\" w=\"8\" h=\"8\" visible=\"yes\"/>");
    QList<skintest::Member> members = {
        {QStringLiteral("index.xml"),
         QStringLiteral(
             "<?xml version=\"1.0\"?>\n<skin name=\"T\" author=\"A\" transparent-color=\"#00FF00\" "
             "width=\"120\" height=\"60\"><controls>"
             "<control name=\"positionbar\" x=\"10\" y=\"30\" w=\"100\" h=\"8\" visible=\"yes\"/>"
             "<control name=\"volumebar\" x=\"10\" y=\"45\" w=\"60\" h=\"6\" visible=\"yes\"/>"
             "%1</controls><options>%2</options></skin>")
             .arg(controls, options)
             .toUtf8()},
        {QStringLiteral("main_mask.bmp"), skintest::bmp(skintest::picture(QSize(120, 60), Qt::black))},
        {QStringLiteral("main_PositionBarButton.bmp"),
         skintest::bmp(skintest::picture(QSize(4, 8), Qt::white))},
        {QStringLiteral("main_VolumeBarButton.bmp"),
         skintest::bmp(skintest::picture(QSize(4, 6), Qt::white))},
    };
    members += stars;
    EXPECT_TRUE(skintest::writeZip(file, members));
    return file;
}

// The alpha of the star's pixel at (x, 4) as the star paints itself on nothing.
inline int starAlpha(QWidget *star, int x = 6)
{
    QImage image(star->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    star->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return qAlpha(image.pixel(x, 4));
}

// One subtrack of a mix text.
struct Sub {
    const char *artist;
    const char *title;
    const char *remix;
    int seconds;
    int rating;
};

inline QString mixXml(const QList<Sub> &subs, const char *extra = "<Comment>kept</Comment>")
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Tracks>");
    for (const Sub &s : subs) {
        xml +=
            QStringLiteral("<Track><Artist>%1</Artist><Title>%2</Title><Remix>%3</Remix>"
                           "<SongLength>%4</SongLength><Rating>%5</Rating>%6</Track>")
                .arg(QString::fromUtf8(s.artist).toHtmlEscaped(), QString::fromUtf8(s.title).toHtmlEscaped(),
                     QString::fromUtf8(s.remix).toHtmlEscaped())
                .arg(s.seconds)
                .arg(s.rating)
                .arg(QLatin1String(extra));
    }
    return xml + QStringLiteral("</Tracks>");
}

// The window over the stand-in engine; seeks move the position.
class SubtrackForm : public mainformtest::FakeEngineForm {
public:
    QString Mix;
    qint64 Total = 0;

    // Puts the position at that second of the stream, as the engine would report it.
    void PlaceAtSecond(qint64 second)
    {
        Position = Total == 0 ? 0 : qint64(double(Length) * (double(second) / double(Total)));
    }

protected:
    QString mixText() const override { return Mix; }
    qint64 totalSeconds() const override { return Total; }
    qint64 trackMilliseconds() const override { return Total * 1000; }
    qint64 positionSeconds() const override
    {
        return Length == 0 ? 0 : qint64(double(Total) * (double(Position) / double(Length)));
    }
    void trackSeek(qint64 position) override
    {
        FakeEngineForm::trackSeek(position);
        Position = position;
    }
};

} // namespace subtrackstest
