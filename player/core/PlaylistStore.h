#pragma once

// The playlist store file: a resource header and the component stream of the
// whole TPlaylistHandler tree. The player and the playlist object read and write
// the same file; whichever writes last wins.

#include "PlaylistHandler.h"

#include "platform/ComponentStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// What a store file was when a writer last read or wrote it. Another writer's
// store is a new file moved into place, so it has another inode even when its size
// and time agree.
struct TStoreIdentity {
    bool Exists = false;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    quint64 Device = 0;
    quint64 Inode = 0;
    // Read or written as a store by this writer: the same file needs no second look.
    // Not part of the comparison.
    bool Verified = false;

    bool operator==(const TStoreIdentity &other) const
    {
        return Exists == other.Exists && Size == other.Size && ModifiedNs == other.ModifiedNs &&
               Device == other.Device && Inode == other.Inode;
    }
    // The file as it is now; a missing file is one that does not exist.
    static TStoreIdentity Of(const QString &fileName);
};

// The file is no longer what the writer last read or wrote: another program wrote it.
class EStoreChanged : public ComponentStream::Error {
public:
    using ComponentStream::Error::Error;
};

// The file's bytes are no store. KeptAs names the copy of those bytes made beside it
// ("<file>.bad", "<file>.bad2", ...); empty when none could be made.
class EStoreUnreadable : public ComponentStream::Error {
public:
    EStoreUnreadable(const QString &message, const QString &keptAs)
        : ComponentStream::Error(message), m_keptAs(keptAs)
    {
    }
    QString KeptAs() const { return m_keptAs; }

private:
    QString m_keptAs;
};

// Reads the file into the handler, replacing its playlists. All or nothing: a file
// that cannot be opened or does not follow the layout throws ComponentStream::Error
// and leaves the handler as it was. Bytes that are no store are first kept aside
// and EStoreUnreadable says where. identity, when given, gets what the file was
// when read (also when EStoreUnreadable is thrown).
void ReadStore(const QString &fileName, TPlaylistHandler &handler, TStoreIdentity *identity = nullptr);
// WriteStore of bytes that PlaylistStore::WriteStoreBytes made.
void WriteStoreFile(const QString &fileName, const QByteArray &storeBytes,
                    const TStoreIdentity *expected = nullptr, TStoreIdentity *written = nullptr);
// Replaces the file atomically (readers see the old or the new file, never half of
// one), creating its folder when missing; throws ComponentStream::Error.
// With expected, a file that is no longer as described throws EStoreChanged and is
// left alone. A file there now that is no store is kept aside first; when no copy can
// be made nothing is written (EStoreUnreadable). written, when given, gets what the
// new file is.
void WriteStore(const QString &fileName, const TPlaylistHandler &handler,
                const TStoreIdentity *expected = nullptr, TStoreIdentity *written = nullptr);

namespace PlaylistStore {

// Keeps bytes that could not be read as a store beside the file, under the first
// free name of "<file>.bad", "<file>.bad2", ... (a copy of the same bytes counts).
// The name kept under; empty when no copy could be made.
QString KeepUnreadableStore(const QString &fileName, const QByteArray &bytes);

// The rules above for any file of the store's layout (the settings file too); what
// names the file in messages ("playlist store"). parse reads the bytes, throwing
// ComponentStream::Error when they are not such a file; check does the same for a
// file found where the writer writes.
using TParse = std::function<void(const QByteArray &bytes)>;
void ReadFile(const QString &fileName, const QString &what, const TParse &parse,
              TStoreIdentity *identity = nullptr);
void WriteFile(const QString &fileName, const QString &what, const ComponentStream::Component &root,
               const TParse &check, const TStoreIdentity *expected = nullptr,
               TStoreIdentity *written = nullptr);

// WriteFile for bytes made by bytesOf (called once the checks have passed).
void WriteFileBytes(const QString &fileName, const QString &what, const std::function<QByteArray()> &bytesOf,
                    const TParse &check, const TStoreIdentity *expected = nullptr,
                    TStoreIdentity *written = nullptr);

// The same in memory. The playlists' entries are made from the bytes, which the
// handler keeps (shares), when first asked for; the whole file is checked at once.
void ReadStoreBytes(const QByteArray &file, TPlaylistHandler &handler);
// ReadStoreBytes without a component tree: the same result from every file, but of
// a file with several faults it may name another one. ReadStoreBytes reads a bad
// file again as a tree for its usual message.
void ReadStoreBytesDirect(const QByteArray &file, TPlaylistHandler &handler);
QByteArray WriteStoreBytes(const TPlaylistHandler &handler);
// WriteStoreBytes(handler) == bytes, without making a second copy of a large store.
bool StoreBytesEqual(const TPlaylistHandler &handler, const QByteArray &bytes);

// The component tree of a handler, and a handler's content from one.
ComponentStream::Component ToComponent(const TPlaylistHandler &handler);
void FromComponent(const ComponentStream::Component &root, TPlaylistHandler &handler);

} // namespace PlaylistStore
