#pragma once

#include <QString>

// The priority a sound client's mixing thread asks for, so it runs in time however busy the
// machine is: real-time where the system allows it (directly, or through the desktop's
// RealtimeKit), else a raised one, else the plain one. For the calling thread; what it got, in
// words for the journal, and whether that is real-time.
namespace MixingPriority {
bool raiseCallingThread(QString *got);
}
