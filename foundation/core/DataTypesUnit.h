#pragma once

#include "ListErrors.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Small shared types: the batch lists that the file-writing module keeps while it
// adds files, the library and volume event payloads, two fixed text tables and
// two text helpers.

struct TAddTempItem {
    QString Artist;      // the album artist, filled in later
    QString AlbumName;   // as met in a file's tags
    QString PictureFile; // picture extracted from a tag, empty when none
    QString Guid;        // the album's GUID in the library database
};

class TAddTempList {
public:
    // No duplicate check.
    void Add(const QString &albumName, const QString &guid);
    // Album names compare after upper-casing by the locale's rules.
    bool ContainsAlbum(const QString &albumName) const;
    QString GetGuidByAlbum(const QString &albumName) const;
    // GUIDs compare exactly; nothing happens when no entry has it.
    void SetArtistByGuid(const QString &guid, const QString &artist);
    void SetPictureFileByGuid(const QString &guid, const QString &fileName);
    bool HasPictureFile(const QString &guid) const;
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    const TAddTempItem &Items(int index) const;

private:
    int indexOfAlbum(const QString &albumName) const;
    int indexOfGuid(const QString &guid) const;
    QList<TAddTempItem> m_items;
};

struct TAddTempItem2 {
    QString Guid;
    qint32 PictureId = 0;
};

// The albums created since the list was last cleared, with their picture row.
class TAddTempList2 {
public:
    void Add(const QString &guid, qint32 pictureId) { m_items.append({guid, pictureId}); }
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    const TAddTempItem2 &Items(int index) const;

private:
    QList<TAddTempItem2> m_items;
};

struct TOldNewIDItem {
    qint32 OldId = -1; // -1 when the row replaces none
    qint32 NewId = 0;
    QString Guid;
};

// The picture rows created since the list was last cleared.
class TOldNewIDList {
public:
    void Add(qint32 oldId, qint32 newId, const QString &guid) { m_items.append({oldId, newId, guid}); }
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    const TOldNewIDItem &Items(int index) const;

private:
    QList<TOldNewIDItem> m_items;
};

// Posted with the custom-view events; the posting view owns it and refills it.
class TCustomViewItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int Kind = 0;          // type number of the browse node
    QString Query;         // selects the node's files
    QString SubtrackQuery; // selects its subtracks; empty for none
    // The values bound to the "?" of each statement, in order.
    QVariantList QueryValues;
    QVariantList SubtrackQueryValues;
    int NodeValue = 0;
};

// Payload of the library events (added, removed, renamed).
class TNewLibraryItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    TNewLibraryItem(const QString &name, const QString &oldName, int libraryId, QObject *parent = nullptr)
        : QObject(parent), Name(name), OldName(oldName), LibraryId(libraryId)
    {
    }
    QString Name;
    QString OldName;
    int LibraryId = 0;
};

// Payload of the volume events (added, removed, synchronised, changed).
class TNewVolumeItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    TNewVolumeItem(const QString &name, const QString &oldName, int volumeId, int iconIndex, int libraryId,
                   QObject *parent = nullptr)
        : QObject(parent), Name(name), OldName(oldName), VolumeId(volumeId), IconIndex(iconIndex),
          LibraryId(libraryId)
    {
    }
    QString Name;
    QString OldName;
    int VolumeId = 0;
    int IconIndex = 0; // 0 hard disc, 1 compact disc, 2 removable media
    int LibraryId = 0;
};

// Rating 0 (none) to 5; the quick filter compares ratings by these texts.
extern const char *const RatingTexts[6];
// Bitrate mode 0 CBR, 1 VBR.
extern const char *const BitrateModeTexts[2];

// The player's automation class, by which the player link finds a running player.
inline constexpr const char *CLASS_OrsenPlayer3 = "{CC232593-1723-4C0A-AD96-2CC3B60C1B7A}";

// Bytes / 1048576 with two decimals and the locale's decimal separator, + " Mb".
// 64-bit: files beyond 4 GB exist.
QString FormatBytesAsMb(quint64 bytes);

// Each of & < > ' " blank @ replaced once by its entity.
QString EncodeXMLText(const QString &text);
