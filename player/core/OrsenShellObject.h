#pragma once

// The player as the desktop's handler for its file types: the desktop file
// "orsen.desktop" (class "OrsenPlayer.File") and the default-application entries of
// the user's mimeapps.list, with the previous default kept in the key store so that
// clearing the association gives it back. Stateless; the preferences make one when
// they apply the file-type boxes.

#include <QString>

class TOrsenShellObject {
public:
    // Extensions as the preferences pass them (".mp3", ".ogg", ".wma", ".m3u", ".pls",
    // ".bpl"). A file that cannot be written throws std::runtime_error naming it; what
    // was written before stays written.
    void Associate(const QString &extension);
    bool IsAssociated(const QString &extension) const;
    void RestoreAssociation(const QString &extension);
};
