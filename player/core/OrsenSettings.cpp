/*
 * Keeps the player's settings as a property stream in the settings file and as single values in
 * the key store, and supplies the folders and default paths they rely on. A settings file is read
 * and written through one field table, which turns a TOrsenSettings into a Component and back;
 * ReadStore and WriteStore pass that through PlaylistStore. Several key store lookups fall back to
 * a default when nothing is stored. The strings file is found by joining a key store value with
 * the language folder.
 */
#include "OrsenSettings.h"

#include "PublishedProperties.h"

#include "foundation/core/LanguageManager.h"
#include "foundation/core/RegZelvar.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ComponentStream;
using namespace PublishedProperties;

namespace {

const QString kOrsenProgram = QStringLiteral("Orsen");

// Marks the two properties that the table leaves to callbacks in toComponent and fromComponent.
// Both callbacks test for kSettingsSkinDirectory and take anything else as NotifyClients, so a
// third value needs its own branch in each.
enum SettingsSpecial : int { kSettingsSkinDirectory = 1, kSettingsNotifyClients };

// The table passes these texts without numbers, so a name's place in the list ties it to the
// enumeration: FSOUND_OUTPUT_NOSOUND is at 0, FSOUND_OUTPUT_WINMM at 1. Keep the order; the three
// name lists below follow the same rule.
const QStringList &outputTypeNames()
{
    static const QStringList names = {QStringLiteral("FSOUND_OUTPUT_NOSOUND"),
                                      QStringLiteral("FSOUND_OUTPUT_WINMM"),
                                      QStringLiteral("FSOUND_OUTPUT_DSOUND"),
                                      QStringLiteral("FSOUND_OUTPUT_A3D"),
                                      QStringLiteral("FSOUND_OUTPUT_OSS"),
                                      QStringLiteral("FSOUND_OUTPUT_ESD"),
                                      QStringLiteral("FSOUND_OUTPUT_ALSA"),
                                      QStringLiteral("FSOUND_OUTPUT_ASIO"),
                                      QStringLiteral("FSOUND_OUTPUT_XBOX"),
                                      QStringLiteral("FSOUND_OUTPUT_PS2"),
                                      QStringLiteral("FSOUND_OUTPUT_MAC"),
                                      QStringLiteral("FSOUND_OUTPUT_GC"),
                                      QStringLiteral("FSOUND_OUTPUT_NOSOUND_NONREALTIME")};
    return names;
}

const QStringList &mixerNames()
{
    static const QStringList names = {QStringLiteral("FSOUND_MIXER_AUTODETECT"),
                                      QStringLiteral("FSOUND_MIXER_BLENDMODE"),
                                      QStringLiteral("FSOUND_MIXER_MMXP5"),
                                      QStringLiteral("FSOUND_MIXER_MMXP6"),
                                      QStringLiteral("FSOUND_MIXER_QUALITY_AUTODETECT"),
                                      QStringLiteral("FSOUND_MIXER_QUALITY_FPU"),
                                      QStringLiteral("FSOUND_MIXER_QUALITY_MMXP5"),
                                      QStringLiteral("FSOUND_MIXER_QUALITY_MMXP6"),
                                      QStringLiteral("FSOUND_MIXER_MONO"),
                                      QStringLiteral("FSOUND_MIXER_QUALITY_MONO"),
                                      QStringLiteral("FSOUND_MIXER_MAX")};
    return names;
}

const QStringList &windowStateNames()
{
    static const QStringList names = {QStringLiteral("wsNormal"), QStringLiteral("wsMinimized"),
                                      QStringLiteral("wsMaximized")};
    return names;
}

const QStringList &displayModeNames()
{
    static const QStringList names = {QStringLiteral("pdmRemainingTotal"), QStringLiteral("pdmElapsedTotal"),
                                      QStringLiteral("pdmElapsedRemaining")};
    return names;
}

const QString &settingsWhat()
{
    static const QString what = QStringLiteral("settings file");
    return what;
}

void ensureFolderLogged(const QString &folder)
{
    if (!AppFolders::ensureFolder(folder))
        Log(QStringLiteral("Cannot create the folder ") + folder, LogLevel::Warning);
}

} // namespace

