#pragma once

// The player's preferences: one settings object saved as "orsen.osf" (the layout of
// the playlist store, root class "TOrsenSettings"), three values of the key store
// under HKCU "Software\Calverin Design\Orsen", one value of the main program's
// settings, and the player's working folders.

#include "player/core/PlaylistStore.h"

#include <QString>
#include <QStringList>

// Enumerations of the settings file; the numbers are what the sound engine and the
// windows take, the names what the file holds.
enum TFSoundOutputTypes : quint8 {
    FSOUND_OUTPUT_NOSOUND,
    FSOUND_OUTPUT_WINMM,
    FSOUND_OUTPUT_DSOUND,
    FSOUND_OUTPUT_A3D,
    FSOUND_OUTPUT_OSS,
    FSOUND_OUTPUT_ESD,
    FSOUND_OUTPUT_ALSA,
    FSOUND_OUTPUT_ASIO,
    FSOUND_OUTPUT_XBOX,
    FSOUND_OUTPUT_PS2,
    FSOUND_OUTPUT_MAC,
    FSOUND_OUTPUT_GC,
    FSOUND_OUTPUT_NOSOUND_NONREALTIME
};
enum TFSoundMixerTypes : quint8 {
    FSOUND_MIXER_AUTODETECT,
    FSOUND_MIXER_BLENDMODE,
    FSOUND_MIXER_MMXP5,
    FSOUND_MIXER_MMXP6,
    FSOUND_MIXER_QUALITY_AUTODETECT,
    FSOUND_MIXER_QUALITY_FPU,
    FSOUND_MIXER_QUALITY_MMXP5,
    FSOUND_MIXER_QUALITY_MMXP6,
    FSOUND_MIXER_MONO,
    FSOUND_MIXER_QUALITY_MONO,
    FSOUND_MIXER_MAX
};
enum TWindowState : quint8 { wsNormal, wsMinimized, wsMaximized };
enum TPlayerDisplayMode : quint8 { pdmRemainingTotal, pdmElapsedTotal, pdmElapsedRemaining };

// A new object holds zeros, False and empty texts; SetDefaults gives the player's
// defaults. Reading a file over it changes only what the file holds, so texts left
// out of the file (empty ones) keep the values they had.
class TOrsenSettings {
public:
    // The published properties in file order. Enumerations are kept as their number.
    QString ActiveSkin1;
    QString ActiveSkin2;
    quint8 OutputType = FSOUND_OUTPUT_NOSOUND; // TFSoundOutputTypes
    qint32 DriverIndex = 0;
    quint8 Mixer = FSOUND_MIXER_AUTODETECT; // TFSoundMixerTypes
    qint32 OutputRate = 0;
    qint32 BufferSize = 0;
    bool FadeWhenClosing = false;
    qint32 PLMTop = 0;
    qint32 PLMLeft = 0;
    qint32 PLMHeight = 0;
    qint32 PLMWidth = 0;
    quint8 PLMWindowState = wsNormal; // TWindowState
    bool UseOwnImage = false;
    QString OwnImagePath;
    QString NowPlayingFormat;
    QString LastAddDirPath;
    QString LastAddFilesPath;
    QString LastImportPath;
    quint8 ExportType = 0; // 0 M3U, 1 PLS, 2 BPL
    bool ExportRelative = false;
    bool ExportExtraInfo = false;
    QString LastExportPath;
    bool UseTransparency = false;
    quint8 OpacityValue = 0;
    bool ScreenSnap = false;
    bool RepeatPlaylist = false;
    bool ShowLines = false;
    bool PlayerOnTop = false;
    bool PlaylistManagerOnTop = false;
    // FilenameToTagTemplatePath: see the reader below; never stored.
    bool ShowTrackNumber = false;
    qint32 MainFormTop = 0;
    qint32 MainFormLeft = 0;
    quint8 TimeMode = pdmRemainingTotal; // TPlayerDisplayMode
    QString ActivePlaylistName;
    // SkinDirectory: through its accessors.
    QString TempDirectory;
    bool UseFilenameToTag = false;
    quint8 PictureType = 0; // ID3v2 picture type of the now-playing picture
    bool PicturesInPLM = false;
    // NotifyClients: through its accessors.
    bool Minimized = false;
    bool QuickFilter = false;
    bool Continious = false;
    bool PlaylistManager = false;
    bool Random = false;
    quint8 Volume = 0;
    bool PopupHints = false;

