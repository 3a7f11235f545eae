#pragma once

#include "foundation/core/AttachedPicture.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TMP3Object;

// The pictures of the edit page, one entry per picture (pictures of one type are
// not merged), and which entry each of the three slots (front, back, other)
// shows. Writing them back keeps every frame the user left alone as it was read:
// its bytes, MIME type and text encoding; a typed description changes only the
// description of the picture its slot shows.
class TTagEditorPictureList {
public:
    static constexpr int SlotCount = 3;
    static constexpr int NoSlot = -1;

    const std::vector<TAttachedPicture> &Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }
    TAttachedPicture &At(int index) { return m_entries[size_t(index)]; }
    const TAttachedPicture &At(int index) const { return m_entries[size_t(index)]; }
    void Clear();

    // The entry shown in the slot, -1 when the slot is empty.
    int InSlot(int slot) const { return m_slots[size_t(slot)]; }
    // The slot that shows the entry, NoSlot when none does.
    int SlotOf(int index) const;
    void Bind(int slot, int index) { m_slots[size_t(slot)] = index; }
    // Appends the entry; the slot, when given, shows it. Its index.
    int Add(const TAttachedPicture &picture, int slot = NoSlot);
    // Removes the entry; a slot that showed it becomes empty.
    void Remove(int index);
    // The first entry of the type, -1 when there is none.
    int FirstOfType(const QString &typeName) const;

    // An entry for APIC frame i of the tag, picture in fileName.
    static TAttachedPicture FromFrame(const TMP3Object &tag, int index, const QString &fileName);

    // Puts the entries into the tag's picture frames, in list order. An entry read
    // from this tag and not replaced takes its own frame back, with the given
    // description when it differs; any other entry is embedded from its file.
    // descriptions[i] is the description of entry i. typeNames turns a type name
    // into its number. False when a picture file could not be embedded (the tag
    // model said why); the other pictures are written all the same.
    bool WriteTo(TMP3Object &tag, const QStringList &descriptions, const QStringList &typeNames) const;

private:
    std::vector<TAttachedPicture> m_entries;
    std::array<int, SlotCount> m_slots{-1, -1, -1};
};
