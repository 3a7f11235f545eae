/*
 * Gives typed access to the program's settings in a registry-like key store and supplies a default
 * where a value is missing. The accessors generated from the catalogue and most of the handwritten
 * getters build a full key and pass through a few Read and Write methods, which reopen one shared
 * FRegistry object on each call. Reading is not free of side effects: a missing value is stored
 * with its default, and several path getters create their folder. The proxy password is the
 * exception, as its text is kept in a secret store with a marker in the settings. The last helpers
 * use key objects of their own.
 */
#include "RegZelvar.h"

#include "MessageService.h"
#include "SecretStore.h"

#include "platform/AppFolders.h"
#include "platform/CheckedSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <limits>

namespace {

QString kProgram()
{
    return QStringLiteral("Zelvar2");
}
QString kProxySecret()
{
    return QStringLiteral("Proxy PWD");
}

// A function-local static is built on first use, so it can be set or read during start-up
// regardless of initialisation order. It is shared by all TRegZelvar objects.
TRegZelvar::ErrorReporter &settingsErrorReporter()
{
    static TRegZelvar::ErrorReporter reporter;
    return reporter;
}

TRegZelvar::ScreenSizeProvider &screenSizeProvider()
{
    static TRegZelvar::ScreenSizeProvider provider;
    return provider;
}

void reportSettingsError(const QString &text)
{
    // A reporter that was never set tests false, and the message then goes to the shared service.
    if (settingsErrorReporter()) {
        settingsErrorReporter()(text);
        return;
    }
    // The shared service also keeps unattended runs free of boxes.
    MessageService::ShowError(text);
}

// Integer text as the design's conversion reads it: optional sign, decimal, or
// hexadecimal after "$" or "0x".
bool toInteger(const QString &text, qint32 *out)
{
    // Works on a trimmed copy, taking off the sign first and the base prefix second. So "-$10" is
    // read as minus hexadecimal 10, which is -16, while "$-10" is refused.
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        s.remove(0, 1);
        base = 16;
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        s.remove(0, 2);
        base = 16;
    }
    // Catches a bare sign or prefix, which leaves nothing to convert, and a second sign as in
    // "+-5", which toLongLong would otherwise accept.
    if (s.isEmpty() || !s.at(0).isLetterOrNumber())
        return false;
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong signedValue = negative ? -v : v;
    // The range is tested after the sign is applied. That admits "-2147483648", whose digits alone
    // would be one too large for a positive qint32.
    if (base == 10 && (signedValue < std::numeric_limits<qint32>::min() ||
                       signedValue > std::numeric_limits<qint32>::max()))
        return false;
    // Hexadecimal text may use all 32 bits, so the limit is higher than for decimals: "$FFFFFFFF"
    // is accepted and becomes -1, while "4294967295" is refused.
    if (base == 16 && v > 0xffffffffLL)
        return false;
    if (base == 16) {
        // The negation is done on the unsigned value, where wrapping is defined. For "-$10" it
        // gives 0xFFFFFFF0, which as qint32 is -16.
        quint32 u = quint32(v);
        if (negative)
            u = 0u - u;
        *out = qint32(u);
    } else {
        *out = qint32(signedValue);
    }
    return true;
}

} // namespace

// Keeps the QString beside the UTF-8 copy in the base class, so handlers can use either form.
ESettingsConvertError::ESettingsConvertError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

TRegZelvar::TRegZelvar(QObject *owner) : QObject(owner), FRegistry(RegistryHive::CurrentUser) {}

TRegZelvar::~TRegZelvar()
{
    FRegistry.closeKey();
}

void TRegZelvar::setErrorReporter(ErrorReporter reporter)
{
    settingsErrorReporter() = std::move(reporter);
}

void TRegZelvar::setScreenSizeProvider(ScreenSizeProvider provider)
{
    screenSizeProvider() = std::move(provider);
}

