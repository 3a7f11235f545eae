// One source, several test plug-ins: the build picks the flavour by a definition.
#include "foundation/core/ZvPluginInterface.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Appends a line to the file named by ZV_TEST_PLUGIN_MARKER, so the test can see
// which libraries were loaded and asked.
void mark(const char *what)
{
    // Without a marker path the library works as usual and just leaves no trace.
    const char *path = std::getenv("ZV_TEST_PLUGIN_MARKER");
    if (!path || !*path)
        return;
    // Opened for appending and closed each time, so several libraries, and repeated loads of one,
    // can share the file in order.
    if (FILE *f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", ZV_PLUGIN_TAG, what);
        std::fclose(f);
    }
}

// Runs when the library is loaded, before an exported function can be called. A library that is
// still in memory does not run it again.
__attribute__((constructor)) void onLoad()
{
    mark("load");
}

// Holds the text behind the pointer handed out last. The next answer overwrites it and unloading
// destroys it, so a caller has to copy the text before either.
std::string lastResult;

#if defined(ZV_PLUGIN_FULL)
const TZvPluginProperties kProperties = {"Full Test Plug-in", "Answers every question", {1, 0, 0, 1, 1, 1}};
#elif defined(ZV_PLUGIN_NO_LYRICS)
// Declares no lyrics although GetLyrics is still exported in this flavour.
const TZvPluginProperties kProperties = {"No Lyrics", "Pictures only", {0, 1, 1, 1, 0, 0}};
#elif defined(ZV_PLUGIN_PROPERTIES_ONLY)
// Promises lyrics while the question functions are left out of the build; the description is null.
const TZvPluginProperties kProperties = {"Properties Only", nullptr, {1, 0, 0, 0, 0, 1}};
#endif

} // namespace

extern "C" {

#if !defined(ZV_PLUGIN_NO_PROPERTIES)
// C linkage and default visibility let the manager look the function up by its plain name.
__attribute__((visibility("default"))) const TZvPluginProperties *GetPluginProperties(void)
{
    return &kProperties;
}
#endif

#if !defined(ZV_PLUGIN_PROPERTIES_ONLY)
__attribute__((visibility("default"))) void GetArtistData(const char *artist, const char **result)
{
    mark("artist");
    lastResult = std::string("Biography of ") + artist;
    *result = lastResult.c_str();
}

__attribute__((visibility("default"))) void GetArtistPicture(const char *folder, const char *artist,
                                                             const char **result)
{
    mark("artistpicture");
    lastResult = std::string(folder) + "/" + artist + ".jpg";
    *result = lastResult.c_str();
}

__attribute__((visibility("default"))) void GetAlbumPicture(const char *folder, const char *artist,
                                                            const char *album, const char **result)
{
    // Marked before the throw, so a failing question is noted too.
    mark("albumpicture");
    if (std::string(album) == "throw")
        throw 42; // a failing plug-in: the caller gets an empty answer
    lastResult = std::string(folder) + "/" + artist + " - " + album + ".jpg";
    *result = lastResult.c_str();
}

__attribute__((visibility("default"))) void GetLyrics(const char *artist, const char *title,
                                                      const char **result)
{
    mark("lyrics");
    lastResult = std::string("Lyrics of ") + title + " by " + artist;
    *result = lastResult.c_str();
}
#endif
}
