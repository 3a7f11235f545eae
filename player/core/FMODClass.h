#pragma once

#include "player/core/PlayerBaseClass.h"

#include "foundation/core/MessageService.h"

#include <QTimer>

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

    // The file continuous play goes on with after this one (empty: none): it is opened now and
    // follows the playing stream without a gap, and a later PlayFile of it takes it as it plays.
    void PreloadNext(const QString &fileName);
    QString PreloadedFile() const { return m_nextFile; }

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
    // The track just played had been heard to its end already (a short follower whose Next came
    // late): nothing of it plays, and its end is on its way.
    bool EndPending() const { return m_endPending; }
    // The last play could not start its file and said why.
    bool PlayFailed() const { return m_playFailed; }
    // The open stream was heard to its end (its end is on its way to the module, or came).
    bool HeardToEnd() const;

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
    bool Play(const QString &fileName, bool detachOldStream);
    // Nothing to hear: stopped, and the user told.
    bool Fail(TMessageKind kind, const QString &text);
    // Starts the open stream on a free channel; false with the user told when it cannot.
    bool Start(const QString &fileName);
    // The stream's channel set up (started) or not: playing, or stopped with the user told.
    bool FinishStart(bool started, const QString &fileName);
    // Lets the channel play, rising from the fade-in's start when one was asked for.
    bool Unpause();
    void CloseStream();
    void DropPreload();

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
    bool m_endPending = false;
    int m_nextStream = 0; // the preloaded follower, and its file
    QString m_nextFile;
    quint8 m_volume = 255;
    int m_outputType = 0;
    int m_driverIndex = 0;
    int m_mixer = 0;
    int m_outputRate = 44100;
    int m_bufferSize = 100;
};
