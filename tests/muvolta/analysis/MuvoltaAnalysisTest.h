#pragma once

#include "AudioFixtures.h"
#include "muvolta/muvolta.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mvtest {

inline std::vector<const ErrorRecord *> errorRecords()
{
    std::vector<const ErrorRecord *> out;
    for (const ErrorRecord *r = GetError(); r; r = r->next)
        out.push_back(r);
    return out;
}

inline float bpmOf(int32_t minBpm = 0)
{
    float bpm = -1.0f;
    int32_t problematic = -1;
    return GetBpm(minBpm, &bpm, &problematic, nullptr, 0, nullptr, 0);
}

// Each test starts with an empty error list and a fresh folder for its files.
class MuvoltaFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ClearError();
    }

    std::string path(const std::string &name) const
    {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

    std::string writeWav(const std::string &name, const Pcm &pcm) const
    {
        const std::string p = path(name);
        EXPECT_TRUE(writeBytes(p, wavBytes(pcm)));
        return p;
    }

    std::string writeFile(const std::string &name, const std::vector<uint8_t> &bytes) const
    {
        const std::string p = path(name);
        EXPECT_TRUE(writeBytes(p, bytes));
        return p;
    }

    QTemporaryDir m_dir;
};

// Two tempos back to back: [0, seconds) at the first, [seconds, 2*seconds) at the second.
inline Pcm twoTempoTrack(double firstBpm, double secondBpm, double seconds)
{
    Pcm a = clickTrack(firstBpm, seconds);
    const Pcm b = clickTrack(secondBpm, seconds);
    a.samples.insert(a.samples.end(), b.samples.begin(), b.samples.end());
    return a;
}

} // namespace mvtest
