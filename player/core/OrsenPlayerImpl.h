#pragma once

// The data module's side of the playback engine. Every call arrives on the GUI thread.
class IOrsenPlayerImpl {
public:
    virtual ~IOrsenPlayerImpl() = default;
    // The engine's stream reached its end; sets the module's flags and arms the engine's end
    // timer. An end of a stream that is no longer the engine's is dropped.
    virtual void HandleStreamEnd(int stream) = 0;
    // The end timer ran: go on to the next track.
    virtual void TrackFinished() = 0;
    // Every 500 ms while playing.
    virtual void PositionTick() = 0;
    // Told by PlayFileNotify; does nothing.
    virtual void PlayNotified() {}
};