// The table lives with the class's friend, so it may name the private fields.
struct TOrsenSettingsStream {
    // Built at the first call and then shared by reading and writing, so a property added here
    // takes part in both. The texts are the names used in the file, so even a spelling such as
    // Continious has to stay for existing files to be understood.
    static const ClassFields<TOrsenSettings> &fields()
    {
        using S = TOrsenSettings;
        // clang-format off
        static const ClassFields<S> table{TOrsenSettings::ClassName(), {
            textField<S>(QStringLiteral("ActiveSkin1"), &S::ActiveSkin1),
            textField<S>(QStringLiteral("ActiveSkin2"), &S::ActiveSkin2),
            enumerationField<S>(QStringLiteral("OutputType"), &S::OutputType, outputTypeNames()),
            int32Field<S>(QStringLiteral("DriverIndex"), &S::DriverIndex),
            enumerationField<S>(QStringLiteral("Mixer"), &S::Mixer, mixerNames()),
            int32Field<S>(QStringLiteral("OutputRate"), &S::OutputRate),
            int32Field<S>(QStringLiteral("BufferSize"), &S::BufferSize),
            booleanField<S>(QStringLiteral("FadeWhenClosing"), &S::FadeWhenClosing),
            int32Field<S>(QStringLiteral("PLMTop"), &S::PLMTop),
            int32Field<S>(QStringLiteral("PLMLeft"), &S::PLMLeft),
            int32Field<S>(QStringLiteral("PLMHeight"), &S::PLMHeight),
            int32Field<S>(QStringLiteral("PLMWidth"), &S::PLMWidth),
            enumerationField<S>(QStringLiteral("PLMWindowState"), &S::PLMWindowState, windowStateNames()),
            booleanField<S>(QStringLiteral("UseOwnImage"), &S::UseOwnImage),
            textField<S>(QStringLiteral("OwnImagePath"), &S::OwnImagePath),
            textField<S>(QStringLiteral("NowPlayingFormat"), &S::NowPlayingFormat),
            textField<S>(QStringLiteral("LastAddDirPath"), &S::LastAddDirPath),
            textField<S>(QStringLiteral("LastAddFilesPath"), &S::LastAddFilesPath),
            textField<S>(QStringLiteral("LastImportPath"), &S::LastImportPath),
            byteField<S>(QStringLiteral("ExportType"), &S::ExportType),
            booleanField<S>(QStringLiteral("ExportRelative"), &S::ExportRelative),
            booleanField<S>(QStringLiteral("ExportExtraInfo"), &S::ExportExtraInfo),
            textField<S>(QStringLiteral("LastExportPath"), &S::LastExportPath),
            booleanField<S>(QStringLiteral("UseTransparency"), &S::UseTransparency),
            byteField<S>(QStringLiteral("OpacityValue"), &S::OpacityValue),
            booleanField<S>(QStringLiteral("ScreenSnap"), &S::ScreenSnap),
            booleanField<S>(QStringLiteral("RepeatPlaylist"), &S::RepeatPlaylist),
            booleanField<S>(QStringLiteral("ShowLines"), &S::ShowLines),
            booleanField<S>(QStringLiteral("PlayerOnTop"), &S::PlayerOnTop),
            booleanField<S>(QStringLiteral("PlaylistManagerOnTop"), &S::PlaylistManagerOnTop),
            // FilenameToTagTemplatePath is read only and never stored.
            booleanField<S>(QStringLiteral("ShowTrackNumber"), &S::ShowTrackNumber),
            int32Field<S>(QStringLiteral("MainFormTop"), &S::MainFormTop),
            int32Field<S>(QStringLiteral("MainFormLeft"), &S::MainFormLeft),
            enumerationField<S>(QStringLiteral("TimeMode"), &S::TimeMode, displayModeNames()),
            textField<S>(QStringLiteral("ActivePlaylistName"), &S::ActivePlaylistName),
            specialField<S>(QStringLiteral("SkinDirectory"), kSettingsSkinDirectory),
            textField<S>(QStringLiteral("TempDirectory"), &S::TempDirectory),
            booleanField<S>(QStringLiteral("UseFilenameToTag"), &S::UseFilenameToTag),
            byteField<S>(QStringLiteral("PictureType"), &S::PictureType),
            booleanField<S>(QStringLiteral("PicturesInPLM"), &S::PicturesInPLM),
            specialField<S>(QStringLiteral("NotifyClients"), kSettingsNotifyClients),
            booleanField<S>(QStringLiteral("Minimized"), &S::Minimized),
            booleanField<S>(QStringLiteral("QuickFilter"), &S::QuickFilter),
            booleanField<S>(QStringLiteral("Continious"), &S::Continious),
            booleanField<S>(QStringLiteral("PlaylistManager"), &S::PlaylistManager),
            booleanField<S>(QStringLiteral("Random"), &S::Random),
            byteField<S>(QStringLiteral("Volume"), &S::Volume),
            booleanField<S>(QStringLiteral("PopupHints"), &S::PopupHints),
        }};
        // clang-format on
        return table;
    }

