/*
 * Answers the tag model's questions about settings and the playing file on the player's behalf.
 * The constructor registers the object for both roles and the destructor withdraws it, so the data
 * module it refers to must outlive it.
 */
#include "OrsenTagModelServices.h"

#include "OrsenDataModule.h"
#include "PlayerBaseClass.h"

TOrsenTagModelServices::TOrsenTagModelServices(TOrsenDataModule &module) : m_module(module)
{
    TagModelServices::setSettings(this);
    TagModelServices::setPlayerControl(this);
}

TOrsenTagModelServices::~TOrsenTagModelServices()
{
    // Services another owner installed meanwhile stay.
    if (&TagModelServices::settings() == this)
        TagModelServices::setSettings(nullptr);
    if (&TagModelServices::playerControl() == this)
        TagModelServices::setPlayerControl(nullptr);
}

bool TOrsenTagModelServices::readBool(const QString &name, bool defaultValue)
{
    // The caller's default is ignored for this name; other names get their default back unchanged,
    // as in the integer and text readers below.
    if (name == QLatin1String(TagModelServices::kOverrideReadonly))
        return true;
    return defaultValue;
}

int TOrsenTagModelServices::readInteger(const QString &name, int defaultValue)
{
    if (name == QLatin1String(TagModelServices::kPadSize))
        return 2048;
    return defaultValue;
}

QString TOrsenTagModelServices::readString(const QString &name, const QString &defaultValue)
{
    if (name == QLatin1String("Path"))
        return OrsenFolders::GetOrsenTempFolder();
    return defaultValue;
}

QString TOrsenTagModelServices::playingFileName()
{
    const quint8 state = m_module.GetPlayerState();
    // A paused file counts as well, since the engine still has it open.
    if (state == TPlayerBaseClass::psPlaying || state == TPlayerBaseClass::psPaused)
        return m_module.PlayingFile();
    return QString();
}

void TOrsenTagModelServices::stop()
{
    if (IOrsenMainFormInterface *window = m_module.MainForm())
        window->StopAndReset();
    else
        m_module.Stop();
}
