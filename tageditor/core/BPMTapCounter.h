#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Beats per minute from beats tapped by hand: the first beat of a run starts the
// clock; each later one gives 60 / elapsed seconds x the beats counted before it.
// The clock is monotonic, so a run across midnight or a clock change counts on.
class TBPMTapCounter {
public:
    // Milliseconds of a monotonic clock; the default is the system's.
    using Clock = std::function<qint64()>;
    explicit TBPMTapCounter(Clock clock = {});

    // A beat; the first of a run starts it. A beat with no time elapsed since the
    // start changes nothing.
    void Beat();
    // Ends the run; the next beat starts a new one.
    void Stop();
    // No beats, no BPM.
    void Clear();

    bool Running() const { return m_running; }
    int Taps() const { return m_taps; }
    // The last BPM, two decimals with the locale's separator; empty before one.
    QString BPMText() const { return m_bpmText; }
    // "mm:ss" since the start of the run, "00:00" outside one.
    QString ElapsedText() const;

    // A BPM text as the tag fields store it: at least three digits before the
    // locale's decimal separator ("98.45" gives "098.45"); an empty text stays empty.
    static QString ResultText(const QString &bpmText);

private:
    Clock m_clock;
    bool m_running = false;
    int m_taps = 0;
    qint64 m_start = 0;
    QString m_bpmText;
};
