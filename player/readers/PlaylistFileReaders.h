#pragma once

// The player's playlist-file readers: the tools' M3U, PLS and BPL classes behind
// the data module's IPlaylistFileReader.

#include "player/core/OrsenModuleInterfaces.h"

#include <QString>

#include <memory>

// The reader for a file of that extension (".m3u", ".pls", ".bpl", any case); null
// for any other.
std::unique_ptr<IPlaylistFileReader> MakePlaylistFileReader(const QString &extension);

// Hands the readers to a module's host; the program calls it before the data module
// is made.
void InstallPlaylistFileReaders(TOrsenHost &host);
