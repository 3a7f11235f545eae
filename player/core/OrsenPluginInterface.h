/* The C interface of the player's plug-ins: shared libraries (.so) in the
 * player's plug-in folder ("orsen" in the program's plug-in folder). A library
 * exports one function, ORSEN_PLUGIN_ENTRY, that describes it and its actions.
 * Texts are zero-terminated UTF-8 in the library's own memory, valid while the
 * library is loaded.
 *
 * The player shows every action as an item of its plug-ins menu, except two
 * names: "OpenForm", which the player's "DB Query" command calls (the database
 * query plug-in, named "DatabaseQueryPlugin"), and "ConfigPlugin", the plug-in's
 * own settings, which the player does not show. */
#ifndef ORSEN_PLUGIN_INTERFACE_H
#define ORSEN_PLUGIN_INTERFACE_H

#ifdef __cplusplus
extern "C" {
#endif

#define ORSEN_PLUGIN_ENTRY "GetOrsenPluginInfo"

/* Called on the player's GUI thread with the context the action gave. */
typedef void (*TOrsenPluginHandler)(void *context);

typedef struct TOrsenPluginActionInfo {
    const char *Name;
    const char *Caption;
    int Enabled; /* 0 false, other true */
    int Checked;
    TOrsenPluginHandler Handler; /* may be null: the item does nothing */
    void *Context;
} TOrsenPluginActionInfo;

typedef struct TOrsenPluginInfo {
    const char *Name;
    const char *Author;
    const char *Version;
    int ActionCount;
    const TOrsenPluginActionInfo *Actions;
} TOrsenPluginInfo;

typedef const TOrsenPluginInfo *(*TGetOrsenPluginInfo)(void);

#ifdef __cplusplus
}
#endif

#endif
