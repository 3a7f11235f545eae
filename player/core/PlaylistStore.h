#pragma once

// The playlist store file: a resource header and the component stream of the
// whole TPlaylistHandler tree. The player and the playlist object read and write
// the same file; whichever writes last wins.

#include "PlaylistHandler.h"

#include "platform/ComponentStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Reads the file into the handler, replacing its playlists. All or nothing: a file
// that cannot be opened or does not follow the layout throws ComponentStream::Error
// and leaves the handler as it was.
void ReadStore(const QString &fileName, TPlaylistHandler &handler);
// Replaces the file atomically (readers see the old or the new file, never half of
// one), creating its folder when missing; throws ComponentStream::Error.
void WriteStore(const QString &fileName, const TPlaylistHandler &handler);

namespace PlaylistStore {

// The same in memory.
void ReadStoreBytes(QByteArrayView file, TPlaylistHandler &handler);
QByteArray WriteStoreBytes(const TPlaylistHandler &handler);

// The component tree of a handler, and a handler's content from one.
ComponentStream::Component ToComponent(const TPlaylistHandler &handler);
void FromComponent(const ComponentStream::Component &root, TPlaylistHandler &handler);

} // namespace PlaylistStore
