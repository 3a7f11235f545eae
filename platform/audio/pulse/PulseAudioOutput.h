#pragma once

#include "platform/audio/AudioSink.h"

// The outputs of the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service), the
// server's default first, as the engine's device output. A sink is one stream that lives as long
// as the engine: a flush drops what the server holds of it at once, and the stream plays on
// without being made again. A server that goes away is said once; the sink then keeps time on
// its own and plays through the server again when it is back. One that is not there when the
// sink starts is waited for in the same way, without a word.
class TPulseAudioDeviceOutput : public IAudioDeviceOutput {
public:
    QStringList deviceNames() const override;
    std::unique_ptr<IAudioSink> createSink(int deviceIndex) const override;

    // Makes the server's outputs the engine's device output (before the engine's init).
    static void install();
};
