#pragma once

// What a listener of the null output hears: the left channel of each output frame from the first
// one written after it began to listen. A change takes back frames not heard yet and the output
// writes them again; what is written at a frame replaces what was written there before, as the
// listener only ever hears the last of them.

#include "platform/audio/AudioSink.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orsentest {

class NullSinkHeard {
public:
    NullSinkHeard()
    {
        TNullAudioSink::setFrameTapForTesting(
            [this](const int16_t *samples, int frames, int channels, int64_t at) {
                std::lock_guard lock(m_mutex);
                if (m_origin < 0)
                    m_origin = at;
                m_left.resize(static_cast<size_t>(std::max<int64_t>(at - m_origin, 0)));
                for (int i = 0; i < frames; ++i)
                    m_left.push_back(samples[i * channels]);
            });
    }
    ~NullSinkHeard() { TNullAudioSink::setFrameTapForTesting({}); }
    NullSinkHeard(const NullSinkHeard &) = delete;
    NullSinkHeard &operator=(const NullSinkHeard &) = delete;

    std::vector<int16_t> Left() const
    {
        std::lock_guard lock(m_mutex);
        return m_left;
    }

private:
    mutable std::mutex m_mutex;
    int64_t m_origin = -1;
    std::vector<int16_t> m_left;
};

} // namespace orsentest
