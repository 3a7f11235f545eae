/*
 * Holds the batch lists filled while files are added, the rating and bitrate texts, and two text
 * helpers. Entries stay in the order they were added and are searched from the front. An album is
 * added with its name and GUID first; artist and picture file are filled in later through the
 * GUID.
 */
#include "DataTypesUnit.h"

#include "HelperRoutines.h"

#include <QLocale>

// Indexed directly by the rating, so RatingTexts[3] is "Good"; the caller keeps the index within 0
// to 5.
const char *const RatingTexts[6] = {"", "Bad", "Poor", "Good", "Very Good", "Awesome"};
const char *const BitrateModeTexts[2] = {"CBR", "VBR"};

void TAddTempList::Add(const QString &albumName, const QString &guid)
{
    m_items.append({QString(), albumName, QString(), guid});
}

// The first match wins, so a second entry for the same album is not reached by name. "Abba" and
// "ABBA" count as one album.
int TAddTempList::indexOfAlbum(const QString &albumName) const
{
    const QLocale locale;
    const QString wanted = locale.toUpper(albumName);
    for (int i = 0; i < Count(); ++i) {
        if (locale.toUpper(m_items[i].AlbumName) == wanted)
            return i;
    }
    return -1;
}

int TAddTempList::indexOfGuid(const QString &guid) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[i].Guid == guid)
            return i;
    }
    return -1;
}

bool TAddTempList::ContainsAlbum(const QString &albumName) const
{
    return indexOfAlbum(albumName) >= 0;
}

QString TAddTempList::GetGuidByAlbum(const QString &albumName) const
{
    const int i = indexOfAlbum(albumName);
    return i >= 0 ? m_items[i].Guid : QString();
}

void TAddTempList::SetArtistByGuid(const QString &guid, const QString &artist)
{
    const int i = indexOfGuid(guid);
    if (i >= 0)
        m_items[i].Artist = artist;
}

void TAddTempList::SetPictureFileByGuid(const QString &guid, const QString &fileName)
{
    const int i = indexOfGuid(guid);
    if (i >= 0)
        m_items[i].PictureFile = fileName;
}

bool TAddTempList::HasPictureFile(const QString &guid) const
{
    const int i = indexOfGuid(guid);
    return i >= 0 && !m_items[i].PictureFile.isEmpty();
}

const TAddTempItem &TAddTempList::Items(int index) const
{
    CheckListIndex(index, Count());
    return m_items[index];
}

const TAddTempItem2 &TAddTempList2::Items(int index) const
{
    CheckListIndex(index, Count());
    return m_items[index];
}

const TOldNewIDItem &TOldNewIDList::Items(int index) const
{
    CheckListIndex(index, Count());
    return m_items[index];
}

QString FormatBytesAsMb(quint64 bytes)
{
    QLocale locale;
    // Without this, 1 GB could come out as "1,024.00 Mb" instead of "1024.00 Mb".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(bytes) / 1048576.0, 'f', 2) + QStringLiteral(" Mb");
}

QString EncodeXMLText(const QString &text)
{
    return EscapeXMLText(text);
}
