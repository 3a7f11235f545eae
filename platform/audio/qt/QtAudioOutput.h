#pragma once

#include "platform/audio/AudioSink.h"

// The audio devices Qt Multimedia offers (the outputs of the desktop's sound server, PulseAudio
// or PipeWire), the desktop's default first, as the engine's device output. A sink drops what it
// holds on a flush, its device's buffer too.
class TQtAudioDeviceOutput : public IAudioDeviceOutput {
public:
    QStringList deviceNames() const override;
    std::unique_ptr<IAudioSink> createSink(int deviceIndex) const override;

    // Makes the devices the engine's output (call on the GUI thread, before InitSound).
    static void install();
};
