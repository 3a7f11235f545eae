#pragma once

#include "player/core/OrsenPlayerImpl.h"

#include <QObject>
#include <QString>
#include <QTimer>

// The abstract player: the two timers, the play state and the time arithmetic. Positions and
// lengths are the sound library's units (file bytes), 64-bit so long files scale too.
class TPlayerBaseClass : public QObject {
    Q_OBJECT
public:
    enum TState : quint8 { psNone = 0, psPlaying = 1, psStopped = 2, psPaused = 3 };

    TPlayerBaseClass(QObject *owner, IOrsenPlayerImpl *ownerLink);
    ~TPlayerBaseClass() override;

    virtual void PositionTick();
    virtual void EndCheck();
    virtual void Resume() = 0;
    virtual void PauseToggle() = 0;
    virtual void PlayFile(const QString &fileName, int = 0, int = 0) = 0;
    virtual void PlayFileNotify(const QString &fileName) = 0;
    virtual void Stop() = 0;
    virtual quint8 GetState() const = 0;
    virtual quint8 GetVolume() const = 0;
    virtual void SetVolume(quint8 volume) = 0;
    virtual void SetPosition(qint64 position, bool notify) = 0;
    virtual void UpdatePosition() = 0;
    virtual void UpdateLength() = 0;
    // The open stream's own length in whole seconds; 0 when none is open or it is unknown.
    virtual quint32 StreamSeconds() const { return 0; }
    virtual void StopAndClose() = 0;
    virtual void EnableEndTimer();

    void SetTotalSeconds(quint32 seconds) { m_totalSeconds = seconds; }
    // The track's exact length when its whole seconds are the stream's own length without
    // the fraction (0: the whole seconds alone); the times are read on it.
    void SetTrackMilliseconds(qint64 milliseconds) { m_trackMilliseconds = milliseconds; }
    quint32 TotalSeconds() const { return m_totalSeconds; }
    // The file last given to a play.
    virtual QString GetFileName() const { return m_fileName; }
    // The file was renamed under the engine: it plays again under the new name.
    void FollowRenamedFile(const QString &oldName, const QString &newName)
    {
        if (m_fileName == oldName)
            m_fileName = newName;
    }
    bool IsPaused() const { return m_paused; }
    bool IsStopped() const { return m_stopped; }
    bool SkipNextTick() const { return m_skipNextTick; }
    void StartPositionTimer()
    {
        m_positionTimer.setSingleShot(false);
        m_positionTimer.start();
    }
    // Paused, nothing moves: one more tick (where the pause's fade has ended, where a seek put it)
    // and none after, so a paused player does nothing until told.
    void TickOnceMore()
    {
        m_positionTimer.setSingleShot(true);
        m_positionTimer.start();
    }
    void StopPositionTimer() { m_positionTimer.stop(); }
    bool IsPositionTimerActive() const { return m_positionTimer.isActive(); }
    bool IsEndTimerActive() const { return m_endTimer.isActive(); }
    // A user's stop or change of track overrides an end the timer has not acted on.
    void StopEndTimer() { m_endTimer.stop(); }
    qint64 StreamLength() const { return m_streamLength; }
    qint64 StreamPosition() const { return m_streamPosition; }
    qint64 PositionSeconds() const { return m_positionSeconds; }

    qint64 ElapsedSeconds() const;
    QString ElapsedTimeText() const;
    QString TotalTimeText() const;
    QString RemainingTimeText() const;
    QString TimeTextAt(qint64 position) const;
    // "mm:ss", or "hh:mm:ss" from one hour up.
    static QString TimeText(qint64 seconds);

    // The position slider's units: above kSliderScaleLimit engine units it runs in hundreds,
    // so a long file's length fits the slider's int.
    static constexpr qint64 kSliderScaleLimit = 10000000;
    static bool SliderScaled(qint64 length) { return length > kSliderScaleLimit; }
    static qint64 SliderFromPosition(qint64 position, qint64 length);
    static qint64 PositionFromSlider(qint64 sliderValue, qint64 length);
    // The position `milliseconds` into a track of trackMilliseconds (the first unit at or
    // after it), within 0 and the length.
    static qint64 PositionAt(qint64 milliseconds, qint64 trackMilliseconds, qint64 length);
    // The other way: the millisecond of the track a stream position stands at; a position past
    // the length (the stream's end reached early) is the end, not more.
    static qint64 MillisecondsAt(qint64 position, qint64 trackMilliseconds, qint64 length);

protected:
    qint64 SecondsAt(qint64 position) const;
    // A stream closed or opened: nothing of the one before stands for this one.
    void ClearPosition();

    QObject *m_owner;
    IOrsenPlayerImpl *m_ownerLink;
    quint8 m_state = psNone;
    bool m_skipNextTick = false;
    QString m_fileName;
    QTimer m_positionTimer;
    QTimer m_endTimer;
    qint64 m_streamLength = 0;
    quint32 m_totalSeconds = 0;
    qint64 m_trackMilliseconds = 0;
    qint64 m_positionSeconds = 0;
    qint64 m_lastTickPosition = -1;
    qint64 m_streamPosition = 0;
    bool m_paused = false;
    bool m_stopped = false;
};