// Joins with a backslash, the separator of the key store, not with the slash used in file paths.
QString TRegZelvar::fullKey(const char *subkey)
{
    return rootKey() + QLatin1Char('\\') + QLatin1String(subkey);
}

// --- core access -------------------------------------------------------------

bool TRegZelvar::keyExists(const QString &key) const
{
    return FRegistry.keyExists(QLatin1Char('\\') + key);
}

// Closes whatever key an earlier call left open, since FRegistry is shared by the accessors. The
// second argument false means that a missing key is not created.
bool TRegZelvar::openToRead(const QString &key)
{
    FRegistry.closeKey();
    // A key that is not there (a home the start-up copy never filled) holds no
    // value, and nothing can be stored into it: its settings read as their defaults.
    return FRegistry.openKey(key, false);
}

// A stored value is returned even when it is empty; the default applies only if the value does not
// exist. In that case the default is also written, so a later change of the default in code does
// not reach a user whose settings already hold the old one.
QString TRegZelvar::ReadStringValue(const QString &key, const QString &name, const QString &defaultValue)
{
    if (!openToRead(key))
        return defaultValue;
    if (FRegistry.valueExists(name))
        return FRegistry.readString(name);
    FRegistry.writeString(name, defaultValue);
    return defaultValue;
}

QChar TRegZelvar::ReadCharValue(const QString &key, const QString &name, QChar defaultValue)
{
    if (!openToRead(key))
        return defaultValue;
    if (FRegistry.valueExists(name)) {
        const QString text = FRegistry.readString(name);
        // An existing but empty text gives a space, not defaultValue. Of a longer text only the
        // first character counts.
        return text.isEmpty() ? QChar(u' ') : text.at(0);
    }
    FRegistry.writeString(name, QString(defaultValue));
    return defaultValue;
}

// Reads through readInteger whatever the stored type is. The conversion of text that ReadBoolValue
// does is not repeated here.
qint32 TRegZelvar::ReadIntegerValue(const QString &key, const QString &name, qint32 defaultValue)
{
    if (!openToRead(key))
        return defaultValue;
    if (FRegistry.valueExists(name))
        return FRegistry.readInteger(name);
    FRegistry.writeInteger(name, defaultValue);
    return defaultValue;
}

bool TRegZelvar::ReadBoolValue(const QString &key, const QString &name, bool defaultValue)
{
    if (!openToRead(key))
        return defaultValue;
    // Decides by the stored type, because a flag may be held as a number or as text. Both are true
    // only above zero, so -1 reads as false.
    switch (FRegistry.valueType(name)) {
    case RegValueType::None:
        FRegistry.writeInteger(name, defaultValue ? 1 : 0);
        return defaultValue;
    case RegValueType::String: {
        const QString text = FRegistry.readString(name);
        qint32 n = 0;
        // Text that is no integer, such as "yes", raises an error instead of falling back to
        // defaultValue.
        if (!toInteger(text, &n))
            throw ESettingsConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return n > 0;
    }
    case RegValueType::DWord:
        return FRegistry.readInteger(name) > 0;
    default:
        // A value of another type reads as false, whatever default was passed.
        return false;
    }
}

void TRegZelvar::WriteStringValue(const QString &key, const QString &name, const QString &value)
{
    FRegistry.closeKey();
    // Opens without creating the key. Callers that may meet a missing key, such as columnFile and
    // centredPosition, test keyExists before they write.
    FRegistry.openKey(key, false);
    FRegistry.writeString(name, value);
}

void TRegZelvar::WriteIntegerValue(const QString &key, const QString &name, qint32 value)
{
    FRegistry.closeKey();
    FRegistry.openKey(key, false);
    FRegistry.writeInteger(name, value);
}

void TRegZelvar::WriteBoolValue(const QString &key, const QString &name, bool value)
{
    // Flags are stored as the numbers 0 and 1, the form ReadBoolValue also writes for a default.
    WriteIntegerValue(key, name, value ? 1 : 0);
}

