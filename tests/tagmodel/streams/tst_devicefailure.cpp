/*
 * Checks how the MPEG and Musepack readers answer a device that cannot be read, or none at all. A
 * failing read makes the MPEG reader throw EAudioStreamError, while the Musepack reader returns -1
 * and stays invalid; a null device gives -1 from both.
 */
#include "tagmodel/MPEGAudioType.h"
#include "tagmodel/MusepackAudioType.h"

#include <gtest/gtest.h>

#include <QIODevice>

namespace {

// A random-access device of a given size whose every read fails.
class FailingDevice : public QIODevice
{
public:
    // Opened here, so the readers get an open device with a plausible size and meet the failure
    // only when they read.
    explicit FailingDevice(qint64 size) : m_size(size) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *, qint64) override
    {
        setErrorString(QStringLiteral("simulated read error"));
        return -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_size;
};

} // namespace

TEST(StreamReadErrors, MpegRaisesMusepackStaysInvalid)
{
    FailingDevice device(100000);
    TMPEGAudioType mpeg;
    EXPECT_THROW(mpeg.ReadFromStream(&device, 0, false, QString()), EAudioStreamError);

    TMPCAudioType mpc;
    EXPECT_EQ(mpc.ReadFromStream(&device, 0, false, QString()), -1);
    EXPECT_FALSE(mpc.Valid);
    // No stream version could be read, so it shows as 0.
    EXPECT_EQ(mpc.GetEncoder(), QStringLiteral("MPC/MusePack SV0"));
}

TEST(StreamReadErrors, NoDeviceIsNoStream)
{
    TMPEGAudioType mpeg;
    EXPECT_EQ(mpeg.ReadFromStream(nullptr, 0, false, QString()), -1);
    TMPCAudioType mpc;
    EXPECT_EQ(mpc.ReadFromStream(nullptr, 0, false, QString()), -1);
}
