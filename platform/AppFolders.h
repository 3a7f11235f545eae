#pragma once

#include <QString>

// Where the suite keeps its files on Linux. The installed tree is read-only, so
// what the programs write goes to the XDG folders of the user; tests point those
// at a temporary folder through the usual XDG_* variables.
namespace AppFolders {

// Read-only program files: templates, languages, skins, plug-ins, pictures.
// ZV_RESOURCES_DIR overrides; otherwise <exe>/../share/zelvar2 when installed,
// else <exe>/../resources in the build tree.
QString resourcesFolder();

// Databases, column files, playlist store: $XDG_DATA_HOME/Calverin Design/<program>.
QString dataFolder(const QString &program);

// Temporary and tag side files: $XDG_CACHE_HOME/Calverin Design/<program>.
QString cacheFolder(const QString &program);

// The key store's hive files: $XDG_CONFIG_HOME/Calverin Design.
QString configFolder();

// Creates the folder (and its parents) when missing; false when it cannot.
bool ensureFolder(const QString &path);

} // namespace AppFolders