// Accepts either separator at the end but adds a slash. An empty string becomes "/", which is why
// createdFolder replaces an empty value before calling this.
QString TRegZelvar::AddTrailingBackslash(const QString &s)
{
    if (s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\')))
        return s;
    return s + QLatin1Char('/');
}

// --- defaults ----------------------------------------------------------------

QString TRegZelvar::defaultRootFolder()
{
    return AddTrailingBackslash(QDir::homePath());
}

QString TRegZelvar::defaultTagCachePath()
{
    return AppFolders::cacheFolder(kProgram()) + QStringLiteral("/tagcache/");
}

QString TRegZelvar::defaultPLSPicsPath()
{
    return AppFolders::dataFolder(kProgram()) + QStringLiteral("/plspics/");
}

QString TRegZelvar::defaultTemporaryPath()
{
    return AppFolders::cacheFolder(kProgram()) + QStringLiteral("/temp/");
}

QString TRegZelvar::defaultDataSubfolder(const QString &name)
{
    // Comes without a trailing slash, unlike the path defaults above; createdFolder adds one, so
    // both forms end up alike.
    return AppFolders::dataFolder(kProgram()) + QLatin1Char('/') + name;
}

QString TRegZelvar::defaultPicturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt gives an empty string when it cannot determine the location; the temporary folder then
    // stands in, so the default is never empty.
    return pictures.isEmpty() ? QDir::tempPath() : pictures;
}

QString TRegZelvar::defaultLanguageFile()
{
    return AppFolders::resourcesFolder() + QStringLiteral("/languages/eng_trindex.xml");
}

QString TRegZelvar::defaultCVOrderList()
{
    // The sequence itself is the setting, so these numbers must not be sorted. They are joined as
    // "1;3;5;11" and so on up to 37.
    static const int order[] = {1, 3, 5, 11, 7, 21, 28, 30, 32, 16, 19, 13, 9, 26, 24, 35, 37};
    QStringList parts;
    for (int n : order)
        parts << QString::number(n);
    return parts.join(QLatin1Char(';'));
}

QString TRegZelvar::defaultBasicReportFieldOrder()
{
    return QStringLiteral(
        "Number Of Volumes,Number Of Folders,Number Of Files,Size,Length,Bitrate,Artist,Title,"
        "Subtitle,Remix,Album,Genre,Track,CD,Rec. Year,Rel. Year,Album Subtitle,Band,BPM,"
        "Comment,Composer,Conductor,Copyright,Featured Artist,Lyricist,Mood,Preference,"
        "Publisher,Rating,Situation,Subtitle,Tempo,Tags");
}

QString TRegZelvar::defaultBasicReportFieldVisibility()
{
    QStringList ones;
    // One flag for each of the 33 names in defaultBasicReportFieldOrder. Adding or removing a name
    // there needs the same change of this count.
    for (int i = 0; i < 33; ++i)
        ones << QStringLiteral("1");
    return ones.join(QLatin1Char(','));
}

// --- generated accessors -------------------------------------------------------