    // The writer asks the getters, as the file has always been written: the skins
    // folder is filled in when empty, NotifyClients is always True.
    static Component toComponent(TOrsenSettings &settings)
    {
        // Asked before the fields are written, since the getter may store the default folder in
        // settings; that is also why settings is not const here.
        const QString skins = settings.SkinDirectory();
        Component root;
        root.className = TOrsenSettings::ClassName();
        root.properties = writeFields(fields(), settings, [&](int special) -> std::optional<Value> {
            if (special == kSettingsSkinDirectory)
                return skins.isEmpty()
                           ? std::nullopt
                           : std::optional<Value>(Value::text(skins, TextForm::AsciiOrUtf8OrWide));
            return Value::boolean(settings.NotifyClients());
        });
        return root;
    }

    // Fills settings from a parsed file, all or nothing. The root's class is checked first; then
    // the properties go into a copy, which replaces settings only when nothing has thrown. Since
    // the copy starts from the current values, a property that readFields does not set keeps the
    // value it had.
    static void fromComponent(const Component &root, TOrsenSettings &settings)
    {
        if (root.className != TOrsenSettings::ClassName())
            throw Error(QStringLiteral("Not a settings file: its root is a %1, not a %2")
                            .arg(root.className, TOrsenSettings::ClassName()));
        // Read aside first, so a bad file changes nothing.
        TOrsenSettings read = settings;
        readFields(fields(), root.properties, read,
                   [&](int special, const Property &p, const QString &owner) {
                       if (special == kSettingsSkinDirectory)
                           read.m_skinDirectory = expectText(p, owner);
                       else
                           read.m_notifyClients = expectBoolean(p, owner);
                   });
        settings = read;
    }
};

// Fills the member when it is found empty, so asking can change the object; later calls return the
// stored folder. A non-empty folder read from a file wins over the default.
QString TOrsenSettings::SkinDirectory()
{
    if (m_skinDirectory.isEmpty())
        m_skinDirectory = OrsenFolders::SkinsFolder();
    return m_skinDirectory;
}

// Looked up in the key store at each call and not held as a member, so SetDefaults has nothing to
// set for it.
QString TOrsenSettings::FilenameToTagTemplatePath()
{
    return OrsenRegistry::ReadFilenameToTagTemplatePath();
}

