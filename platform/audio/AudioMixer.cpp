#include "AudioMixer.h"

#include "FollowerHandOver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {
// The level after `frames` frames of moving from `level` towards `target` at `pace` a frame.
double moved(double level, double target, double pace, int64_t frames)
{
    const double by = pace * static_cast<double>(frames);
    return level < target ? std::min(target, level + by) : std::max(target, level - by);
}
} // namespace

bool TAudioChannel::restoreLevelAt(int64_t output)
{
    const auto after = std::upper_bound(marks.begin(), marks.end(), output,
                                        [](int64_t at, const LevelMark &mark) { return at < mark.at; });
    if (after == marks.begin())
        return false;
    const LevelMark &mark = *(after - 1);
    level = moved(mark.level, mark.target, mark.pace, output - mark.at);
    pace = mark.pace;
    fading = mark.fading && level != mark.target;
    return true;
}

void TAudioChannel::forgetMarksFrom(int64_t output)
{
    std::erase_if(marks, [output](const LevelMark &mark) { return mark.at >= output; });
}

void TAudioChannel::forgetMarksBefore(int64_t output)
{
    forgetRecordBefore(marks, output, [](const LevelMark &mark) { return mark.at; });
}

double TEngineState::fadePace() const
{
    return 1000.0 / rate; // a step (of 255) a millisecond
}

double TEngineState::stepPace(double from, double to) const
{
    return std::max(std::abs(to - from), 1.0) / (rate * kStepMs / 1000.0);
}

void TEngineState::riseUnderTail(TAudioChannel &c) const
{
    c.level = 0;
    if (!c.fading)
        c.pace = stepPace(0, c.target());
}

std::shared_ptr<TAudioStream> TAudioMixer::streamOf(const TAudioChannel &c) const
{
    return c.stopping ? c.kept : m_state.find(c.stream);
}

int64_t TAudioMixer::available(const TAudioChannel &c) const
{
    const auto stream = streamOf(c);
    if (!stream || stream->decodeEnded)
        return -1;
    const double speed = c.speed(*stream);
    if (speed == 1.0)
        return stream->ahead();
    // Each frame made reads the frame after it too.
    if (stream->ahead() < 2)
        return 0;
    return static_cast<int64_t>(std::floor((double(stream->ahead()) - 2 - c.fraction) / speed)) + 1;
}

TAudioMixer::Part &TAudioMixer::nextPart()
{
    if (m_parts.size() <= m_count)
        m_parts.emplace_back();
    Part &part = m_parts[m_count++];
    part.dsps.clear();
    part.frames = 0;
    return part;
}

int TAudioMixer::produce(TAudioChannel &c, TAudioStream &stream, std::vector<int16_t> &out, int wanted)
{
    out.resize(static_cast<size_t>(wanted) * 2);
    const int16_t *in = stream.data();
    const int64_t available = stream.ahead();
    const double speed = c.speed(stream);
    if (speed == 1.0) {
        const int made = static_cast<int>(std::min<int64_t>(wanted, available));
        std::memcpy(out.data(), in, static_cast<size_t>(made) * 4);
        stream.consume(made);
        return made;
    }
    int made = 0;
    double at = c.fraction;
    while (made < wanted) {
        const auto i = static_cast<int64_t>(at);
        if (i >= available)
            break;
        const int64_t j = std::min(i + 1, available - 1);
        const double t = at - static_cast<double>(i);
        for (int ch = 0; ch < 2; ++ch)
            out[static_cast<size_t>(made) * 2 + ch] =
                static_cast<int16_t>(in[i * 2 + ch] + (in[j * 2 + ch] - in[i * 2 + ch]) * t);
        ++made;
        at += speed;
    }
    const int64_t consumed = std::min(static_cast<int64_t>(at), available);
    c.fraction = at - static_cast<double>(consumed);
    if (c.fraction < 0 || consumed == available)
        c.fraction = 0;
    stream.consume(consumed);
    return made;
}

int TAudioMixer::take(int frames, int64_t at, std::shared_ptr<TAudioStream> &starving)
{
    m_count = 0;
    m_frames = 0;
    // Every stream goes on without a gap: the block is as long as the shortest gives.
    int64_t n = frames;
    const auto limit = [&](const TAudioChannel &c) {
        if (!c.mixing())
            return;
        const int64_t can = available(c);
        if (can >= 0 && can < n) {
            n = can;
            if (can == 0)
                starving = streamOf(c);
        }
    };
    for (const TAudioChannel &c : m_state.channels)
        limit(c);
    for (const TAudioChannel &c : m_state.tails)
        limit(c);
    if (n <= 0)
        return 0;
    const int block = static_cast<int>(n);
    for (size_t index = 0; index < m_state.channels.size(); ++index) {
        TAudioChannel &c = m_state.channels[index];
        if (c.mixing() && !takeChannel(c, static_cast<int>(index), block, at) && c.stream != 0)
            c.held = true;
    }
    // A tail that fell silent (or whose stream ended) is mixed no more.
    for (TAudioChannel &c : m_state.tails)
        if (c.mixing() && !takeChannel(c, -1, block, at)) {
            c.held = true;
            c.silentAt = at + block;
        }
    // Where every sound ends within the block, the block ends with them: the output holds no
    // silence after a track's end that a follower given later would have to wait behind.
    m_frames = 0;
    for (size_t p = 0; p < m_count; ++p)
        m_frames = std::max(m_frames, m_parts[p].offset + m_parts[p].frames);
    return m_frames;
}

