#pragma once

#include "muvolta.h"

namespace muvolta {

int32_t createNormaliserDsp(const MuvoltaDspStream *stream);
void setNormaliserGain(float gain);
// The gain unit's callback: in place on `work`, frames x the unit's channels values.
void *normaliserCallback(void *original, void *work, int32_t frames, void *userData);

} // namespace muvolta
