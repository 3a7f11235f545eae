#include "ListRowColours.h"

#include "platform/KeyStore.h"

const char *const ListRowColourNames[ListRowColourCount] = {"NoTag", "1",   "2",     "12",  "L",  "1L",
                                                            "2L",    "12L", "TID31", "Ogg", "MIX"};

const TListRowColours &DefaultListRowColours()
{
    // The values the installation brings (the machine-wide settings branch).
    static const TListRowColours defaults = {
        0x00FFFFFF, // no tag
        0x00E6F0FF, // ID3v1
        0x00FFF0E6, // ID3v2
        0x00E6FFE6, // ID3v1, ID3v2
        0x00FFE6FF, // Lyrics3
        0x00E6FFFF, // ID3v1, Lyrics3
        0x00FFFFE6, // ID3v2, Lyrics3
        0x00F0F0F0, // ID3v1, ID3v2, Lyrics3
        0x00808080, // text read from ID3v1
        0x00F0E6FF, // Ogg Vorbis
        0x00FAFAFA, // subtracks of a mix
    };
    return defaults;
}

bool ReadListRowColours(RegistryKey &registry, TListRowColours &colours)
{
    registry.closeKey();
    TListRowColours read = DefaultListRowColours();
    try {
        // A store that cannot take the new key counts as a key that cannot be opened.
        if (!registry.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Colors"),
                              true))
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
