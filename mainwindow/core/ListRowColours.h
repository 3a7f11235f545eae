#pragma once

#include <QtGlobal>

#include <array>

class RegistryKey;

// The eleven row colours of the file lists, one per tag kind index (0 no tag ..
// 8 the ID3v1 text colour, 9 Ogg Vorbis, 10 subtracks of a mix), as the settings
// dialog stores them: integer colours 0x00BBGGRR, or system colours 0x800000NN.
inline constexpr int ListRowColourCount = 11;
using TListRowColours = std::array<qint32, ListRowColourCount>;

// Value names under "Preferences\Colors", by index.
extern const char *const ListRowColourNames[ListRowColourCount];
inline constexpr int ListColourID3v1Text = 8;
inline constexpr int ListColourMix = 10;

// What a new user sees before the settings dialog stored any colour.
const TListRowColours &DefaultListRowColours();

// Opens HKEY_CURRENT_USER "\Software\Calverin Design\Zelvar2\Preferences\Colors"
// (created when missing) on the given access object and reads the values. A value
// that is missing or not an integer takes its default, so one damaged setting
// never keeps the list from opening. False, the colours unchanged, when the key
// cannot be opened.
bool ReadListRowColours(RegistryKey &registry, TListRowColours &colours);