QString TOrsenSettings::DefaultNowPlayingFormat()
{
    return QStringLiteral("Artist: %artist%\r\nTitle: %title%\r\nRemix: %remix%\r\nGenre: %genre%\r\n"
                          "Track: %track%\r\nYear: %year%\r\nPath: %path%\r\nFilename: %filename%");
}

// Covers every field of the table, so a field added there needs its line here as well. The call
// also reaches the disk: asking for the temp folder tries to create it and writes to the log.
void TOrsenSettings::SetDefaults()
{
    const QString skins = OrsenFolders::SkinsFolder();
    // The same path as OrsenRegistry::BaseSkinFile(), which spells it out separately; change the
    // two together.
    ActiveSkin1 = skins + QStringLiteral("/BaseSkin.osp");
    ActiveSkin2 = skins + QStringLiteral("/mini.osp");
    OutputType = FSOUND_OUTPUT_WINMM;
    DriverIndex = 0;
    Mixer = FSOUND_MIXER_AUTODETECT;
    OutputRate = 44100;
    BufferSize = 200;
    FadeWhenClosing = true;
    PLMTop = 0;
    PLMLeft = 0;
    PLMHeight = 300;
    PLMWidth = 400;
    PLMWindowState = wsNormal;
    UseOwnImage = false;
    OwnImagePath.clear();
    NowPlayingFormat = DefaultNowPlayingFormat();
    LastAddDirPath.clear();
    LastAddFilesPath.clear();
    LastImportPath.clear();
    ExportType = 0;
    ExportRelative = false;
    ExportExtraInfo = false;
    LastExportPath.clear();
    UseTransparency = false;
    OpacityValue = 255;
    ScreenSnap = true;
    RepeatPlaylist = false;
    ShowLines = true;
    PlayerOnTop = false;
    PlaylistManagerOnTop = false;
    ShowTrackNumber = false;
    MainFormTop = 0;
    MainFormLeft = 0;
    TimeMode = pdmRemainingTotal;
    ActivePlaylistName.clear();
    // The installed skins folder is read-only and there already; only asked for.
    m_skinDirectory = skins;
    TempDirectory = OrsenFolders::GetOrsenTempFolder();
    UseFilenameToTag = true;
    PictureType = 3;
    PicturesInPLM = true;
    m_notifyClients = true;
    Minimized = false;
    QuickFilter = false;
    Continious = true;
    PlaylistManager = true;
    Random = false;
    Volume = 192;
    PopupHints = true;
}

namespace OrsenSettingsStream {

QByteArray WriteBytes(TOrsenSettings &settings)
{
    return writeResource(TOrsenSettingsStream::toComponent(settings));
}

// Parses the whole resource before fromComponent sees it, so bytes that fail to parse leave
// settings as they were, just as a wrong root class does.
void ReadBytes(QByteArrayView bytes, TOrsenSettings &settings)
{
    TOrsenSettingsStream::fromComponent(readResource(bytes), settings);
}

} // namespace OrsenSettingsStream

// PlaylistStore hands the file's bytes to the callback, where ReadBytes either fills settings
// completely or throws and leaves them alone.
void ReadStore(const QString &fileName, TOrsenSettings &settings, TStoreIdentity *identity)
{
    PlaylistStore::ReadFile(
        fileName, settingsWhat(),
        [&](QByteArrayView bytes) { OrsenSettingsStream::ReadBytes(bytes, settings); }, identity);
}

void WriteStore(const QString &fileName, TOrsenSettings &settings, const TStoreIdentity *expected,
                TStoreIdentity *written)
{
    PlaylistStore::WriteFile(
        fileName, settingsWhat(), TOrsenSettingsStream::toComponent(settings),
        [](QByteArrayView bytes) {
            // Reads the bytes back into a scratch object: bytes that ReadBytes cannot take throw
            // here, and the caller's settings stay out of it.
            TOrsenSettings check;
            OrsenSettingsStream::ReadBytes(bytes, check);
        },
        expected, written);
}

// --- the key store ---------------------------------------------------------------

