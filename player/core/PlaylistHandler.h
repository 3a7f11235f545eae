#pragma once

// The player's playlist store: every playlist with its tracks and their subtracks,
// kept as one tree and saved as one file (PlaylistStore.h). The playlist object
// library reads and writes the same tree in the main program's process.

#include "foundation/core/IntegerList.h"
#include "foundation/core/ListErrors.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

enum class TLockedState : quint8 { lsNormal = 0, lsLocked = 1, lsPasswordLocked = 2 };

// The store's date-time: days since 1899-12-30 in local time, the time of day as
// the fraction (before that day the fraction still counts forward from midnight).
double DateTimeToTimestamp(const QDateTime &value);
QDateTime TimestampToDateTime(double value);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case: how entries are named to clients.
QString GuidText(const QUuid &id);

// A random (version 4) GUID for the run-time identity of a playlist, entry or
// subtrack. Drawn from a generator seeded once by the system: a large store makes
// hundreds of thousands of them on every read.
QUuid NewRuntimeID();

// Items that a read holds back until they are first needed: how many there are,
// and the items themselves, made anew in order on every call and handed to take.
template <typename T> class TPendingItems {
public:
    virtual ~TPendingItems() = default;
    virtual int Count() const = 0;
    virtual void Make(const std::function<void(std::unique_ptr<T> item)> &take) const = 0;
};

// The owned items of one collection, in order. Items never move in memory, so a
// reference to one stays good until it is removed. Items held back by a read are
// made when first asked for; only their number is known before.
template <typename T> class TOwningCollection {
public:
    TOwningCollection() = default;
    TOwningCollection(const TOwningCollection &) = delete;
    TOwningCollection &operator=(const TOwningCollection &) = delete;

    int Count() const { return m_pending ? m_pending->Count() : int(m_items.size()); }
    // "List index out of bounds (n)" outside 0 .. Count - 1.
    T *GetItem(int index) const
    {
        CheckListIndex(index, Count());
        return items()[size_t(index)].get();
    }
    void Reserve(int count) { items().reserve(size_t(count)); }
    // The items still held back, or nullptr.
    const TPendingItems<T> *Pending() const { return m_pending.get(); }

protected:
    std::vector<std::unique_ptr<T>> &items() const
    {
        if (m_pending) {
            std::vector<std::unique_ptr<T>> made;
            made.reserve(size_t(m_pending->Count()));
            m_pending->Make([&](std::unique_ptr<T> item) { made.push_back(std::move(item)); });
            m_items = std::move(made);
            m_pending.reset();
        }
        return m_items;
    }
    void clearItems()
    {
        m_pending.reset();
        m_items.clear();
    }
    // The items are replaced by ones made when first asked for.
    void deferItems(std::shared_ptr<const TPendingItems<T>> pending)
    {
        m_items.clear();
        m_pending = std::move(pending);
    }
    void swapItems(TOwningCollection &other) noexcept
    {
        m_items.swap(other.m_items);
        m_pending.swap(other.m_pending);
    }

private:
    mutable std::vector<std::unique_ptr<T>> m_items;
    mutable std::shared_ptr<const TPendingItems<T>> m_pending;
};

class TPlaylistEntryMixItem {
public:
    QString Artist;
    QString Title;
    QString Subtitle;
    QString Genre;
    QString Remix;
    qint32 Year = 0;
    quint32 Length = 0; // seconds
    quint32 PlayCounter = 0;
    quint8 Rating = 0;

    // Made anew with every item, so it differs in each run of the program.
    const QUuid &ID() const { return m_id; }

private:
    QUuid m_id = NewRuntimeID();
};

class TPlaylistEntryMixCollection : public TOwningCollection<TPlaylistEntryMixItem> {
public:
    TPlaylistEntryMixItem *AddMixEntry(const QString &artist, const QString &title, const QString &genre,
                                       const QString &remix, const QString &subtitle, quint8 rating,
                                       qint32 year, quint32 length, quint32 playCounter);
    TPlaylistEntryMixItem *Add();
    void Clear() { clearItems(); }
};

