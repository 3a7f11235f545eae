#pragma once

// A test seam: with ZV_AUDIO_TRACE naming a file, each command the engine takes (and what its
// mixing and output do on their own: a follower taking over, a stream run short, the server run
// dry) is appended to it as "<steady clock ns> <what> <stream, channel or volume>", so a test of a
// whole program knows when a command reached the sound, whenever its own tools got the processor.
namespace AudioTrace {
void note(const char *what, int id);
}