namespace OrsenRegistry {

// Holds no root name, as the hive is chosen by whoever opens the key: CurrentUser in
// readOrsenValue and writeOrsenValue, LocalMachine in PlayerStorePath.
QString OrsenKey()
{
    return QStringLiteral("\\Software\\Calverin Design\\Orsen");
}

namespace {

// Gives an empty text when the key cannot be opened, so callers see a missing key and an empty
// value alike and can treat both as not set.
QString readOrsenValue(const QString &name)
{
    RegistryKey reg(RegistryHive::CurrentUser, true);
    if (!reg.openKeyReadOnly(OrsenKey()))
        return QString();
    return reg.readString(name);
}

// Reports a key that cannot be opened only in the log; callers get no result and go on. That way
// ReadOrsenSkinFile still returns its default skin.
void writeOrsenValue(const QString &name, const QString &value)
{
    RegistryKey reg(RegistryHive::CurrentUser);
    if (!reg.openKey(OrsenKey(), true)) {
        Log(QStringLiteral("Cannot open ") + OrsenKey() + QStringLiteral(" to write ") + name,
            LogLevel::Error);
        return;
    }
    reg.writeString(name, value);
}

} // namespace

QString ReadOrsenLanguageFile()
{
    return readOrsenValue(QStringLiteral("Language"));
}

void WriteOrsenLanguageFile(const QString &file)
{
    writeOrsenValue(QStringLiteral("Language"), file);
}

QString BaseSkinFile()
{
    return OrsenFolders::SkinsFolder() + QStringLiteral("/BaseSkin.osp");
}

// Reading can write: when no skin is stored, the base skin's path is stored for the current user
// and returned. A stored path is returned as it is, without looking for the file.
QString ReadOrsenSkinFile()
{
    const QString stored = readOrsenValue(QStringLiteral("Skin"));
    if (!stored.isEmpty())
        return stored;
    const QString skin = BaseSkinFile();
    WriteOrsenSkinFile(skin);
    return skin;
}

void WriteOrsenSkinFile(const QString &file)
{
    writeOrsenValue(QStringLiteral("Skin"), file);
}

QString ReadPlaylistPath()
{
    return readOrsenValue(QStringLiteral("PlaylistPath"));
}

// The first non-empty value wins: the user's own PlaylistPath, then the machine-wide one, then
// playlists.ops in the data folder. With no user value and a machine value of /srv/a.ops, the
// result is /srv/a.ops. The default is not written back, so a machine-wide value set later still
// takes effect.
QString PlayerStorePath()
{
    const QString stored = ReadPlaylistPath();
    if (!stored.isEmpty())
        return stored;
    RegistryKey machine(RegistryHive::LocalMachine, true);
    if (machine.openKeyReadOnly(OrsenKey())) {
        const QString machineWide = machine.readString(QStringLiteral("PlaylistPath"));
        if (!machineWide.isEmpty())
            return machineWide;
    }
    return AppFolders::dataFolder(kOrsenProgram) + QStringLiteral("/playlists.ops");
}

// The default folder is used only when the key cannot be opened; when it opens, Template Path is
// returned as read. The Begin and End entries bracket the lookup in the log, so an added early
// return would leave the pair open.
QString ReadFilenameToTagTemplatePath()
{
    Log(QStringLiteral("Get FN2T Path"), LogLevel::Begin);
    // Used for the log alone; the key opened below is spelled out again without HKCU, since the
    // hive is given to RegistryKey.
    const QString key = QStringLiteral("HKCU\\Software\\Calverin Design\\Zelvar2\\Wizards\\FN2T");
    QString result;
    RegistryKey reg(RegistryHive::CurrentUser, true);
    if (reg.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Wizards\\FN2T"))) {
        Log(key + QStringLiteral(" found"), LogLevel::Info);
        result = reg.readString(QStringLiteral("Template Path"));
        Log(QStringLiteral("Result: ") + result, LogLevel::Info);
    } else {
        Log(key + QStringLiteral(" NOT found"), LogLevel::Warning);
        result = TRegZelvar::AddTrailingBackslash(TRegZelvar::defaultDataSubfolder(QStringLiteral("fn2t")));
        Log(QStringLiteral("Using default: ") + result, LogLevel::Info);
    }
    Log(QStringLiteral("Get FN2T Path"), LogLevel::End);
    return result;
}

QString ReadOrsenText(const QString &valueName)
{
    return readOrsenValue(valueName);
}

} // namespace OrsenRegistry

