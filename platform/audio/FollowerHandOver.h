#pragma once

#include "AudioEngineState.h"

#include <cstdint>
#include <memory>

// The follower hand-over: the stream that takes over a channel in the frame after the last of
// the one before, so the two are heard without a gap, and its undoing while the listener has not
// heard the follower yet (a pause or stop of the track heard, a follower changed). All of it
// under the engine's mutex.
namespace FollowerHandOver {

// The follower that may take over from `stream` now: open, not playing, with frames to give.
std::shared_ptr<TAudioStream> readyFollower(const TEngineState &state, const TAudioStream &stream);

// `to` takes over channel `index` from `from`, with its volume and pan, from output frame `at`.
void handOver(TEngineState &state, int index, TAudioStream &from, TAudioStream &to, int64_t at);

// The follower on channel `index` waits again as the follower of the stream before it, which has
// the channel again; none when no follower took over there. The caller takes both back to where
// the output stands.
std::shared_ptr<TAudioStream> giveBack(TEngineState &state, int index);

} // namespace FollowerHandOver
