#pragma once

// What a stand-in of the analysis library (bpmpeople/standin) was called with,
// read through its own export from the loaded copy.

#include "tageditor/core/GetBPM.h"

#include <QDir>
#include <QLibrary>

namespace standin {

struct TCalls {
    QByteArray FileName;
    int Start = -1;
    int End = -1;
    int MinBPM = -1;
    int WholeAnalyses = 0;
    int RangeAnalyses = 0;
    int Frees = 0;
};

inline TCalls readCalls(const QString &folder)
{
    // The same file as the one loaded: the loader hands back that library.
    QLibrary library(QDir(folder).filePath(TGetBPM::LibraryName()));
    using Fn = const char *(*)(qint32 *);
    const auto calls = reinterpret_cast<Fn>(library.resolve("StandInCalls"));
    if (!calls)
        return {};
    qint32 n[6] = {};
    TCalls out;
    out.FileName = calls(n);
    out.Start = n[0];
    out.End = n[1];
    out.MinBPM = n[2];
    out.WholeAnalyses = n[3];
    out.RangeAnalyses = n[4];
    out.Frees = n[5];
    return out;
}

} // namespace standin
