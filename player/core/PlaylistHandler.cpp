/*
 * Holds the playlists and their entries and subtracks as a tree of owned items, with the date and
 * GUID conversions they need. Each change to an entry collection moves its change count on, and a
 * playlist compares that count with the one its play order was built for. Inserting, deleting and
 * clearing also notify the owning playlist, in a fixed sequence around the change. Entries held
 * back by Defer are made at the first access to an item, while Count alone leaves them pending.
 */
#include "PlaylistHandler.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>

namespace {

const QDate kTimestampEpoch(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;

} // namespace

double DateTimeToTimestamp(const QDateTime &value)
{
    const QDateTime local = value.toLocalTime();
    const double days = double(kTimestampEpoch.daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / kMsecsPerDay;
    // Before the epoch the time of day is subtracted, so the whole part remains the date:
    // 1899-12-29 06:00 is -1 day and 0.25, stored as -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime TimestampToDateTime(double value)
{
    const double days = std::trunc(value);
    // The sign of the fraction is dropped, so -1.25 gives day -1 and 21600000 ms, which is 06:00
    // again. Rounding can reach a full 86400000, which addMSecs carries into the next day where a
    // QTime could not hold it.
    const int msecs = int(std::llround(std::fabs(value - days) * kMsecsPerDay));
    return QDateTime(kTimestampEpoch.addDays(qint64(days)), QTime(0, 0)).addMSecs(msecs);
}

QString GuidText(const QUuid &id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

QUuid NewRuntimeID()
{
    quint64 words[2];
    QRandomGenerator::global()->fillRange(words);
    char bytes[sizeof words];
    std::memcpy(bytes, words, sizeof words);
    // The masks keep the random low bits and force the high ones: 0xFF becomes 0x4F here and 0xBF
    // in byte 8.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes, sizeof bytes));
}

// --- subtracks --------------------------------------------------------------------

TPlaylistEntryMixItem *TPlaylistEntryMixCollection::AddMixEntry(const QString &artist, const QString &title,
                                                                const QString &genre, const QString &remix,
                                                                const QString &subtitle, quint8 rating,
                                                                qint32 year, quint32 length,
                                                                quint32 playCounter)
{
    // The collection owns the new subtrack; the caller gets a plain pointer that is good until the
    // item is removed. Most arguments are strings in an order unlike the fields', so a swapped
    // pair still compiles.
    TPlaylistEntryMixItem *mix = Add();
    mix->Artist = artist;
    mix->Title = title;
    mix->Genre = genre;
    mix->Remix = remix;
    mix->Subtitle = subtitle;
    mix->Rating = rating;
    mix->Year = year;
    mix->Length = length;
    mix->PlayCounter = playCounter;
    return mix;
}

TPlaylistEntryMixItem *TPlaylistEntryMixCollection::Add()
{
    return items().emplace_back(std::make_unique<TPlaylistEntryMixItem>()).get();
}

// --- entries ----------------------------------------------------------------------

void TPlaylistEntryItem::Assign(const TPlaylistEntryItem &other)
{
    // Without this check the loop below would append to the very collection it counts and never
    // end.
    if (&other == this)
        return;
    // The identity is copied too, so if both entries sit in one collection, IndexOfID finds only
    // the first. The subtracks get new identities, since AddMixEntry does not pass theirs on. A
    // field added to the class has to be added here as well.
    m_id = other.m_id;
    Filename = other.Filename;
    Artist = other.Artist;
    Album = other.Album;
    Title = other.Title;
    Subtitle = other.Subtitle;
    Genre = other.Genre;
    Remix = other.Remix;
    Comment = other.Comment;
    Year = other.Year;
    Bitrate = other.Bitrate;
    Length = other.Length;
    PlayCounter = other.PlayCounter;
    Track = other.Track;
    Rating = other.Rating;
    for (int i = 0; i < other.MixEntryCollection.Count(); ++i) {
        const TPlaylistEntryMixItem *m = other.MixEntryCollection.GetItem(i);
        MixEntryCollection.AddMixEntry(m->Artist, m->Title, m->Genre, m->Remix, m->Subtitle, m->Rating,
                                       m->Year, m->Length, m->PlayCounter);
    }
}

TPlaylistEntryItem *TPlaylistEntryCollection::AddEntry(
    const QString &fileName, const QString &artist, const QString &title, const QString &album,
    const QString &genre, const QString &remix, const QString &subtitle, const QString &comment,
    quint8 rating, qint32 year, quint32 length, quint32 bitrate, const QString &track, quint32 playCounter)
{
    return InsertEntry(Count(), fileName, artist, title, album, genre, remix, subtitle, comment, rating, year,
                       length, bitrate, track, playCounter);
}

TPlaylistEntryItem *TPlaylistEntryCollection::InsertEntry(
    int index, const QString &fileName, const QString &artist, const QString &title, const QString &album,
    const QString &genre, const QString &remix, const QString &subtitle, const QString &comment,
    quint8 rating, qint32 year, quint32 length, quint32 bitrate, const QString &track, quint32 playCounter)
{
    // An index equal to Count is allowed and appends, which is how AddEntry uses it.
    if (index < 0 || index > Count())
        throw EListError::indexOutOfBounds(index);
    auto entry = std::make_unique<TPlaylistEntryItem>();
    entry->Filename = fileName;
    entry->Artist = artist;
    entry->Title = title;
    entry->Album = album;
    entry->Genre = genre;
    entry->Remix = remix;
    entry->Subtitle = subtitle;
    entry->Comment = comment;
    entry->Rating = rating;
    entry->Year = year;
    entry->Length = length;
    entry->Bitrate = bitrate;
    entry->Track = track;
    entry->PlayCounter = playCounter;
    // Must come before the insertion: afterwards Count is one higher and an append would no longer
    // be recognised.
    changed(index == Count());
    TPlaylistEntryItem *inserted = items().insert(items().begin() + index, std::move(entry))->get();
    if (m_owner)
        m_owner->orderEntryInserted(index);
    return inserted;
}

TPlaylistEntryItem *TPlaylistEntryCollection::Add()
{
    // The count moves on but the owner is not told, so an order that followed the entries before
    // does not follow them now.
    changed(true);
    return items().emplace_back(std::make_unique<TPlaylistEntryItem>()).get();
}

void TPlaylistEntryCollection::Defer(std::shared_ptr<const TPendingItems<TPlaylistEntryItem>> pending)
{
    Clear();
    // Read before the pointer is moved away below. An empty set stays a plain Clear, with
    // LastChangeAppended false.
    const int count = pending->Count();
    if (count == 0)
        return;
    deferItems(std::move(pending));
    // Clear has already counted one change, so three pending entries add four in all, the same as
    // Clear and three calls of Add.
    m_changes += quint64(count);
    m_lastChangeAppended = true;
}

int TPlaylistEntryCollection::IndexOfID(const QUuid &id) const
{
    for (int i = 0; i < Count(); ++i) {
        if (items()[size_t(i)]->ID() == id)
            return i;
    }
    return -1;
}

// Compares addresses without looking into the entry, so a null pointer simply gives -1.
int TPlaylistEntryCollection::IndexOf(const TPlaylistEntryItem *entry) const
{
    for (int i = 0; i < Count(); ++i) {
        if (items()[size_t(i)].get() == entry)
            return i;
    }
    return -1;
}

int TPlaylistEntryCollection::IndexOfFile(const QString &fileName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (items()[size_t(i)]->Filename == fileName)
            return i;
    }
    return -1;
}

void TPlaylistEntryCollection::DeleteByID(const QUuid &id)
{
    // An unknown identity is ignored here, whereas Delete raises an error for an index out of
    // range.
    const int index = IndexOfID(id);
    if (index >= 0)
        Delete(index);
}

void TPlaylistEntryCollection::Delete(int index)
{
    CheckListIndex(index, Count());
    // The playlist never points at an entry that is gone, and its order keeps step.
    const bool followed = m_owner && m_owner->OrderFollowsEntries();
    const bool current = m_owner && m_owner->m_currentEntry == items()[size_t(index)].get();
    changed(false);
    items().erase(items().begin() + index);
    if (m_owner)
        m_owner->orderEntryRemoved(index, current, followed);
}

void TPlaylistEntryCollection::Clear()
{
    const bool followed = m_owner && m_owner->OrderFollowsEntries();
    changed(false);
    // Destroys the entries, so pointers to them end here; entries still held back are dropped
    // without being made.
    clearItems();
    if (m_owner)
        m_owner->orderEntriesCleared(followed);
}

// --- playlists --------------------------------------------------------------------

TPlaylistItem::TPlaylistItem()
{
    m_playOrder.SetDuplicates(TIntegerList::dupAccept);
}

QString TPlaylistItem::TotalLengthText() const
{
    // The sum is 64-bit, since many 32-bit lengths could overflow a 32-bit total. A total of 3725
    // gives 01:02:05, and 360000 gives 100:00:00, as the width of 2 is only a minimum.
    quint64 total = 0;
    for (int i = 0; i < EntryCount(); ++i)
        total += EntryCollection.GetEntry(i)->Length;
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

bool TPlaylistItem::HasExistingFile() const
{
    return FirstExistingEntryIndex() >= 0;
}

int TPlaylistItem::FirstExistingEntryIndex() const
{
    // Asks the file system entry by entry and stops at the first hit, so a long list of missing
    // files costs a check for each.
    for (int i = 0; i < EntryCount(); ++i) {
        if (entryFileExists(i))
            return i;
    }
    return -1;
}

bool TPlaylistItem::entryFileExists(int entryIndex) const
{
    // An index out of range counts as a missing file; GetEntry would raise an error instead.
    if (entryIndex < 0 || entryIndex >= EntryCount())
        return false;
    const QString &file = EntryCollection.GetEntry(entryIndex)->Filename;
    return !file.isEmpty() && QFileInfo::exists(file);
}

// The three fields belong together: a position or flag left behind would refer to an entry that is
// no longer current. The order itself is not touched.
void TPlaylistItem::forgetCurrentEntry()
{
    m_currentEntry = nullptr;
    m_orderPosition = -1;
    m_positionAhead = false;
}

// --- the collection of playlists ---------------------------------------------------

TPlaylistItem *TPlaylistCollection::Add(const QString &name, const QString &comment, const QString &picture)
{
    // Names are not checked for duplicates; with two alike, IndexOfName returns the first.
    TPlaylistItem *item = Add();
    item->DisplayName = name;
    item->Comment = comment;
    item->PictureFilename = picture;
    item->Timestamp = DateTimeToTimestamp(QDateTime::currentDateTime());
    return item;
}

TPlaylistItem *TPlaylistCollection::Add()
{
    return items().emplace_back(std::make_unique<TPlaylistItem>()).get();
}

int TPlaylistCollection::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (items()[size_t(i)]->DisplayName == name)
            return i;
    }
    return -1;
}

int TPlaylistCollection::IndexOfID(const QUuid &id) const
{
    for (int i = 0; i < Count(); ++i) {
        if (items()[size_t(i)]->ID() == id)
            return i;
    }
    return -1;
}

void TPlaylistCollection::Delete(int index)
{
    CheckListIndex(index, Count());
    // Destroys the playlist with its entries, so pointers to either must be given up before.
    items().erase(items().begin() + index);
}
