#pragma once

#include "platform/audio/AudioSink.h"

// The audio devices Qt Multimedia offers, as the engine's device output.
class TQtAudioDeviceOutput : public IAudioDeviceOutput {
public:
    QStringList deviceNames() const override;
    std::unique_ptr<IAudioSink> createSink(int deviceIndex) const override;

    // Makes the devices the engine's output (call on the GUI thread, before InitSound).
    static void install();
};
