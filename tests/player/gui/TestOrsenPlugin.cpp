// Player plug-ins for the tests, one flavour per build: the database query plug-in
// (its form, its settings and one menu action), another plug-in, and a library
// without the entry point.
#include "player/core/OrsenPluginInterface.h"

namespace {
int g_calls = 0;
void countCall(void *context)
{
    g_calls += *static_cast<int *>(context);
}
int g_one = 1;
int g_hundred = 100;
} // namespace

extern "C" __attribute__((visibility("default"))) int OrsenTestPluginCalls()
{
    return g_calls;
}

#ifndef ORSEN_TEST_NO_ENTRY
extern "C" __attribute__((visibility("default"))) const TOrsenPluginInfo *GetOrsenPluginInfo()
{
#ifdef ORSEN_TEST_DBQUERY
    static const TOrsenPluginActionInfo actions[] = {
        {"OpenForm", "Open", 1, 0, countCall, &g_one},
        {"ConfigPlugin", "Settings", 1, 0, countCall, &g_hundred},
        {"Export", "Export results", 0, 1, countCall, &g_hundred},
    };
    static const TOrsenPluginInfo info = {"DatabaseQueryPlugin", "Calverin Design", "1.0", 3, actions};
#else
    static const TOrsenPluginActionInfo actions[] = {
        {"ShowLyrics", "Show lyrics", 1, 0, countCall, &g_hundred},
    };
    static const TOrsenPluginInfo info = {"LyricsPlugin", "Someone", "0.3", 1, actions};
#endif
    return &info;
}
#endif
