#pragma once

// What a stand-in of the analysis library (bpmpeople/standin) was called with,
// read through its own export from the loaded copy.

#include "tageditor/bpmpeople/standin/StandInCalls.h"

#include "tageditor/core/GetBPM.h"

#include <QByteArray>
#include <QDir>
#include <QLibrary>

namespace standin {

struct TCalls : StandInCallCounts {
    QByteArray FileName;
};

inline TCalls readCalls(const QString &folder)
{
    // The same file as the one loaded: the loader hands back that library.
    QLibrary library(QDir(folder).filePath(TGetBPM::LibraryName()));
    const auto calls = reinterpret_cast<StandInCallsFn>(library.resolve("StandInCalls"));
    TCalls out;
    if (calls)
        out.FileName = calls(&out);
    return out;
}

} // namespace standin
