/*
 * Gives the tag tools one shared set of callbacks into the program, and a scope object that pauses
 * the player around a write. A callback that is not set leads to no action, an empty file name or
 * the inert progress object.
 */
#include "TagToolsHost.h"

IJobProgress &TTagToolsHost::progress() const
{
    // Covers both a missing callback and a callback that returns no window.
    IJobProgress *window = Progress ? Progress() : nullptr;
    return window ? *window : IJobProgress::Inert();
}

void TTagToolsHost::clearTempLists() const
{
    if (ClearTempLists)
        ClearTempLists();
}

void TTagToolsHost::refreshFileRecord(const QString &fileName) const
{
    if (RefreshFileRecord)
        RefreshFileRecord(fileName);
}

void TTagToolsHost::updateAlbumDetails(const QStringList &files) const
{
    if (UpdateAlbumDetails)
        UpdateAlbumDetails(files);
}

QString TTagToolsHost::playerFileName() const
{
    return PlayerFileName ? PlayerFileName() : QString();
}

void TTagToolsHost::pausePlayerIfPlaying() const
{
    if (PausePlayerIfPlaying)
        PausePlayerIfPlaying();
}

void TTagToolsHost::resumePausedPlayer() const
{
    if (ResumePausedPlayer)
        ResumePausedPlayer();
}

void TTagToolsHost::processEvents() const
{
    if (ProcessEvents)
        ProcessEvents();
}

TTagToolsHost &TagToolsHost()
{
    static TTagToolsHost host;
    return host;
}

TPlayerPauseScope::TPlayerPauseScope(const QString &fileName)
{
    const TTagToolsHost &host = TagToolsHost();
    // Exact comparison: another file of the same name elsewhere is not the one playing.
    if (fileName.isEmpty() || host.playerFileName() != fileName)
        return;
    host.pausePlayerIfPlaying();
    m_paused = true;
}

TPlayerPauseScope::~TPlayerPauseScope()
{
    // Resumes only after a pause this object asked for, so a scope for another file leaves the
    // player alone.
    if (m_paused)
        TagToolsHost().resumePausedPlayer();
}
