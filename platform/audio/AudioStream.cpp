/*
 * Keeps a stream's stereo samples in one vector, which m_read splits into frames already mixed and
 * frames still ahead, beside anchors that pair output frames with stream frames. Consuming moves
 * the split forward and stepping back returns it over what is kept. A take-back has to ask frameAt
 * before forgetOutputFrom, which cuts the anchors that the lookup reads.
 */
#include "AudioStream.h"

#include <algorithm>

namespace {
// Frames kept after they were mixed: well beyond what an output holds ahead of the listener
// (three seconds at 44,100 Hz).
constexpr int64_t kKeptFrames = 1 << 17;
} // namespace

void TAudioStream::append(const int16_t *samples, int frames)
{
    m_samples.insert(m_samples.end(), samples, samples + static_cast<ptrdiff_t>(frames) * 2);
}

void TAudioStream::consume(int64_t frames)
{
    // A count above ahead() would push m_read past the vector's end, and the unsigned subtraction
    // in ahead() would wrap.
    frames = std::clamp<int64_t>(frames, 0, ahead());
    m_read += static_cast<size_t>(frames) * 2;
    m_next += frames;
    // Dropped in large steps, so the frames ahead move seldom.
    if (m_read > static_cast<size_t>(kKeptFrames) * 4) {
        // m_read counts values, two a frame: once more than 262,144 mixed frames lie behind, all
        // but the latest 131,072 go.
        const size_t drop = m_read - static_cast<size_t>(kKeptFrames) * 2;
        m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<ptrdiff_t>(drop));
        m_read -= drop;
    }
}

bool TAudioStream::stepBack(int64_t frame)
{
    const int64_t back = m_next - frame;
    if (back < 0 || static_cast<size_t>(back) * 2 > m_read)
        return false;
    m_read -= static_cast<size_t>(back) * 2;
    m_next = frame;
    return true;
}

void TAudioStream::restart(int64_t frame)
{
    m_samples.clear();
    m_read = 0;
    m_next = frame;
    decodeEnded = false;
    anchors.clear();
    endAt = -1;
    successor = 0;
    heardToEnd = false;
}

void TAudioStream::noteOutput(int64_t outputFrom, int64_t frameFrom, int64_t outputTo, int64_t frameTo)
{
    // A block that continues the last one shares its anchor; after a gap both edges stay, so the
    // stream stands still between them.
    if (anchors.empty() || anchors.back() != std::pair(outputFrom, frameFrom))
        anchors.emplace_back(outputFrom, frameFrom);
    if (outputTo != outputFrom)
        anchors.emplace_back(outputTo, frameTo);
}

int64_t TAudioStream::frameAt(int64_t output) const
{
    if (anchors.empty())
        return m_next;
    if (output >= anchors.back().first)
        return anchors.back().second;
    if (output <= anchors.front().first)
        return anchors.front().second;
    const auto after = std::upper_bound(anchors.begin(), anchors.end(), output,
                                        [](int64_t at, const auto &anchor) { return at < anchor.first; });
    const auto &[toOutput, toFrame] = *after;
    const auto &[fromOutput, fromFrame] = *(after - 1);
    if (toOutput == fromOutput)
        return toFrame;
    // Between anchors (1000, 0) and (1400, 200), output frame 1100 gives 0 + 200 * 100 / 400 = 50.
    return fromFrame + (toFrame - fromFrame) * (output - fromOutput) / (toOutput - fromOutput);
}

void TAudioStream::forgetOutputFrom(int64_t output)
{
    if (!outputAfter(output))
        return;
    // Read before the pops, because the interpolation needs the anchor beyond the cut.
    const int64_t frame = frameAt(output);
    while (!anchors.empty() && anchors.back().first > output)
        anchors.pop_back();
    if (!anchors.empty() && anchors.back().first < output)
        anchors.emplace_back(output, frame);
}

void TAudioStream::forgetOutputBefore(int64_t output)
{
    forgetRecordBefore(anchors, output, [](const auto &anchor) { return anchor.first; });
}