// --- folders ---------------------------------------------------------------------

namespace OrsenFolders {

// Only builds the path; GetOrsenDataFolder is the one that tries to create the folder.
QString SettingsFile()
{
    return AppFolders::dataFolder(kOrsenProgram) + QStringLiteral("/orsen.osf");
}

QString SkinsFolder()
{
    return AppFolders::resourcesFolder() + QStringLiteral("/skins");
}

// Returns the folder with a trailing slash, so a file name can be added directly, and does so even
// when the folder could not be created. Each call tries to create it again, so a folder deleted in
// the meantime can come back.
QString GetOrsenTempFolder()
{
    Log(QStringLiteral("Get Temp Path"), LogLevel::Begin);
    const QString folder = AppFolders::cacheFolder(kOrsenProgram) + QLatin1Char('/');
    ensureFolderLogged(folder);
    Log(folder, LogLevel::Info);
    Log(QStringLiteral("Get Temp Path"), LogLevel::End);
    return folder;
}

// Deletes the files directly in the cache folder, dot files included thanks to QDir::Hidden, and
// leaves subfolders alone. A file that cannot be deleted is logged and the loop goes on; a missing
// folder gives an empty list, so nothing happens.
void ClearOrsenTempFolder()
{
    QDir folder(AppFolders::cacheFolder(kOrsenProgram));
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        if (!QFile::remove(file.absoluteFilePath()))
            Log(QStringLiteral("Cannot delete ") + file.absoluteFilePath(), LogLevel::Warning);
    }
}

// Same pattern as GetOrsenTempFolder, for the data folder that also holds orsen.osf. In the log it
// appears as Get Column Path.
QString GetOrsenDataFolder()
{
    Log(QStringLiteral("Get Column Path"), LogLevel::Begin);
    const QString folder = AppFolders::dataFolder(kOrsenProgram) + QLatin1Char('/');
    ensureFolderLogged(folder);
    Log(folder, LogLevel::Info);
    Log(QStringLiteral("Get Column Path"), LogLevel::End);
    return folder;
}

} // namespace OrsenFolders

// Finds the strings file in two steps: the key store names an index file, and the index names a
// strings file in the language folder. An index naming german.etf gives that file's path there if
// it exists. If a step fails, the default index is stored for the next call and the path of
// native.etf is returned now.
QString ResolveOrsenStringsFile()
{
    const QString languages = TLanguageManager::LanguageFolder() + QLatin1Char('/');
    const QString index = OrsenRegistry::ReadOrsenLanguageFile();
    QString stringsName;
    QString resourcesName;
    // The order matters: ReadLanguageIndex fills stringsName, so the tests of that name have to
    // follow it. resourcesName is passed only because the call asks for it.
    if (!index.isEmpty() && QFileInfo(index).isFile() &&
        TLanguageManager::ReadLanguageIndex(index, stringsName, resourcesName) && !stringsName.isEmpty() &&
        QFileInfo(languages + stringsName).isFile())
        return languages + stringsName;
    Log(QStringLiteral("Language file not found: ") + index + QStringLiteral(", using native.etf"),
        LogLevel::Warning);
    OrsenRegistry::WriteOrsenLanguageFile(TLanguageManager::DefaultLanguageIndexFile());
    return languages + QStringLiteral("native.etf");
}
