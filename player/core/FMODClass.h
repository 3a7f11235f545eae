#pragma once

#include "player/core/PlayerBaseClass.h"

#include "foundation/core/MessageService.h"

#include <QStringList>
#include <QTimer>
#include <functional>

#include <utility>

class TAudioEngine;

// The player on the audio engine: one stream at a time, its end signal brought to the GUI
// thread, where the data module handles it.
class TFMODClass : public TPlayerBaseClass {
    Q_OBJECT
public:
    // The output kinds of the settings file (the engine's kinds).
    static constexpr int FSOUND_OUTPUT_NOSOUND = 0;
    static constexpr int FSOUND_OUTPUT_WINMM = 1;
    static constexpr int FSOUND_OUTPUT_DSOUND = 2;
    static constexpr int FSOUND_OUTPUT_NOSOUND_NONREALTIME = 12;

    TFMODClass(QObject *dataModule, IOrsenPlayerImpl *ownerLink, quintptr windowHandle = 0,
               TAudioEngine *engine = nullptr);
    ~TFMODClass() override;

    void InitSound(int outputType, int driverIndex, int mixer, int outputRate, int bufferSize);
    bool IsInitialised() const { return m_initialised; }
    // The sound server was not there at InitSound (or went away since): the player plays on
    // unheard and is heard once the server answers, which OutputStatusChanged tells. Asks
    // nothing of the server, so it never blocks.
    bool OutputWaiting() const;
    bool IsPlaying() const;
    void PlayFileAt(const QString &fileName, qint64 position);
    // Clears the process-wide end-of-stream link; returns after a running end callback.
    static void ClearEndLink();
    // The engine's end-of-stream callback (on the engine's thread): brings the signal, with
    // the stream that ended, to the GUI thread while the link is set.
    static void StreamEndCallback(int stream, void *userData);
    // Tells the user that the sound server went away while the player plays on unheard.
    static void OutputLost(const QString &reason);

    // The files continuous play goes on with after this one, the next first (none: nothing
    // follows): the engine opens them ahead of time, and each follows the one before without a
    // gap, however late this thread hears of it.
    void SetQueue(const QStringList &files);
    QStringList QueuedFiles() const { return m_queue; }
    QString PreloadedFile() const { return m_queue.value(0); }
    // Files were renamed or moved: the files queued (and the names of the followers the engine
    // opened for them) follow.
    void FollowRenamedFiles(const std::function<QString(const QString &)> &renamed);
    // The follower the engine handed the channel to after this track is heard now (the track was
    // heard to its end): it is the track from now on, as it plays (or is paused), and the next
    // PlayFile of its file keeps it so. False when none was. One at a time: a follower heard after
    // that one is taken by the next call.
    bool TakeHeardFollower();
    // A follower taken so is waiting for its PlayFile.
    bool AdoptionPending() const { return !m_adopted.isEmpty(); }
    void DropAdoption() { m_adopted.clear(); }
    // The file heard now: a follower's as soon as it is heard.
    QString GetFileName() const override;

    void PositionTick() override;
    void EndCheck() override;
    void Resume() override;
    void PauseToggle() override;
    void PlayFile(const QString &fileName, int = 0, int = 0) override;
    void PlayFileNotify(const QString &fileName) override;
    void Stop() override;
    quint8 GetState() const override { return m_state; }
    quint8 GetVolume() const override { return m_volume; }
    void SetVolume(quint8 volume) override;
    void SetPosition(qint64 position, bool notify) override;
    void UpdatePosition() override;
    void UpdateLength() override;
    quint32 StreamSeconds() const override;
    void StopAndClose() override;
    void EnableEndTimer() override;

    int Stream() const { return m_stream; }
    int Channel() const { return m_channel; }
    // The track was heard to its end while paused (the pause came as it ended): its end waits for
    // the resume, which goes on to what follows. Dropped by any other play or stop.
    void HoldEnd() { m_endHeld = true; }
    bool TakeHeldEnd() { return std::exchange(m_endHeld, false); }
    // The resume of a track whose end was held: nothing of it is left to resume, and what follows
    // starts from its start (with the resume's fade), as the module then plays it.
    void ResumeAfterHeldEnd()
    {
        m_state = psPlaying;
        m_paused = false;
    }
    // The last play could not start its file and said why.
    bool PlayFailed() const { return m_playFailed; }

    // Fades, run by the engine frame by frame at a step (of 255) a millisecond, so a busy GUI
    // thread draws none of them out. The next start or resume rises from `fromVolume` to the
    // volume (none when it is not below); a track that follows another without a gap takes none.
    void SetFadeIn(quint8 fromVolume) { m_fadeFrom = fromVolume; }
    // The playing track falls to silence from where it is; a pause or stop given next takes
    // place once it is silent, at the frame where it is.
    void FadeOut();

signals:
    // On the GUI thread: the sound server was lost (with the reason) or answers again.
    void OutputStatusChanged(bool available, const QString &reason);

private:
    // Opens the file and makes it the track in one change of what is heard, from `startAt` (engine
    // units) when that is above 0.
    bool Play(const QString &fileName, bool detachOldStream, qint64 startAt = 0);
    // Nothing to hear: stopped, and the user told.
    bool Fail(TMessageKind kind, const QString &text);
    // The stream's channel set up (started) or not: playing, or stopped with the user told.
    bool FinishStart(bool started, const QString &fileName);
    // Lets the channel play again, rising at the fade's pace when a fade-in was asked for.
    bool Unpause();

    TAudioEngine *m_engine;
    QObject *m_dataModule;
    quintptr m_windowHandle;
    bool m_initialised = false;
    int m_stream = 0;
    int m_channel = -1;
    bool m_started = false;
    bool m_playFailed = false;
    quint8 m_fadeFrom = 255; // where the next start or resume rises from
    bool m_endHeld = false;
    QStringList m_queue; // what the engine was last told follows
    QString m_adopted;   // the follower taken as it plays, until its PlayFile
    quint8 m_volume = 255;
    int m_outputType = 0;
    int m_driverIndex = 0;
    int m_mixer = 0;
    int m_outputRate = 44100;
    int m_bufferSize = 100;
};
