/*
 * Supplies compile-time values only, with nothing to set up before use; being inline, they can be
 * included by several units without clashing definitions. Some numbers are compared whole, others
 * are combined as bits. The texts are either names matched against data stored in tags or messages
 * for the user. Getters, setters and delete methods find a stored frame through the same name
 * constant, so they agree only while they share it.
 */
#pragma once

#include <QtGlobal>

// Constants of the audio-file object: type codes, presence bits, the own
// user-text and compatibility-comment names, and its message texts.
namespace MP3ObjectConst {

// FileTypeCode
inline constexpr quint8 kTypeMPEG = 0;
inline constexpr quint8 kTypeMusepack = 1;
inline constexpr quint8 kTypeOggVorbis = 2;
inline constexpr quint8 kTypeWMA = 3;

// TagPresence bits
inline constexpr quint8 kHasID31 = 1;
// Each presence value is one bit, so they add up: ID3v1 together with Lyrics3 is 1 + 4 = 5, and
// all three give 7.
inline constexpr quint8 kHasID32 = 2;
inline constexpr quint8 kHasLyrics3 = 4;

// GetTagKind / GetTagPresence for the formats without ID3 tags
inline constexpr quint8 kTagKindVorbis = 9;
// Both kinds lie above 7, the highest sum of the presence bits, but they share low bits with them
// (9 & 1 is 1, 10 & 2 is 2). Compare them whole before testing bits.
inline constexpr quint8 kTagKindWMA = 10;

// MPEG channel-mode codes, used for every format
inline constexpr quint8 kChannelStereo = 0;
inline constexpr quint8 kChannelJointStereo = 1;
inline constexpr quint8 kChannelDual = 2;
inline constexpr quint8 kChannelMono = 3;
// Lies outside 0 to 3, the range of the two-bit mode field in an MPEG frame header.
inline constexpr quint8 kChannelUnknown = 4;

// In bytes: 5 * 1024 * 1024, the 5Mb that kMsgLowDiskSpace speaks of.
inline constexpr qint64 kSaveMargin = 5242880;

// These names are stored in the files as frame descriptions. Changing one would leave values
// already saved under the old name unfound.
inline constexpr const char *kUserTextRating = "#Zelvar2 Rating";
inline constexpr const char *kUserTextReleaseType = "#Zelvar2 ReleaseType";
inline constexpr const char *kUserTextPartOfSeries = "#Zelvar2 PartOfSeries";
inline constexpr const char *kUserTextAlbumID = "#Zelvar2 AlbumID";
inline constexpr const char *kUserTextMixTag = "#Zelvar2 MixTag";

inline constexpr const char *kMMTempo = "MusicMatch_Tempo";
inline constexpr const char *kMMMood = "MusicMatch_Mood";
inline constexpr const char *kMMSituation = "MusicMatch_Situation";
inline constexpr const char *kMMPreference = "MusicMatch_Preference";
inline constexpr const char *kMMBio = "MusicMatch_Bio";
inline constexpr const char *kSongsDBPreference = "Zazov-OD_Preference";

inline constexpr const char *kMsgNoMPEGData = "Hey.. No MPEG data!";
inline constexpr const char *kMsgWriteProtected =
    "Couldn't save file:\r\r%1\r\rThe file is write protected, and Zelvar couldn't override that.\r\r"
    "Possible reasons for this is that the file might be placed on an CD-ROM";
inline constexpr const char *kMsgSaveError = "MP3Object: SaveFile Error: \r";
inline constexpr const char *kMsgWipeError = "MP3Object: SaveFile Error (Wipe): \r";
inline constexpr const char *kMsgAllocError = "MP3Object: Error allocating memory for MPEG data,";
inline constexpr const char *kMsgReadZero = "Couldnt read the file. 0 bytes read.";
inline constexpr const char *kMsgWriteZero = "Couldn't save the file. 0 bytes written.";
inline constexpr const char *kMsgLyrics3Decode =
    "Error decoding Lyrics 3 tag in file:\r\r%1\r\rIt is recomended that you remove the Lyrics tag";
inline constexpr const char *kMsgEmbedPicture = "Error embedding attached picture.\r\rFile: %1\r\rError: %2";
inline constexpr const char *kMsgExtractPicture = "Error extracting attached picture.\r\nError: ";
// Fill order matters: %1 is the volume, %2 the free bytes, %3 the required bytes.
inline constexpr const char *kMsgLowDiskSpace =
    "You have to little discspace free on volume %1.\r\rThe drive has %2 bytes free,\rand %3 bytes was "
    "required.\r\rZelvar2 also needs at least 5Mb of free\rdisc space to work with.\r\rThe current work could "
    "not be saved.";
inline constexpr const char *kNoDescription = "No description";

} // namespace MP3ObjectConst
