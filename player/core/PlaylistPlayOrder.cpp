// The play order of one playlist: which entries play in which sequence, and
// where in that sequence the player stands.
#include "PlaylistHandler.h"

#include "platform/LoggerUnit.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <utility>

namespace {

constexpr int kNeighbourItems = 10;

// One sink for the whole process, made on first use; while it is empty ShowOrder writes to the
// log.
TPlaylistItem::TTextSink &showOrderSink()
{
    static TPlaylistItem::TTextSink sink;
    return sink;
}

TPlaylistItem::TSeedSource &shuffleSeedSource()
{
    static TPlaylistItem::TSeedSource source;
    return source;
}

std::vector<int> entryIndexes(int count)
{
    std::vector<int> indexes(static_cast<size_t>(count));
    std::iota(indexes.begin(), indexes.end(), 0);
    return indexes;
}

std::uint64_t clockSeed()
{
    return std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

} // namespace

void TPlaylistItem::SetShowOrderSink(TTextSink sink)
{
    showOrderSink() = std::move(sink);
}

void TPlaylistItem::SetShuffleSeedSource(TSeedSource source)
{
    shuffleSeedSource() = std::move(source);
}

// A null entry clears the current one but leaves the order position where it was;
// SetCurrentEntryByID resets it to -1 instead.
void TPlaylistItem::SetCurrentEntry(TPlaylistEntryItem *entry)
{
    m_currentEntry = entry;
    m_positionAhead = false;
    if (!entry)
        return;
    if (!SuppressPlayCount)
        ++entry->PlayCounter;
    m_orderPosition = m_playOrder.IndexOf(EntryCollection.IndexOf(entry));
}

void TPlaylistItem::SetCurrentEntryByID(const QUuid &id)
{
    m_currentEntry = nullptr;
    m_orderPosition = -1;
    m_positionAhead = false;
    if (id.isNull())
        return;
    const int index = EntryCollection.IndexOfID(id);
    if (index < 0)
        return;
    m_currentEntry = EntryCollection.GetEntry(index);
    m_orderPosition = m_playOrder.IndexOf(index);
}

// With reset the position goes to 0 and m_currentEntry stays untouched. Without it the current
// entry is remembered by its ID, since its place in the new order may differ, and looked up again
// once the order is filled. Entries whose file is missing get no place.
void TPlaylistItem::rebuildOrder(bool reset, const std::vector<int> &candidates)
{
    QUuid current;
    m_positionAhead = false;
    if (reset)
        m_orderPosition = 0;
    else if (m_currentEntry)
        current = m_currentEntry->ID();
    m_playOrder.Clear();
    for (int index : candidates) {
        if (entryFileExists(index))
            m_playOrder.Add(index);
    }
    // AddAppendedEntryToOrder compares against this count to tell whether exactly one append has
    // happened since.
    m_orderChanges = EntryCollection.Changes();
    if (!reset)
        SetCurrentEntryByID(current);
}

// An order of 2 0 1 becomes 3 0 2 after an insertion at index 1.
void TPlaylistItem::orderEntryInserted(int index)
{
    // The entries after it moved one place on; the new one is not in the order yet.
    for (int position = 0; position < m_playOrder.Count(); ++position) {
        if (m_playOrder[position] >= index)
            m_playOrder.Put(position, m_playOrder[position] + 1);
    }
}

// Takes the entry out of the order and closes the gap in the indexes. Example: order 3 1 4 0 at
// position 2, index 1 removed. It stood at place 1, before the position, so the position drops to
// 1; the order becomes 3 4 0 and then 2 3 0, and the position still points at the same entry.
void TPlaylistItem::orderEntryRemoved(int index, bool wasCurrent, bool followed)
{
    if (wasCurrent)
        m_currentEntry = nullptr;
    const int at = m_playOrder.IndexOf(index);
    if (at >= 0) {
        m_playOrder.Delete(at);
        if (at < m_orderPosition) {
            --m_orderPosition;
        } else if (at == m_orderPosition) {
            // The entry that followed now stands at the position; Next plays it.
            m_currentEntry = nullptr;
            m_positionAhead = true;
        }
    }
    for (int position = 0; position < m_playOrder.Count(); ++position) {
        if (m_playOrder[position] > index)
            m_playOrder.Put(position, m_playOrder[position] - 1);
    }
    if (followed)
        m_orderChanges = EntryCollection.Changes();
}

void TPlaylistItem::orderEntriesCleared(bool followed)
{
    forgetCurrentEntry();
    m_playOrder.Clear();
    if (followed)
        m_orderChanges = EntryCollection.Changes();
}

// Adds the last entry without a rebuild, so the rest of the order is kept. False, with nothing
// changed, means the order is not exactly one append behind the collection. True with a missing
// file means the order is up to date without the entry.
bool TPlaylistItem::AddAppendedEntryToOrder(bool shuffled)
{
    if (EntryCount() == 0 || !EntryCollection.LastChangeAppended() ||
        EntryCollection.Changes() != m_orderChanges + 1)
        return false;
    m_orderChanges = EntryCollection.Changes();
    const int index = EntryCount() - 1;
    if (!entryFileExists(index))
        return true;
    if (!shuffled) {
        m_playOrder.Add(index);
        return true;
    }
    // Any place after the entry now playing, the end included, equally likely.
    const int first = std::clamp(m_orderPosition + 1, 0, m_playOrder.Count());
    std::mt19937_64 random(shuffleSeedSource() ? shuffleSeedSource()() : clockSeed());
    // With four places and position 1, first is 2 and the draw gives 2, 3 or 4, where 4 appends;
    // at position -1 every place is open.
    std::uniform_int_distribution<int> place(first, m_playOrder.Count());
    m_playOrder.Insert(place(random), index);
    return true;
}

void TPlaylistItem::RebuildSequentialOrder(bool reset)
{
    rebuildOrder(reset, entryIndexes(EntryCount()));
}

void TPlaylistItem::RebuildShuffledOrder(bool reset)
{
    // Every index drawn once, each permutation equally likely.
    std::vector<int> indexes = entryIndexes(EntryCount());
    std::mt19937_64 random(shuffleSeedSource() ? shuffleSeedSource()() : clockSeed());
    std::shuffle(indexes.begin(), indexes.end(), random);
    rebuildOrder(reset, indexes);
}

int TPlaylistItem::CurrentOrderEntry()
{
    // A removed current entry was the order's last: the order has ended, as Next finds it.
    if (std::exchange(m_positionAhead, false) && m_orderPosition >= m_playOrder.Count()) {
        m_orderPosition = -1;
        return -1;
    }
    // There is no position yet or the end was reached: start over at the first place, which is
    // taken even when its file is missing and -1 is returned.
    if (m_orderPosition == -1) {
        m_orderPosition = 0;
        if (m_playOrder.Count() > 0 && entryFileExists(m_playOrder[0]))
            return m_playOrder[0];
        return -1;
    }
    if (m_orderPosition >= 0 && m_orderPosition < m_playOrder.Count() &&
        entryFileExists(m_playOrder[m_orderPosition]))
        return m_playOrder[m_orderPosition];
    return -1;
}

int TPlaylistItem::NextOrderEntry()
{
    // The position already holds the entry after a removed current one.
    if (m_positionAhead) {
        m_positionAhead = false;
        // Cancels the increment below: with the follower at position 2 the step goes to 1 and back
        // to 2.
        --m_orderPosition;
    }
    for (;;) {
        ++m_orderPosition;
        if (m_orderPosition >= m_playOrder.Count()) {
            // The next call increments -1 to 0, so asking again after the end starts the order
            // from its first place.
            m_orderPosition = -1;
            return -1;
        }
        if (entryFileExists(m_playOrder[m_orderPosition]))
            return m_playOrder[m_orderPosition];
    }
}

// Needs no correction for a removed current entry, since the place before the position is already
// the right one. In an order shortened to 3 places, position 5 gives min(5, 3) - 1 = 2.
int TPlaylistItem::PreviousOrderEntry()
{
    m_positionAhead = false;
    if (m_orderPosition <= 0)
        return -1;
    // A position left beyond a shortened order steps back to its last entry.
    m_orderPosition = std::min(m_orderPosition, m_playOrder.Count()) - 1;
    if (m_orderPosition < 0)
        return -1;
    return m_playOrder[m_orderPosition];
}

// Neighbours are taken in collection order, not in play order, at most ten, one GUID per line.
QString TPlaylistItem::GetNextItems() const
{
    const int current = EntryCollection.IndexOf(m_currentEntry);
    if (current < 0)
        return QString();
    QString out;
    for (int i = current + 1; i < EntryCount() && i <= current + kNeighbourItems; ++i)
        out += GuidText(EntryCollection.GetEntry(i)->ID()) + QStringLiteral("\r\n");
    return out.trimmed();
}

QString TPlaylistItem::GetPreviousItems() const
{
    const int current = EntryCollection.IndexOf(m_currentEntry);
    if (current < 0)
        return QString();
    QString out;
    for (int i = current - 1; i >= 0 && i >= current - kNeighbourItems; --i)
        out += GuidText(EntryCollection.GetEntry(i)->ID()) + QStringLiteral("\r\n");
    return out.trimmed();
}

QString TPlaylistItem::OrderText() const
{
    QString out;
    for (int position = 0; position < m_playOrder.Count(); ++position) {
        const int index = m_playOrder[position];
        // An index outside the collection is shown without a file name instead of being looked up.
        const QString file =
            index >= 0 && index < EntryCount() ? EntryCollection.GetEntry(index)->Filename : QString();
        out += QStringLiteral("%1. %2 %3\r").arg(position).arg(index).arg(file);
    }
    return out + QStringLiteral("Active: ") + QString::number(m_orderPosition);
}

void TPlaylistItem::ShowOrder() const
{
    const QString text = OrderText();
    if (showOrderSink())
        showOrderSink()(text);
    else
        Log(text, LogLevel::Data);
}
