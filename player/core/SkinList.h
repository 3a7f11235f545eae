#pragma once

#include "SkinFormat.h"

#include <QList>
#include <QString>

// Fills list with one entry per readable skin file ("*.osp") of folder, in name
// order. Each listing extracts the indexes and previews into a fresh folder of the
// player's temporary folder, the previews numbered "preview0.bmp", "preview1.bmp", …
// by the skins listed; a skin without a preview gets an empty PreviewFile. A skin
// that cannot be read is named in an error message (caption "Orsen") and left out.
void ListSkins(const QString &folder, QList<TOrsenSkin> &list);

// The folders under the player's temporary folder (ending in '/') into which a
// skin is extracted to be applied, and into which a listing extracts.
QString SkinApplyFolder(const QString &tempFolder);
QString SkinListFolder(const QString &tempFolder);