// clang-format off
#define ZV_GET_Bool(S, N, D) return ReadBoolValue(fullKey(S), QStringLiteral(N), D);
#define ZV_GET_Int(S, N, D) return ReadIntegerValue(fullKey(S), QStringLiteral(N), D);
#define ZV_GET_Color(S, N, D) return ReadIntegerValue(fullKey(S), QStringLiteral(N), D);
// Keeps the low eight bits, so a stored 257 reads as 1 and -1 as 255.
#define ZV_GET_Byte(S, N, D) return quint8(ReadIntegerValue(fullKey(S), QStringLiteral(N), D) & 0xff);
#define ZV_GET_Text(S, N, D) return ReadStringValue(fullKey(S), QStringLiteral(N), D);
#define ZV_SET_Bool(S, N) WriteBoolValue(fullKey(S), QStringLiteral(N), value);
#define ZV_SET_Int(S, N) WriteIntegerValue(fullKey(S), QStringLiteral(N), value);
#define ZV_SET_Color(S, N) WriteIntegerValue(fullKey(S), QStringLiteral(N), value);
#define ZV_SET_Byte(S, N) WriteIntegerValue(fullKey(S), QStringLiteral(N), value);
#define ZV_SET_Text(S, N) WriteStringValue(fullKey(S), QStringLiteral(N), value);
// Has no matching ZV_GET_Char, so a Char row can use only those row kinds that generate no getter.
#define ZV_SET_Char(S, N) WriteStringValue(fullKey(S), QStringLiteral(N), value);
// Token pasting picks the parts: T selects both the C++ type and the ZV_GET_ macro, and P becomes
// the method name after Get. A new T therefore needs its ZV_TYPE_ and, for each direction used,
// its ZV_GET_ or ZV_SET_ macro.
#define ZV_DEF_GET(T, P, S, N, D) ZV_TYPE_##T TRegZelvar::Get##P() { ZV_GET_##T(S, N, D) }
#define ZV_DEF_SET(T, P, S, N) void TRegZelvar::Set##P(ZV_TYPE_##T value) { ZV_SET_##T(S, N) }
#define ZV_DEF_RW(T, P, S, N, D) ZV_DEF_GET(T, P, S, N, D) ZV_DEF_SET(T, P, S, N)
#define ZV_DEF_RO(T, P, S, N, D) ZV_DEF_GET(T, P, S, N, D)
// Reads under the value name N but writes under SN, for settings whose two names differ.
#define ZV_DEF_RWN(T, P, S, N, D, SN) ZV_DEF_GET(T, P, S, N, D) ZV_DEF_SET(T, P, S, SN)
// Generates just the setter and leaves the default D unused, because the getter is written by
// hand.
#define ZV_DEF_SRW(T, P, S, N, D) ZV_DEF_SET(T, P, S, N)
// Expands to nothing, so a getter for such a row has to be defined by hand.
#define ZV_DEF_SRO(T, P, S, N, D)
// Expands each catalogue row with the macro for its kind. The order of the five arguments has to
// match the parameters of the catalogue macro, or rows would get the wrong accessors.
ZV_REGZELVAR_CATALOGUE(ZV_DEF_RW, ZV_DEF_RO, ZV_DEF_RWN, ZV_DEF_SRW, ZV_DEF_SRO)
// clang-format on

// --- special getters -----------------------------------------------------------

QString TRegZelvar::columnFile(const char *name, const QString &generatedName, const QString &templateName)
{
    // A stored file wins as long as it still exists. If it is unset or has been deleted, a new one
    // is made from the built-in template, replacing an earlier generated file of the same name.
    const QString stored = ReadStringValue(fullKey(name), QStringLiteral("Column File"), QString());
    if (!stored.isEmpty() && QFileInfo(stored).isFile())
        return stored;
    const QString folder = AddTrailingBackslash(GetColumnPaths());
    // The per-user folders are not made by an installer here; without this a first
    // start could not write its column files.
    QDir().mkpath(folder);
    const QString fileName = folder + generatedName;
    const QString templatePath = AppFolders::resourcesFolder() + QStringLiteral("/columns/") + templateName;
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        throw ERegistryException(
            QStringLiteral("The built-in column template %1 cannot be read.").arg(templatePath));
    // Written as CR LF lines, as the column-template reader expects them.
    QByteArray text = source.readAll();
    // Brings all line ends to LF before turning them into CR LF, since replacing LF directly would
    // double the CR of lines that already have one. One final line end is removed and added again:
    // "a\r\nb\n" ends as "a\r\nb\r\n", and so does "a\r\nb".
    text.replace("\r\n", "\n");
    if (text.endsWith('\n'))
        text.chop(1);
    text.replace("\n", "\r\n");
    text.append("\r\n");
    CheckedSaveFile out(fileName);
    // The steps run in order and stop at the first failure, so a short write is not committed.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        throw ERegistryException(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
    // The write does not create a key, so the new file name is remembered only where the key
    // already exists. Otherwise the next call generates the file again.
    if (keyExists(fullKey(name)))
        WriteStringValue(fullKey(name), QStringLiteral("Column File"), fileName);
    return fileName;
}