class TPlaylistEntryItem {
public:
    TPlaylistEntryMixCollection MixEntryCollection;
    QString Filename;
    QString Artist;
    QString Album;
    QString Title;
    QString Subtitle;
    QString Genre;
    QString Remix;
    QString Comment;
    qint32 Year = 0; // 0 when not known
    quint32 Bitrate = 0;
    quint32 Length = 0; // seconds
    quint32 PlayCounter = 0;
    QString Track; // "03" or "03/12"
    quint8 Rating = 0;

    const QUuid &ID() const { return m_id; }

    // The other entry's identity and values; its subtracks are appended to ours.
    void Assign(const TPlaylistEntryItem &other);

private:
    QUuid m_id = NewRuntimeID();
};

class TPlaylistItem;

class TPlaylistEntryCollection : public TOwningCollection<TPlaylistEntryItem> {
public:
    explicit TPlaylistEntryCollection(TPlaylistItem *owner = nullptr) : m_owner(owner) {}

    // The arguments in the design's order, which is not that of the stored fields.
    TPlaylistEntryItem *AddEntry(const QString &fileName, const QString &artist, const QString &title,
                                 const QString &album, const QString &genre, const QString &remix,
                                 const QString &subtitle, const QString &comment, quint8 rating, qint32 year,
                                 quint32 length, quint32 bitrate, const QString &track, quint32 playCounter);
    TPlaylistEntryItem *InsertEntry(int index, const QString &fileName, const QString &artist,
                                    const QString &title, const QString &album, const QString &genre,
                                    const QString &remix, const QString &subtitle, const QString &comment,
                                    quint8 rating, qint32 year, quint32 length, quint32 bitrate,
                                    const QString &track, quint32 playCounter);
    // An empty entry at the end, for the reader.
    TPlaylistEntryItem *Add();
    // For the reader: the entries are replaced by the pending ones, made when first
    // asked for. Counts as Clear and one Add per entry.
    void Defer(std::shared_ptr<const TPendingItems<TPlaylistEntryItem>> pending);
    TPlaylistEntryItem *GetEntry(int index) const { return GetItem(index); }

    int IndexOfID(const QUuid &id) const;
    int IndexOf(const TPlaylistEntryItem *entry) const;
    // Paths compare exactly: "Song.mp3" and "song.mp3" are two files.
    int IndexOfFile(const QString &fileName) const;
    void DeleteByID(const QUuid &id);
    void Delete(int index);
    void Clear();

    // Counts every change of the entries' number or places; the play order uses it to
    // tell whether it still fits.
    quint64 Changes() const { return m_changes; }
    // The last change put an entry at the end.
    bool LastChangeAppended() const { return m_lastChangeAppended; }

private:
    void changed(bool appended)
    {
        ++m_changes;
        m_lastChangeAppended = appended;
    }

    TPlaylistItem *m_owner;
    quint64 m_changes = 0;
    bool m_lastChangeAppended = false;
};

class TPlaylistItem {
public:
    TPlaylistItem();
    TPlaylistItem(const TPlaylistItem &) = delete;
    TPlaylistItem &operator=(const TPlaylistItem &) = delete;

    // Stored fields.
    double Timestamp = 0; // creation time, DateTimeToTimestamp
    QString DisplayName;  // looked up exactly and case-sensitively
    QString Comment;
    TPlaylistEntryCollection EntryCollection{this};
    QString PictureFilename;
    TLockedState LockedState = TLockedState::lsNormal;
    QString Password; // the verifier while password-locked

    // Run-time state, never stored.
    const QUuid &ID() const { return m_id; }
    const TIntegerList &PlayOrder() const { return m_playOrder; }
    TPlaylistEntryItem *CurrentEntry() const { return m_currentEntry; }
    int CurrentOrderPosition() const { return m_orderPosition; }
    // False once entries were added or moved after the order was built. A removed
    // entry leaves the order with it, the other indexes shifted; removing the current
    // entry leaves the position on the entry that followed it, which Next plays.
    bool OrderFollowsEntries() const { return m_orderChanges == EntryCollection.Changes(); }
    bool SuppressPlayCount = false; // set around a selection that is not a play

