/*
 * Moves a channel from one stream to the next and back by rewriting the links on both sides: the
 * channel's stream and previous, and each stream's channel and follower. These must change
 * together, as the mixing and the take-back read them as one state.
 */
#include "FollowerHandOver.h"

#include "AudioTrace.h"

namespace FollowerHandOver {

std::shared_ptr<TAudioStream> readyFollower(const TEngineState &state, const TAudioStream &stream)
{
    if (stream.follower == 0)
        return nullptr;
    auto follower = state.find(stream.follower);
    return follower && follower->channel < 0 && !follower->finished() ? follower : nullptr;
}

void handOver(TEngineState &state, int index, TAudioStream &from, TAudioStream &to, int64_t at)
{
    TAudioChannel &c = state.channels[static_cast<size_t>(index)];
    c.draining = false;
    c.previous = from.id;
    c.previousUntil = at;
    c.stream = to.id;
    c.frequency = 0;
    c.fraction = 0;
    to.channel = index;
    // Anchors left from earlier playing would map this run's output frames to the wrong stream
    // frames.
    to.anchors.clear();
    to.endAt = -1;
    to.heardToEnd = false;
    from.channel = -1;
    from.follower = 0;
    AudioTrace::note("hand-over", to.id);
}

std::shared_ptr<TAudioStream> giveBack(TEngineState &state, int index)
{
    TAudioChannel &c = state.channels[static_cast<size_t>(index)];
    const auto before = state.find(c.previous);
    const auto follower = state.find(c.stream);
    // Cleared even when a stream is gone, so the same hand-over is not undone twice.
    c.previous = 0;
    if (!before || !follower)
        return nullptr;
    follower->channel = -1;
    before->follower = follower->id;
    before->channel = index;
    c.stream = before->id;
    c.fraction = 0;
    return follower;
}

} // namespace FollowerHandOver