QString TRegZelvar::GetMP3EColumnFile()
{
    return columnFile("MP3E", QStringLiteral("afegenerated.xml"), QStringLiteral("afetemplate.xml"));
}

QString TRegZelvar::GetDBEColumnFile()
{
    return columnFile("DBE", QStringLiteral("dbegenerated.xml"), QStringLiteral("dbetemplate.xml"));
}

QString TRegZelvar::createdFolder(const char *subkey, const char *name, const QString &defaultValue)
{
    // An empty or relative value would name "/" or the working folder, where the
    // program writes and clears its "~" files: the default stands in for it.
    const QString stored = ReadStringValue(fullKey(subkey), QLatin1String(name), defaultValue).trimmed();
    // With "music" stored, the default is used; "/srv/x" becomes "/srv/x/". Blanks alone count as
    // empty because the value was trimmed. defaultValue is not tested itself, so callers have to
    // pass an absolute path.
    const QString folder =
        AddTrailingBackslash(stored.isEmpty() || QDir::isRelativePath(stored) ? defaultValue : stored);
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder); // a failure leaves the caller to find out when it writes there
    return folder;
}

QString TRegZelvar::GetCachePath()
{
    return createdFolder("Preferences\\Cache", "Path", defaultTagCachePath());
}

QString TRegZelvar::GetPLSPicsPath()
{
    return createdFolder("Preferences\\Paths", "PLSPicsPath", defaultPLSPicsPath());
}

QString TRegZelvar::GetTemporaryPath()
{
    return createdFolder("Preferences\\Paths", "Temporary", defaultTemporaryPath());
}

QString TRegZelvar::GetDTEPath()
{
    return createdFolder("Preferences\\Paths", "DTE",
                         AddTrailingBackslash(defaultDataSubfolder(QStringLiteral("DTE"))));
}

QString TRegZelvar::GetDBQPath()
{
    return createdFolder("Preferences\\Paths", "DBQ", defaultDataSubfolder(QStringLiteral("DBQ")));
}

QString TRegZelvar::GetRENWPath()
{
    return createdFolder("Preferences\\Paths", "RENW", defaultDataSubfolder(QStringLiteral("RENW")));
}

QString TRegZelvar::GetRTWPath()
{
    return createdFolder("Preferences\\Paths", "RTW", defaultDataSubfolder(QStringLiteral("RTW")));
}

// Neither creates nor checks the folder, unlike the getters above. With nothing stored the result
// is "/", not an empty string.
QString TRegZelvar::GetLastImportPath()
{
    return AddTrailingBackslash(
        ReadStringValue(fullKey("DBE"), QStringLiteral("Last Import Path"), QString()));
}

QString TRegZelvar::GetFilenameChangerLastPath()
{
    return AddTrailingBackslash(
        ReadStringValue(fullKey("Preferences"), QStringLiteral("Filename Changer Last Path"), QString()));
}

QString TRegZelvar::GetLastAddPicPath()
{
    const QString folder =
        AddTrailingBackslash(ReadStringValue(fullKey("DBE"), QStringLiteral("Last Add Pic Path"), QString()));
    // A remembered folder that has since disappeared is replaced by the home folder for this call;
    // the stored value stays as it is.
    return QFileInfo(folder).isDir() ? folder : defaultRootFolder();
}

QString TRegZelvar::GetDownloadedPicturesPaths()
{
    // Made by what saves a picture there, not by reading the setting (the settings
    // dialog shows it).
    return ReadStringValue(fullKey("Preferences\\Paths"), QStringLiteral("Downloaded Pictures Paths"),
                           defaultPicturesFolder());
}