    // As TPlaylistEntryCollection::AddEntry and InsertEntry, same arguments.
    template <typename... Args> TPlaylistEntryItem *AddEntry(Args &&...args)
    {
        return EntryCollection.AddEntry(std::forward<Args>(args)...);
    }
    template <typename... Args> TPlaylistEntryItem *InsertEntry(int index, Args &&...args)
    {
        return EntryCollection.InsertEntry(index, std::forward<Args>(args)...);
    }
    int EntryCount() const { return EntryCollection.Count(); }
    void Clear() { EntryCollection.Clear(); }
    // The sum of the entries' lengths as hh:mm:ss (hours may take more digits).
    QString TotalLengthText() const;

    bool HasExistingFile() const;
    int FirstExistingEntryIndex() const;

    // Makes the entry current (none clears it) and counts a play unless suppressed.
    void SetCurrentEntry(TPlaylistEntryItem *entry);
    // Makes the entry of that identity current, counting no play.
    void SetCurrentEntryByID(const QUuid &id);

    // The play order holds the indexes of the entries whose files exist.
    void RebuildSequentialOrder(bool reset);
    void RebuildShuffledOrder(bool reset);
    // The entry just appended joins an order built for every entry before it, without
    // looking at their files again: at the end, or shuffled at a random place after the
    // current position; a missing file does not join. False, with nothing changed, when
    // the entries changed otherwise since the order was built (a rebuild is due).
    bool AddAppendedEntryToOrder(bool shuffled);

    // Entry indexes, or -1.
    int CurrentOrderEntry();
    int NextOrderEntry();
    int PreviousOrderEntry();

    // GUID texts of up to ten entries after (before, nearest first) the current
    // one in entry order, each followed by CR LF, the whole trimmed.
    QString GetNextItems() const;
    QString GetPreviousItems() const;

    // Every order position with its entry, and the active position.
    QString OrderText() const;
    void ShowOrder() const;

    // Where ShowOrder's text goes (by default the journal); empty restores that.
    using TTextSink = std::function<void(const QString &text)>;
    static void SetShowOrderSink(TTextSink sink);
    // The shuffle's seed (by default the clock); empty restores that.
    using TSeedSource = std::function<std::uint64_t()>;
    static void SetShuffleSeedSource(TSeedSource source);

private:
    friend class TPlaylistEntryCollection;
    bool entryFileExists(int entryIndex) const;
    void rebuildOrder(bool reset, const std::vector<int> &candidates);
    void forgetCurrentEntry();
    // The entry collection's changes, with whether the order followed it before.
    void orderEntryInserted(int index);
    void orderEntryRemoved(int index, bool wasCurrent, bool followed);
    void orderEntriesCleared(bool followed);

    QUuid m_id = NewRuntimeID();
    TIntegerList m_playOrder;
    quint64 m_orderChanges = ~quint64(0); // the entries' changes the order was built for
    TPlaylistEntryItem *m_currentEntry = nullptr;
    int m_orderPosition = -1;
    // The current entry was removed: the position holds the entry after it, not yet played.
    bool m_positionAhead = false;
};

class TPlaylistCollection : public TOwningCollection<TPlaylistItem> {
public:
    // A new playlist at the end, stamped with the current time.
    TPlaylistItem *Add(const QString &name, const QString &comment, const QString &picture);
    // An empty playlist at the end, for the reader.
    TPlaylistItem *Add();
    int IndexOfName(const QString &name) const;
    int IndexOfID(const QUuid &id) const;
    void Delete(int index);
    void Clear() { clearItems(); }
    void Swap(TPlaylistCollection &other) noexcept { swapItems(other); }
};

class TPlaylistHandler {
public:
    TPlaylistHandler() = default;
    TPlaylistHandler(const TPlaylistHandler &) = delete;
    TPlaylistHandler &operator=(const TPlaylistHandler &) = delete;

    QString Version; // never set by the programs; kept as read
    TPlaylistCollection PlaylistCollection;
};
