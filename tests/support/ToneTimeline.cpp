/*
 * Turns a recording into a row of equal windows, each marked as silent, as one of the expected
 * tones by its index, or as something else, and then answers questions about that row. The
 * constructor does all the signal work; FirstRun, Count and LongestGapIn only walk the marks, over
 * the half-open range from `from` to `to`, cut at the last window. Judge builds on these three to
 * say in words what was wrong, and an empty string means that nothing was.
 */
#include "ToneTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zvtest {

namespace {

// Rising zero crossings of channel 0, found to a fraction of a frame, over whole periods.
double frequencyOf(const std::vector<int16_t> &left, size_t from, size_t to, int rate)
{
    double first = -1;
    double last = -1;
    // Starts at -1 because the first crossing only opens a period. Crossings at 0, 100.5 and 201
    // make 2 periods, at 44100 Hz 2 * 44100 / 201, about 438.8 Hz. Fewer than two crossings give
    // 0.
    int periods = -1;
    for (size_t i = from + 1; i < to; ++i) {
        if (left[i - 1] < 0 && left[i] >= 0) {
            // The straight line between the two samples gives the crossing: from -300 to 100 it
            // lies 300 / 400 = 0.75 of a frame after the first.
            const double at = double(i - 1) + double(-left[i - 1]) / double(left[i] - left[i - 1]);
            if (first < 0)
                first = at;
            last = at;
            ++periods;
        }
    }
    return periods > 0 && last > first ? periods * rate / (last - first) : 0.0;
}

} // namespace

ToneTimeline::ToneTimeline(const QByteArray &recording, int rate, std::vector<double> tones,
                           double rmsThreshold, int channel)
    : m_windowFrames(rate * kWindowMs / 1000)
{
    // The recording is taken as 16-bit stereo, 4 bytes a frame, whatever channel is asked for;
    // channel 0 is at offset 0 and any other value reads offset 2.
    const size_t frames = size_t(recording.size()) / 4;
    std::vector<int16_t> heard(frames);
    for (size_t i = 0; i < frames; ++i)
        std::memcpy(&heard[i], recording.constData() + i * 4 + (channel == 0 ? 0 : 2), 2);
    const size_t window = size_t(m_windowFrames);
    // A last piece shorter than a window is left out.
    for (size_t start = 0; start + window <= frames; start += window) {
        double power = 0;
        for (size_t i = start; i < start + window; ++i)
            power += double(heard[i]) * heard[i];
        m_levels.push_back(std::sqrt(power / double(window)));
        if (m_levels.back() < rmsThreshold) {
            m_kinds.push_back(kSilent);
            continue;
        }
        // The pitch over the window and its neighbours: 30 ms hold a dozen periods of a low tone.
        const size_t from = start >= window ? start - window : 0;
        const double hz = frequencyOf(heard, from, std::min(frames, start + 2 * window), rate);
        int kind = kOther;
        // Each tone takes 5 % to either side, 418 to 462 Hz for 440. Where two tones overlap, the
        // later in the list wins.
        for (size_t t = 0; t < tones.size(); ++t)
            if (std::abs(hz - tones[t]) <= tones[t] * 0.05)
                kind = int(t);
        m_kinds.push_back(kind);
    }
}

std::optional<size_t> ToneTimeline::FirstRun(size_t from, size_t to, int kind, size_t run) const
{
    size_t length = 0;
    for (size_t w = from; w < std::min(to, Windows()); ++w) {
        length = At(w) == kind ? length + 1 : 0;
        // Gives the first window of the run, not the one that completes it: a run of 3 completed
        // at window 7 starts at 7 + 1 - 3 = 5.
        if (length == run)
            return w + 1 - run;
    }
    return std::nullopt;
}

size_t ToneTimeline::Count(size_t from, size_t to, int kind) const
{
    size_t count = 0;
    for (size_t w = from; w < std::min(to, Windows()); ++w)
        count += At(w) == kind ? 1 : 0;
    return count;
}

size_t ToneTimeline::LongestGapIn(size_t from, size_t to, int kind) const
{
    size_t longest = 0;
    size_t gap = 0;
    for (size_t w = from; w < std::min(to, Windows()); ++w) {
        // A gap that touches either end of the range counts too, so a kind that never occurs gives
        // the length of the whole range.
        gap = At(w) == kind ? 0 : gap + 1;
        longest = std::max(longest, gap);
    }
    return longest;
}

QString ToneTimeline::Judge(size_t from, size_t until, int kind, const QStringList &names,
                            int longestDropMs) const
{
    const auto name = [&](int k) {
        return k == kSilent  ? QStringLiteral("silence")
               : k == kOther ? QStringLiteral("something else")
                             : names.value(k, QString::number(k));
    };
    const size_t prompt = kPromptMs / kWindowMs;
    if (until <= from + prompt)
        return QStringLiteral("the recording ends before it could be heard");
    // Five windows in a row are asked for, so a stray match does not pass as the start.
    const std::optional<size_t> start = FirstRun(from, until, kind, 5);
    if (!start || *start > from + prompt)
        return QStringLiteral("%1 comes %2 (wanted within %3 s)")
            .arg(name(kind),
                 start ? QStringLiteral("after %1 s").arg(Seconds(*start - from)) : QStringLiteral("never"))
            .arg(kPromptMs / 1000.0);
    const size_t settled = from + prompt;
    const size_t ahead = kAheadMs / kWindowMs;
    // The last stretch before `until` is not judged, unless leaving it out would leave no windows
    // at all.
    until = until > settled + ahead ? until - ahead : until;
    QStringList faults;
    // Something else than a known tone is a drop in the wanted tone (a server under load
    // leaves a window with a seam now and then), and a seam may pass for another tone for a
    // window; but 20 ms of another tone are heard, and any sound breaks a silence.
    const size_t heardRun = kind == kSilent ? 1 : 2;
    for (int other = kind == kSilent ? kOther : 0; other < int(names.size()); ++other) {
        if (other == kind || other == kSilent)
            continue;
        if (const std::optional<size_t> first = FirstRun(settled, until, other, heardRun))
            faults << QStringLiteral("%1 s of %2 afterwards, the first %3 s after the command")
                          .arg(Seconds(Count(settled, until, other)))
                          .arg(name(other))
                          .arg(Seconds(*first - from));
    }
    const size_t drop = LongestGapIn(settled, until, kind);
    // Silence needs no drop check, since the loop above already reports a single window of sound.
    if (kind != kSilent && drop > size_t(longestDropMs / kWindowMs))
        faults << QStringLiteral("a drop of %1 s").arg(Seconds(drop));
    return faults.join(QStringLiteral(", "));
}

} // namespace zvtest