QString TRegZelvar::GetLanguageFile()
{
    return ReadStringValue(fullKey("Preferences"), QStringLiteral("Language File"), defaultLanguageFile());
}

qint32 TRegZelvar::centredPosition(const char *name, bool horizontal)
{
    // The value -1 means that no position has been chosen yet. It is also what this read stores
    // when the value is missing.
    const qint32 stored = ReadIntegerValue(fullKey("Wizards\\Dynamic"), QLatin1String(name), -1);
    if (stored != -1)
        return stored;
    // The program hands in its screen; without one the window is centred on 1024 x 768.
    const QSize screen = screenSizeProvider() ? screenSizeProvider()() : QSize(1024, 768);
    // Integer division truncates toward zero, also for a window larger than the screen.
    const qint32 position =
        horizontal ? (screen.width() - GetDynamicWidth()) / 2 : (screen.height() - GetDynamicHeight()) / 2;
    // Once stored, the position is returned as it is, and a later change of the screen or window
    // size no longer moves it. For a window 600 wide on a screen 1024 wide, 212 is stored. A
    // computed -1 would be taken as unset and worked out again next time.
    if (keyExists(fullKey("Wizards\\Dynamic")))
        WriteIntegerValue(fullKey("Wizards\\Dynamic"), QLatin1String(name), position);
    return position;
}

qint32 TRegZelvar::GetDynamicLeft()
{
    return centredPosition("Left", true);
}

qint32 TRegZelvar::GetDynamicTop()
{
    return centredPosition("Top", false);
}

qint32 TRegZelvar::GetPlaylistExportFormat()
{
    const qint32 format = ReadIntegerValue(fullKey("Tools\\Playlist Export"), QStringLiteral("Format"), 0);
    // Maps a stored -1 to the first format; other numbers are passed on unchecked.
    return format == -1 ? 0 : format;
}

QString TRegZelvar::GetBasicReportColumnSeparator()
{
    // Going through ReadCharValue guarantees a single character: an empty stored text gives a
    // space, and ";;" gives ";".
    return QString(
        ReadCharValue(fullKey("Tools\\Basic Report"), QStringLiteral("Column Separator"), QChar(u' ')));
}

quint8 TRegZelvar::GetTagRemoveLastMode()
{
    const QString key = QLatin1Char('\\') + fullKey("Wizards\\Tag Remove Wizard");
    // Unlike the other getters, this one creates its key when it is missing and stores mode 0 in
    // it. An existing key takes the normal path, where just a missing value is filled in.
    if (!FRegistry.keyExists(key)) {
        FRegistry.closeKey();
        FRegistry.openKey(key, true);
        FRegistry.writeInteger(QStringLiteral("Last Mode"), 0);
        return 0;
    }
    return quint8(ReadIntegerValue(fullKey("Wizards\\Tag Remove Wizard"), QStringLiteral("Last Mode"), 0) &
                  0xff);
}

QString TRegZelvar::GetProxyPassword()
{
    const QString stored = ReadStringValue(fullKey("Preferences"), QStringLiteral("Proxy PWD"), QString());
    // The marker says that the password lies in the secret store. Other text is returned as the
    // password itself, including the empty string that stands for none.
    if (stored != protectedPasswordMarker())
        return stored;
    return SecretStore::read(kProxySecret());
}

void TRegZelvar::SetProxyPassword(const QString &value)
{
    // Only the marker goes into the key store; the password itself to the keyring.
    if (value.isEmpty()) {
        // Clearing removes the secret as well as the marker, so no old password stays behind in
        // the store.
        SecretStore::remove(kProxySecret());
        WriteStringValue(fullKey("Preferences"), QStringLiteral("Proxy PWD"), QString());
        return;
    }
    // The secret is written before the marker, so the settings do not point to a password that has
    // not been stored yet.
    SecretStore::write(kProxySecret(), value);
    WriteStringValue(fullKey("Preferences"), QStringLiteral("Proxy PWD"), protectedPasswordMarker());
}

// --- helpers with keys of their own ----------------------------------------------

