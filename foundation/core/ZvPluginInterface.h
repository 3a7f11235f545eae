/* The C interface of the artist-information and picture plug-ins: shared
 * libraries (.so) in the program's plug-in folder. Texts are zero-terminated
 * UTF-8. A result is handed back by setting *result to text in the library's own
 * memory, which stays valid until the next call into the library; the program
 * copies it at once and never frees it. */
#ifndef ZV_PLUGIN_INTERFACE_H
#define ZV_PLUGIN_INTERFACE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Capability flags, in the order the library reports them. */
enum {
    ZV_PLUGIN_ARTIST_DATA = 0,
    ZV_PLUGIN_RESERVED1 = 1,
    ZV_PLUGIN_RESERVED2 = 2,
    ZV_PLUGIN_ARTIST_PICTURE = 3,
    ZV_PLUGIN_ALBUM_PICTURE = 4,
    ZV_PLUGIN_LYRICS = 5,
    ZV_PLUGIN_CAPABILITY_COUNT = 6
};

typedef struct TZvPluginProperties {
    const char *Name;
    const char *Description;
    unsigned char Capabilities[ZV_PLUGIN_CAPABILITY_COUNT]; /* 0 false, other true */
} TZvPluginProperties;

typedef const TZvPluginProperties *(*TGetPluginProperties)(void);
typedef void (*TGetArtistData)(const char *artist, const char **result);
typedef void (*TGetArtistPicture)(const char *folder, const char *artist, const char **result);
typedef void (*TGetAlbumPicture)(const char *folder, const char *artist, const char *album,
                                 const char **result);
typedef void (*TGetLyrics)(const char *artist, const char *title, const char **result);

#ifdef __cplusplus
}
#endif

#endif
