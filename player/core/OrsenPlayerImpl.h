#pragma once

// The data module's side of the playback engine. Every call arrives on the GUI thread.
class IOrsenPlayerImpl {
public:
    virtual ~IOrsenPlayerImpl() = default;
    // A stream reached its end; sets the module's flags and arms the engine's end timer.
    virtual void HandleStreamEnd() = 0;
    // The end timer ran: go on to the next track.
    virtual void TrackFinished() = 0;
    // Every 500 ms while playing.
    virtual void PositionTick() = 0;
    // Told by PlayFileNotify; does nothing.
    virtual void PlayNotified() {}
};
