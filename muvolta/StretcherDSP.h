#pragma once

#include "muvolta.h"

namespace muvolta {

int32_t createStretcherDsp(const MuvoltaDspStream *stream);
void setStretcherDspValues(float a, float b, float c);
// The stretch unit's callback: in place on `work`, on the mixing thread. Passes the buffer
// untouched while the create or set call holds the engine.
void *stretcherCallback(void *original, void *work, int32_t frames, void *userData);

// Last pitch handed to the stretch engine (1.0 before any).
float stretcherPitchForTesting();

} // namespace muvolta