bool TRegZelvar::GetDoNotShowFirstPage(const QString &key)
{
    // Callers may pass the key with or without its leading backslash; both forms lead to the same
    // path.
    const QString path = key.startsWith(QLatin1Char('\\')) ? key : QLatin1Char('\\') + key;
    FRegistry.setRootKey(RegistryHive::CurrentUser);
    if (!FRegistry.openKey(path, false))
        return false;
    const QString name = QStringLiteral("Do Not Show First Page");
    // A missing key answers false, but an existing key without the value answers true. Callers
    // that create the key for another purpose thereby switch the first page off.
    bool result = true;
    if (FRegistry.valueExists(name))
        result = FRegistry.readInteger(name) != 0;
    FRegistry.closeKey();
    return result;
}

void TRegZelvar::SetDoNotShowFirstPage(const QString &key, bool value)
{
    const QString path = key.startsWith(QLatin1Char('\\')) ? key : QLatin1Char('\\') + key;
    // Uses a key object of its own and creates a missing key, whereas the getter only opens an
    // existing one.
    RegistryKey own(RegistryHive::CurrentUser);
    if (!own.openKey(path, true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    own.writeInteger(QStringLiteral("Do Not Show First Page"), value ? 1 : 0);
    FRegistry.closeKey();
}

QString TRegZelvar::GetDataPath()
{
    // A separate key object leaves the shared FRegistry where it is. A missing key is reported and
    // gives an empty string; no default is stored and no folder created.
    RegistryKey own(RegistryHive::CurrentUser, true);
    if (!own.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths"))) {
        reportSettingsError(
            QStringLiteral("Error reading main registry key.\r\r You should quit and re-install Zelvar 2."));
        return QString();
    }
    return AddTrailingBackslash(own.readString(QStringLiteral("Data")));
}

QString TRegZelvar::OwnFilesRefusal(const QString &program)
{
    // Collects the places to be examined: the folder of the settings file, the data folder and the
    // cache folder, plus the settings file and perhaps the library as single files.
    // KeyStore::OwnFilesRefusal does the examination and words the answer.
    const QString settingsFolder = QFileInfo(KeyStore::hiveFile(RegistryHive::CurrentUser)).absolutePath();
    QString data;
    QString library;
    try {
        RegistryKey own(RegistryHive::CurrentUser, true);
        if (own.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths"))) {
            data = own.readString(QStringLiteral("Data"));
            library = own.readString(QStringLiteral("Recent Database"));
        }
    } catch (const ERegistryException &) {
        // Settings that cannot be read are named below (their folder), and by the store itself.
    }
    // An empty or relative value names no fixed place, so the default data folder is examined
    // instead. The same happens when the key could not be opened and data stayed empty.
    if (data.trimmed().isEmpty() || QDir::isRelativePath(data))
        data = AppFolders::dataFolder(kProgram());
    // A library kept elsewhere is the user's own place: only the file itself is looked at.
    QStringList files{KeyStore::hiveFile(RegistryHive::CurrentUser)};
    // A relative library path is left out, as it would depend on the working folder.
    if (!library.isEmpty() && !QDir::isRelativePath(library))
        files << library;
    return KeyStore::OwnFilesRefusal(program, {settingsFolder, data, AppFolders::cacheFolder(kProgram())},
                                     files);
}

QString TRegZelvar::GetInstallPath()
{
    // Looks in the machine-wide hive, while the other settings come from the current user's. As in
    // GetDataPath, a missing key is reported and gives an empty string, which callers have to
    // expect.
    RegistryKey own(RegistryHive::LocalMachine, true);
    if (!own.openKeyReadOnly(
            QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Zelvar2.exe"))) {
        reportSettingsError(
            QStringLiteral("Could not find Zelvar 2 path..\r\r You should quit and re-install Zelvar 2."));
        return QString();
    }
    return AddTrailingBackslash(own.readString(QStringLiteral("Path")));
}