    // The skins folder; asked while empty it becomes the resources' "skins".
    QString SkinDirectory();
    void SetSkinDirectory(const QString &value) { m_skinDirectory = value; }
    // Always true: the clients are always told. The value set is kept and never used.
    bool NotifyClients() const { return true; }
    void SetNotifyClients(bool value) { m_notifyClients = value; }
    // The main program's folder of file-name-to-tag templates, read on every call.
    static QString FilenameToTagTemplatePath();

    // The defaults; creates the temp and skins folders when missing.
    void SetDefaults();

    static QString DefaultNowPlayingFormat();
    static QString ClassName() { return QStringLiteral("TOrsenSettings"); }

private:
    friend struct TOrsenSettingsStream;
    QString m_skinDirectory;
    bool m_notifyClients = false;
};

// The settings file through the store's rules (PlaylistStore.h): all or nothing,
// bytes that are no settings file kept aside as "<file>.bad" (EStoreUnreadable),
// written atomically. Throw ComponentStream::Error.
void ReadStore(const QString &fileName, TOrsenSettings &settings, TStoreIdentity *identity = nullptr);
void WriteStore(const QString &fileName, TOrsenSettings &settings, const TStoreIdentity *expected = nullptr,
                TStoreIdentity *written = nullptr);

namespace OrsenSettingsStream {
QByteArray WriteBytes(TOrsenSettings &settings);
// Throws ComponentStream::Error; the settings are unchanged then.
void ReadBytes(QByteArrayView bytes, TOrsenSettings &settings);
} // namespace OrsenSettingsStream

// The key store's values of the player and its folders. Reads open keys read-only
// and answer empty (or the stated default) when a key is missing; writes create it.
namespace OrsenRegistry {

QString OrsenKey(); // "\Software\Calverin Design\Orsen"

// "Language": the language index file of the player.
QString ReadOrsenLanguageFile();
void WriteOrsenLanguageFile(const QString &file);
// "Skin"; missing or empty, the base skin is written back and answered.
QString ReadOrsenSkinFile();
void WriteOrsenSkinFile(const QString &file);
QString BaseSkinFile(); // resources' "skins/BaseSkin.osp"
// "PlaylistPath", which the player never writes; empty when not set. The playlist
// object reads it so.
QString ReadPlaylistPath();
// The player's store file: "PlaylistPath", or when that is empty the machine-wide
// value, and without one the data folder's "playlists.ops".
QString PlayerStorePath();
// The main program's "Wizards\FN2T" "Template Path"; without the key, the main
// program's own default.
QString ReadFilenameToTagTemplatePath();
// Machine-wide texts of the player ("Home Page", "Mail Address"), read from the
// user's copy of them; empty when missing.
QString ReadOrsenText(const QString &valueName);

} // namespace OrsenRegistry

namespace OrsenFolders {

QString SettingsFile(); // "orsen.osf" in the player's data folder
QString SkinsFolder();  // the resources' "skins"
// The player's temporary files (cache folder), ending in '/', created when missing.
QString GetOrsenTempFolder();
// Deletes every file of the temp folder (not its subfolders).
void ClearOrsenTempFolder();
// The column files' folder (data folder), ending in '/', created when missing.
QString GetOrsenDataFolder();

} // namespace OrsenFolders

// The strings file of the player's language: the "Language" index's strings file
// from the languages folder. A missing index (or strings file) gives "native.etf",
// and the default index is written back to "Language".
QString ResolveOrsenStringsFile();
