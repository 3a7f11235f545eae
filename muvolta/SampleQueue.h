#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace muvolta {

// First-in first-out store of mono 16-bit samples; the envelope waits here until every lag
// of the window can be formed with it.
class SampleQueue {
public:
    void append(const int16_t *samples, size_t count)
    {
        if (m_begin > 0 && m_begin >= m_data.size() / 2) {
            m_data.erase(m_data.begin(), m_data.begin() + static_cast<std::ptrdiff_t>(m_begin));
            m_begin = 0;
        }
        m_data.insert(m_data.end(), samples, samples + count);
    }
    size_t numSamples() const { return m_data.size() - m_begin; }
    const int16_t *begin() const { return m_data.data() + m_begin; }
    void drop(size_t count) { m_begin += count < numSamples() ? count : numSamples(); }

private:
    std::vector<int16_t> m_data;
    size_t m_begin = 0;
};

} // namespace muvolta
