/*
 * Lets main window tests run on a known skin and with engine readings set by hand. SkinnedWorld
 * copies the build's base skin into the test's world, while writeSkin and option pack small skins
 * for single cases. FakeEngineForm answers the window's engine queries from plain fields and
 * records seeks instead of carrying them out. A skin meant for a new window has to be stored
 * before the form is built, since the constructor already puts it on.
 */
#pragma once

// A player's world with the base skin the build draws, and a main window whose
// engine readings and seeks a test sets and records.

#include "player/gui/OrsenMainFormUnit.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/PlayerBaseClass.h"

#include "platform/AppFolders.h"

#include "player/OrsenTestEnv.h"
#include "player/skins/SkinTestSupport.h"

#include <QFile>

#include <memory>
#include <vector>

namespace mainformtest {

inline QString builtBaseSkin()
{
    // The static keeps the first answer, so the variable is cleared and the path looked up once
    // per process, and later calls leave the environment alone.
    static const QString file = [] {
        qunsetenv("ZV_RESOURCES_DIR");
        return AppFolders::resourcesFolder() + QStringLiteral("/skins/BaseSkin.osp");
    }();
    return file;
}

// The world with the real base skin in place.
class SkinnedWorld : public orsentest::OrsenWorld {
public:
    // The comma runs builtBaseSkin() before the base class constructor and passes that constructor
    // only the false.
    SkinnedWorld() : orsentest::OrsenWorld((builtBaseSkin(), false))
    {
        EXPECT_TRUE(QFile::copy(builtBaseSkin(), BaseSkin())) << builtBaseSkin().toStdString();
    }
};

// While the TOrsenMainForm constructor runs, its virtual calls do not reach these overrides yet.
class FakeEngineForm : public TOrsenMainForm {
public:
    FakeEngineForm() = default;

    qint64 Length = 0;
    qint64 Position = 0;
    qint64 BytesPerSecond = 0;
    quint8 State = TPlayerBaseClass::psNone;
    TOrsenNowPlaying Track;
    std::vector<qint64> Seeks;
    // Runs inside a seek, as a position tick arriving meanwhile would.
    std::function<void()> DuringSeek;

protected:
    TOrsenNowPlaying nowPlaying() const override { return Track; }
    qint64 streamLength() const override { return Length; }
    qint64 streamPosition() const override { return Position; }
    quint8 playerState() const override { return State; }
    qint64 trackBytesPerSecond(bool scaled) const override
    {
        // Scaled readings match the slider of a long stream, which counts in hundredths: 176400
        // becomes 1764.
        return scaled ? BytesPerSecond / 100 : BytesPerSecond;
    }
    void trackSeek(qint64 position) override
    {
        // Recorded first, so DuringSeek already finds this seek in the list.
        Seeks.push_back(position);
        if (DuringSeek)
            DuringSeek();
    }
};

// A loadable skin of 120 x 60 with both bars and the given options.
inline QString writeSkin(const QString &file, const QString &options, const QString &controls = QString())
{
    const QString inner =
        QStringLiteral("<controls>"
                       "<control name=\"positionbar\" x=\"10\" y=\"30\" w=\"100\" h=\"8\" visible=\"yes\"/>"
                       "<control name=\"volumebar\" x=\"10\" y=\"45\" w=\"60\" h=\"6\" visible=\"yes\"/>"
                       "<control name=\"playingtime\" x=\"70\" y=\"2\" w=\"48\" h=\"12\" visible=\"yes\"/>"
                       "%1</controls><options>%2</options>")
            .arg(controls, options);
    QList<skintest::Member> members = {
        {QStringLiteral("index.xml"),
         QStringLiteral(
             "<?xml version=\"1.0\"?>\n<skin name=\"T\" author=\"A\" transparent-color=\"#00FF00\" "
             "width=\"120\" height=\"60\">%1</skin>")
             .arg(inner)
             .toUtf8()},
        {QStringLiteral("main_mask.bmp"), skintest::bmp(skintest::picture(QSize(120, 60), Qt::black))},
        {QStringLiteral("main_PositionBarButton.bmp"),
         skintest::bmp(skintest::picture(QSize(4, 8), Qt::white))},
        {QStringLiteral("main_VolumeBarButton.bmp"),
         skintest::bmp(skintest::picture(QSize(4, 6), Qt::white))},
    };
    EXPECT_TRUE(skintest::writeZip(file, members));
    return file;
}

inline QString option(const char *name, const char *content)
{
    // Both texts enter the XML unescaped and must not hold quotes or markup characters.
    return QStringLiteral("<option name=\"%1\" content=\"%2\"/>")
        .arg(QLatin1String(name), QLatin1String(content));
}

} // namespace mainformtest
