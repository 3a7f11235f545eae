#include "ListRowColours.h"

#include "platform/KeyStore.h"

const char *const ListRowColourNames[ListRowColourCount] = {"NoTag", "1",  "2",     "12",  "L",  "1L",
                                                            "2L",    "12L", "TID31", "Ogg", "MIX"};

const TListRowColours &DefaultListRowColours()
{
    // Pale tints that tell the tag states apart without hiding the text; the
    // ID3v1 entry is a text colour.
    static const TListRowColours defaults = {
        0x00E0E0FF, // no tag: pale red
        0x00D8F4FF, // ID3v1 only: pale amber
        0x00FFFFFF, // ID3v2
        0x00FFFFFF, // ID3v1 and ID3v2
        0x00FFF0E8, // Lyrics3: pale blue
        0x00F0ECF8, // ID3v1, Lyrics3
        0x00FFF8F0, // ID3v2, Lyrics3
        0x00FFF8F0, // ID3v1, ID3v2, Lyrics3
        0x00A00000, // text from ID3v1: dark blue
        0x00E8FFF0, // Ogg Vorbis: pale green
        0x00F0E6F0, // subtracks of a mix: pale violet
    };
    return defaults;
}

bool ReadListRowColours(RegistryKey &registry, TListRowColours &colours)
{
    registry.closeKey();
    TListRowColours read = DefaultListRowColours();
    try {
        // A store that cannot take the new key counts as a key that cannot be opened.
        if (!registry.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Colors"), true))
            return false;
        for (int i = 0; i < ListRowColourCount; ++i) {
            const QString name = QString::fromLatin1(ListRowColourNames[i]);
            if (registry.valueExists(name) && registry.valueType(name) == RegValueType::DWord)
                read[i] = registry.readInteger(name);
        }
    } catch (const ERegistryException &) {
        registry.closeKey();
        return false;
    }
    registry.closeKey();
    colours = read;
    return true;
}