bool TAudioMixer::takeChannel(TAudioChannel &c, int index, int frames, int64_t at)
{
    auto stream = streamOf(c);
    if (!stream) {
        if (index >= 0)
            c = TAudioChannel();
        return false;
    }
    // The first frame takes the volume, unless a fade-in said where it starts or a stream let go
    // of still falls silent there (a change of track).
    if (c.level < 0) {
        if (std::any_of(m_state.tails.begin(), m_state.tails.end(),
                        [](const TAudioChannel &tail) { return tail.mixing() && tail.level > 0; }))
            m_state.riseUnderTail(c);
        else
            c.level = c.volume;
    }
    const bool holds = c.paused || c.stopping;
    int offset = 0;
    while (stream && offset < frames) {
        const double target = c.target();
        if (holds && c.level <= 0)
            return false;
        // A sound that is to fall silent does so by its stream's end, however near that is.
        if (target == 0 && c.level > 0 && stream->decodeEnded) {
            const double speed = c.speed(*stream);
            const double remaining = std::ceil((double(stream->ahead()) - c.fraction) / speed);
            if (remaining > 0)
                c.pace = std::max(c.pace, c.level / remaining);
        }
        int wanted = frames - offset;
        if (holds && c.pace > 0)
            wanted = static_cast<int>(std::min<double>(wanted, std::ceil(c.level / c.pace)));
        Part &part = nextPart();
        part.stream = stream;
        part.offset = offset;
        part.level = c.level;
        part.target = target;
        part.pace = c.pace;
        part.pan = c.pan;
        c.marks.push_back({at + offset, c.level, target, c.pace, c.fading});
        const int64_t firstFrame = stream->next();
        const int made = produce(c, *stream, part.samples, wanted);
        part.frames = made;
        stream->noteOutput(at + offset, firstFrame, at + offset + made, stream->next());
        for (const auto &entry : m_state.dsps)
            if (entry.second->stream == stream->id)
                part.dsps.push_back(entry.second);
        std::stable_sort(part.dsps.begin(), part.dsps.end(),
                         [](const auto &a, const auto &b) { return a->priority < b->priority; });
        c.level = moved(c.level, target, c.pace, made);
        if (c.level == target)
            c.fading = false;
        offset += made;
        if (stream->finished()) {
            if (stream->endAt < 0)
                stream->endAt = at + offset;
            // Paused (or let go of) as it ended: held at its end, and what follows waits.
            if (holds)
                return false;
            const auto follower = index >= 0 ? FollowerHandOver::readyFollower(m_state, *stream) : nullptr;
            if (!follower) {
                c.draining = true;
                return index >= 0;
            }
            FollowerHandOver::handOver(m_state, index, *stream, *follower, at + offset);
            stream = follower;
            continue;
        }
        if (holds && c.level <= 0)
            return false;
        if (made < wanted)
            break;
    }
    return true;
}

const int16_t *TAudioMixer::mix(TPriorityMutex &dspMutex)
{
    {
        std::lock_guard lock(dspMutex);
        for (size_t p = 0; p < m_count; ++p) {
            Part &part = m_parts[p];
            for (const auto &dsp : part.dsps) {
                if (!dsp->active || part.frames == 0)
                    continue;
                part.original.assign(part.samples.begin(), part.samples.begin() + part.frames * 2);
                void *result = dsp->callback(part.original.data(), part.samples.data(), part.frames, dsp->userData);
                if (result && result != part.samples.data())
                    std::memmove(part.samples.data(), result, static_cast<size_t>(part.frames) * 4);
            }
        }
    }
    m_sum.assign(static_cast<size_t>(m_frames) * 2, 0);
    for (size_t p = 0; p < m_count; ++p) {
        const Part &part = m_parts[p];
        const double left = part.pan == TAudioChannel::kStereoPan ? 1.0 : std::min(1.0, (255 - part.pan) / 127.5);
        const double right = part.pan == TAudioChannel::kStereoPan ? 1.0 : std::min(1.0, part.pan / 127.5);
        double level = part.level;
        for (int i = 0; i < part.frames; ++i) {
            level = moved(level, part.target, part.pace, 1);
            const double gain = level / 255.0;
            const auto at = static_cast<size_t>(part.offset + i) * 2;
            m_sum[at] += static_cast<int32_t>(part.samples[static_cast<size_t>(i) * 2] * gain * left);
            m_sum[at + 1] += static_cast<int32_t>(part.samples[static_cast<size_t>(i) * 2 + 1] * gain * right);
        }
    }
    m_out.resize(m_sum.size());
    for (size_t i = 0; i < m_sum.size(); ++i)
        m_out[i] = static_cast<int16_t>(std::clamp(m_sum[i], -32768, 32767));
    release();
    return m_out.data();
}

void TAudioMixer::release()
{
    for (size_t p = 0; p < m_count; ++p) {
        m_parts[p].stream.reset();
        m_parts[p].dsps.clear();
    }
    m_count = 0;
}
