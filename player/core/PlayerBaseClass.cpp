/*
 * Runs the player's two timers and converts between stream positions, times and slider values. A
 * position tick has the derived class refresh position and length, then tells the owner link; the
 * end timer delays the report of a finished track. The time texts all read m_streamPosition,
 * m_streamLength and the track's length, so they are only as fresh as the last update.
 */
#include "PlayerBaseClass.h"

#include "foundation/core/CLVHelpersUnit.h"

#include <algorithm>
#include <cmath>

TPlayerBaseClass::TPlayerBaseClass(QObject *owner, IOrsenPlayerImpl *ownerLink)
    : m_owner(owner), m_ownerLink(ownerLink)
{
    m_positionTimer.setInterval(500);
    m_endTimer.setInterval(200);
    connect(&m_positionTimer, &QTimer::timeout, this, [this] { PositionTick(); });
    connect(&m_endTimer, &QTimer::timeout, this, [this] { EndCheck(); });
}

TPlayerBaseClass::~TPlayerBaseClass()
{
    m_positionTimer.stop();
    m_endTimer.stop();
}

void TPlayerBaseClass::PositionTick()
{
    if (m_skipNextTick) {
        m_skipNextTick = false;
        return;
    }
    // Taken before UpdatePosition runs, so it keeps the position that stood before this tick.
    m_lastTickPosition = m_streamPosition;
    UpdatePosition();
    UpdateLength();
    if (m_ownerLink)
        m_ownerLink->PositionTick();
}

void TPlayerBaseClass::EndCheck()
{
    // The timer repeats, so it is stopped to report an end once. Stopping it before the call also
    // leaves alone a timer that TrackFinished starts again.
    m_endTimer.stop();
    if (m_ownerLink)
        m_ownerLink->TrackFinished();
}

void TPlayerBaseClass::EnableEndTimer()
{
    // A second end signal finds the timer running and changes nothing.
    if (!m_endTimer.isActive())
        m_endTimer.start();
}

qint64 TPlayerBaseClass::SecondsAt(qint64 position) const
{
    if (m_streamLength <= 0)
        return 0;
    if (m_trackMilliseconds > 0)
        return MillisecondsAt(position, m_trackMilliseconds, m_streamLength) / 1000;
    // A position past the length (the stream's end reached early) is the end, not more.
    const double fraction = std::clamp(static_cast<double>(position) / static_cast<double>(m_streamLength), 0.0, 1.0);
    // The fraction of a second is cut: 200 seconds at position 333 of 1000 is 66.6 and gives 66.
    return static_cast<qint64>(m_totalSeconds * fraction);
}

qint64 TPlayerBaseClass::MillisecondsAt(qint64 position, qint64 trackMilliseconds, qint64 length)
{
    if (length <= 0)
        return 0;
    const double fraction = std::clamp(static_cast<double>(position) / static_cast<double>(length), 0.0, 1.0);
    return std::llround(static_cast<double>(trackMilliseconds) * fraction);
}

// m_totalSeconds is kept. With the length at 0 the elapsed time reads 0, so the remaining time
// shows the whole total.
void TPlayerBaseClass::ClearPosition()
{
    m_trackMilliseconds = 0;
    m_streamPosition = 0;
    m_positionSeconds = 0;
    m_streamLength = 0;
    m_lastTickPosition = -1;
}

qint64 TPlayerBaseClass::SliderFromPosition(qint64 position, qint64 length)
{
    // The length picks the scale, not the position, so both directions need the same length. With
    // a length of 25000000, position 1234567 becomes 12345 and comes back as 1234500.
    return SliderScaled(length) ? position / 100 : position;
}

qint64 TPlayerBaseClass::PositionFromSlider(qint64 sliderValue, qint64 length)
{
    return SliderScaled(length) ? sliderValue * 100 : sliderValue;
}

qint64 TPlayerBaseClass::PositionAt(qint64 milliseconds, qint64 trackMilliseconds, qint64 length)
{
    if (milliseconds <= 0 || trackMilliseconds <= 0 || length <= 0)
        return 0;
    if (milliseconds >= trackMilliseconds)
        return length;
    // The first unit at or after the millisecond: read back, the position is that time
    // again, not a millisecond before it (which a clock in whole seconds shows one less).
    const __int128 units = (static_cast<__int128>(length) * milliseconds + trackMilliseconds - 1) / trackMilliseconds;
    return static_cast<qint64>(units);
}

qint64 TPlayerBaseClass::ElapsedSeconds() const
{
    return SecondsAt(m_streamPosition);
}

QString TPlayerBaseClass::TimeText(qint64 seconds)
{
    return FormatDuration(seconds, seconds >= 3600);
}

QString TPlayerBaseClass::ElapsedTimeText() const
{
    return TimeText(ElapsedSeconds());
}

QString TPlayerBaseClass::TotalTimeText() const
{
    return TimeText(m_totalSeconds);
}

QString TPlayerBaseClass::RemainingTimeText() const
{
    // The milliseconds may put the elapsed time past m_totalSeconds; the floor of 0 prevents a
    // second minus sign.
    return QLatin1Char('-') + TimeText(std::max<qint64>(0, qint64(m_totalSeconds) - ElapsedSeconds()));
}

QString TPlayerBaseClass::TimeTextAt(qint64 position) const
{
    return TimeText(SecondsAt(position));
}
