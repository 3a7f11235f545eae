#pragma once

// A busy machine for the sound tests: threads that only spin, twice as many as the machine has
// cores, for as long as the object lives.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace zvtest {

class BusyLoops {
public:
    BusyLoops() : BusyLoops(2 * int(std::max(1u, std::thread::hardware_concurrency()))) {}
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                unsigned long spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    m_sink.store(++spins, std::memory_order_relaxed);
            });
    }
    ~BusyLoops()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }
    BusyLoops(const BusyLoops &) = delete;
    BusyLoops &operator=(const BusyLoops &) = delete;
    int Count() const { return int(m_threads.size()); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long> m_sink{0};
    std::vector<std::thread> m_threads;
};

} // namespace zvtest
