/*
 * Turns hand-tapped beats into a BPM text. Beat starts a run or recomputes the average since its
 * first beat; Stop ends the run but keeps the last result, which ResultText can pad for a tag
 * field.
 */
#include "BPMTapCounter.h"

#include <QElapsedTimer>
#include <QLocale>

#include <memory>

TBPMTapCounter::TBPMTapCounter(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

void TBPMTapCounter::Beat()
{
    const qint64 now = m_clock();
    if (!m_running) {
        m_running = true;
        m_taps = 1;
        m_start = now;
        return;
    }
    const qint64 elapsed = now - m_start;
    if (elapsed <= 0)
        return;
    // m_taps still counts only the earlier beats here, which equals the intervals elapsed: beats
    // at 0, 500 and 1000 ms give 60 / 1.0 * 2 = 120.
    const double bpm = 60.0 / (double(elapsed) / 1000.0) * m_taps;
    m_bpmText = QString::number(bpm, 'f', 2).replace(QLatin1Char('.'), QLocale().decimalPoint());
    ++m_taps;
}

void TBPMTapCounter::Stop()
{
    m_running = false;
}

void TBPMTapCounter::Clear()
{
    m_taps = 0;
    m_bpmText.clear();
}

QString TBPMTapCounter::ElapsedText() const
{
    // Minutes are not carried into hours: 3725 seconds give "62:05".
    const qint64 seconds = m_running ? qMax<qint64>(0, m_clock() - m_start) / 1000 : 0;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TBPMTapCounter::ResultText(const QString &bpmText)
{
    if (bpmText.isEmpty())
        return QString();
    const QString separator = QLocale().decimalPoint();
    const qsizetype at = bpmText.indexOf(separator);
    QString whole = at < 0 ? bpmText : bpmText.left(at);
    const QString fraction = at < 0 ? QString() : bpmText.mid(at + separator.size());
    if (whole.size() < 3)
        whole = QString(3 - whole.size(), QLatin1Char('0')) + whole;
    return whole + separator + fraction;
}
