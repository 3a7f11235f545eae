#pragma once

// What a recording of a sound server's sink plays, 10 ms at a time: which of a few known tones
// sounds in each window, silence, or something else (a mix at a change, noise). Tests of the
// player use files of distinct tones, so the recording tells which file was heard when.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zvtest {

class ToneTimeline {
public:
    static constexpr int kWindowMs = 10;
    // A command is heard this soon after it was given...
    static constexpr int kPromptMs = 300;
    // ...and then holds: a sound server under load may drop a few ms now and then, no more.
    static constexpr int kLongestDropMs = 60;
    // A sound server mixes a little ahead, and mixes again what comes after a stretch of
    // silence: what the next command brings may show that much before the command's moment.
    static constexpr int kAheadMs = 30;
    static constexpr int kSilent = -1;
    static constexpr int kOther = -2;

    // `recording`: interleaved signed 16-bit stereo at `rate`, of which `channel` is heard. A
    // window quieter than `rmsThreshold` is silent; a loud one is the tone of `tones` within 5 %.
    ToneTimeline(const QByteArray &recording, int rate, std::vector<double> tones, double rmsThreshold = 800,
                 int channel = 0);

    size_t Windows() const { return m_kinds.size(); }
    // The index of the tone heard in the window, kSilent or kOther.
    int At(size_t window) const { return window < m_kinds.size() ? m_kinds[window] : kSilent; }
    // How loud the window is (RMS of the channel).
    double Level(size_t window) const { return window < m_levels.size() ? m_levels[window] : 0.0; }
    size_t WindowOf(int64_t frame) const
    {
        return static_cast<size_t>(std::max<int64_t>(frame, 0) / m_windowFrames);
    }
    static double Seconds(size_t windows) { return windows * kWindowMs / 1000.0; }

    // The first window in [from, to) that starts `run` windows in a row of that kind.
    std::optional<size_t> FirstRun(size_t from, size_t to, int kind, size_t run = 5) const;
    // How many windows of [from, to) are of that kind.
    size_t Count(size_t from, size_t to, int kind) const;
    // The longest stretch of windows in [from, to) that are not of that kind.
    size_t LongestGapIn(size_t from, size_t to, int kind) const;

    // What is wrong with what [from, until) holds when `kind` was asked for at `from` and what
    // comes next at `until`: it comes within kPromptMs and then holds to kAheadMs before
    // `until`, with nothing of another known tone; a tone does so without a drop longer than
    // `longestDropMs`. Empty when all is right. `names` names the tones.
    QString Judge(size_t from, size_t until, int kind, const QStringList &names,
                  int longestDropMs = kLongestDropMs) const;

private:
    int64_t m_windowFrames;
    std::vector<int> m_kinds;
    std::vector<double> m_levels;
};

} // namespace zvtest
