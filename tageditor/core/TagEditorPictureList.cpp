/*
 * Keeps the edit page's pictures in order, together with the slots that show them, and writes them
 * back to a tag. FromFrame records each frame's position and digest; WriteTo uses both to
 * recognise the frame and hand it back, and embeds from the picture file otherwise. Slots hold
 * indexes into the entries, so removing an entry has to renumber them.
 */
#include "TagEditorPictureList.h"

#include "tagmodel/MP3Object.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

// Covers type, MIME type, description and bytes, so a change to one of them in the tag makes
// WriteTo embed from the file instead.
QByteArray frameDigest(const TAPICFrame &frame)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(frame.PictureType));
    hash.addData(frame.MIMEType.toUtf8());
    hash.addData(frame.Description.toUtf8());
    hash.addData(frame.Picture);
    return hash.result();
}

} // namespace

void TTagEditorPictureList::Clear()
{
    m_entries.clear();
    m_slots.fill(-1);
}

int TTagEditorPictureList::SlotOf(int index) const
{
    // Empty slots hold -1, so without the index check a search for -1 would find the first empty
    // slot.
    for (int slot = 0; slot < SlotCount; ++slot)
        if (index >= 0 && m_slots[size_t(slot)] == index)
            return slot;
    return NoSlot;
}

int TTagEditorPictureList::Add(const TAttachedPicture &picture, int slot)
{
    m_entries.push_back(picture);
    const int index = Count() - 1;
    if (slot != NoSlot)
        Bind(slot, index);
    return index;
}

void TTagEditorPictureList::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_entries.erase(m_entries.begin() + index);
    // Entries behind the removed one move down by one. With slots 0, 2, 1, removing entry 1 leaves
    // 0, 1, -1.
    for (int &shown : m_slots) {
        if (shown == index)
            shown = -1;
        else if (shown > index)
            --shown;
    }
}

int TTagEditorPictureList::FirstOfType(const QString &typeName) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_entries[size_t(i)].TypeName == typeName)
            return i;
    return -1;
}

TAttachedPicture TTagEditorPictureList::FromFrame(const TMP3Object &tag, int index, const QString &fileName)
{
    TAttachedPicture picture;
    const TAPICFrame &frame = *tag.ID32->Pictures[size_t(index)];
    // As stored: "No description" is only the getter's word for none.
    picture.Description = frame.Description;
    picture.TypeName = tag.GetPictureTypeName(index);
    picture.Format = tag.GetPictureFileExt(index);
    picture.FileName = fileName;
    picture.SourceIndex = index;
    picture.SourceDigest = frameDigest(frame);
    return picture;
}

bool TTagEditorPictureList::WriteTo(TMP3Object &tag, const QStringList &descriptions,
                                    const QStringList &typeNames) const
{
    // The old frames are taken out first; those no entry claims are dropped when this list goes
    // out of scope.
    auto read = std::move(tag.ID32->Pictures);
    tag.ID32->Pictures.clear();
    bool allEmbedded = true;
    for (int i = 0; i < Count(); ++i) {
        const TAttachedPicture &entry = m_entries[size_t(i)];
        const QString description = descriptions.value(i, entry.Description);
        const int source = entry.SourceIndex;
        // A frame can be claimed once: moving it out leaves null, so a second entry with the same
        // source is embedded from its file.
        if (!entry.Replaced && source >= 0 && size_t(source) < read.size() && read[size_t(source)] &&
            frameDigest(*read[size_t(source)]) == entry.SourceDigest) {
            auto frame = std::move(read[size_t(source)]);
            if (frame->Description != description)
                frame->Description = description;
            tag.ID32->Pictures.push_back(std::move(frame));
            continue;
        }
        const int index = tag.AddPicture() - 1;
        // An unknown type name gives -1 from indexOf and is stored as type 0.
        const int type = std::max<int>(0, int(typeNames.indexOf(entry.TypeName)));
        if (!tag.SetPictureFromFile(index, description, type, entry.Format, entry.FileName)) {
            // Nothing half-made goes into the tag.
            tag.ID32->Pictures.pop_back();
            allEmbedded = false;
        }
    }
    return allEmbedded;
}
