/*
 * Finds plug-in libraries in one folder and puts questions to them through C functions looked up
 * by name. TPluginManager checks the folder and then each file before a TAbstractZvPlugin is
 * built, because loading a library already runs its start-up code. Building one loads the library,
 * copies its name, description and flags, and unloads it. Each later query checks the capability
 * flag and goes through ask, which loads the library anew for that one call. What is kept between
 * calls is therefore copied data, no pointer into a library.
 */
#include "PluginManager.h"

#include "ListErrors.h"
#include "ZvPluginInterface.h"

#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies the text into a QString, so it stays valid after the library is unloaded. A null pointer
// becomes an empty string.
QString fromPlugin(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Loads the library by its full path for the life of the object.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const QString &path) : m_library(path)
    {
        // Symbols stay local to the plug-in, and are bound at load, not later.
        m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        // With all symbols bound here, a plug-in with an unresolved function fails to load and can
        // be reported, instead of ending the program at its first call.
        m_loaded = m_library.load();
    }
    ~LoadedLibrary()
    {
        // Undoes just a load that this object achieved. QLibrary counts the users of a file, so an
        // unmatched unload could release it under another user.
        if (m_loaded)
            m_library.unload();
    }
    bool loaded() const { return m_loaded; }
    QString error() const { return m_library.errorString(); }
    // The cast is unchecked: F has to match the real signature of the export. A missing symbol
    // stays a null pointer, which callers test.
    template <typename F> F resolve(const char *name) { return reinterpret_cast<F>(m_library.resolve(name)); }

private:
    QLibrary m_library;
    bool m_loaded = false;
};

// Calls an export with the given arguments followed by the address of a result pointer. A failed
// load, a missing export and a null result all give an empty string, so the caller cannot tell
// them apart.
template <typename F, typename... Args>
QString ask(const QString &path, const char *exportName, bool passErrorsOn, Args... args)
{
    LoadedLibrary library(path);
    if (!library.loaded())
        return QString();
    const auto function = library.resolve<F>(exportName);
    if (!function)
        return QString();
    // Starts as null so that a function which sets nothing yields an empty string.
    const char *result = nullptr;
    try {
        function(args..., &result);
    } catch (...) {
        if (passErrorsOn)
            throw;
        return QString();
    }
    // The returned string is built before the local library object is destroyed, so the text is
    // copied while the plug-in's memory is still mapped.
    return fromPlugin(result);
}

} // namespace

// An empty m_error is what Valid() tests, so each early return sets it first.
TAbstractZvPlugin::TAbstractZvPlugin(const QString &path) : m_path(path)
{
    LoadedLibrary library(path);
    if (!library.loaded()) {
        m_error = library.error();
        return;
    }
    const auto properties = library.resolve<TGetPluginProperties>("GetPluginProperties");
    if (!properties) {
        m_error = QStringLiteral("The library does not export GetPluginProperties");
        return;
    }
    const TZvPluginProperties *record = properties();
    if (!record) {
        m_error = QStringLiteral("GetPluginProperties gave no properties");
        return;
    }
    m_name = fromPlugin(record->Name);
    m_description = fromPlugin(record->Description);
    // Reads six flags from the record and takes a nonzero value as true.
    for (size_t i = 0; i < m_capabilities.size(); ++i)
        m_capabilities[i] = record->Capabilities[i] != 0;
}

// Indexes outside the array, such as -1 or 6, answer false instead of reading beyond it.
bool TAbstractZvPlugin::HasCapability(int index) const
{
    return Valid() && index >= 0 && index < int(m_capabilities.size()) && m_capabilities[size_t(index)];
}

QString TAbstractZvPlugin::GetArtistData(const QString &artist) const
{
    if (!HasCapability(ArtistData))
        return QString();
    // The named array owns the bytes behind constData() and keeps them alive throughout the call.
    const QByteArray a = artist.toUtf8();
    return ask<TGetArtistData>(m_path, "GetArtistData", true, a.constData());
}

QString TAbstractZvPlugin::GetArtistPicture(const QString &folder, const QString &artist) const
{
    if (!HasCapability(ArtistPicture))
        return QString();
    const QByteArray f = folder.toUtf8(), a = artist.toUtf8();
    return ask<TGetArtistPicture>(m_path, "GetArtistPicture", false, f.constData(), a.constData());
}

QString TAbstractZvPlugin::GetAlbumPicture(const QString &folder, const QString &artist,
                                           const QString &album) const
{
    if (!HasCapability(AlbumPicture))
        return QString();
    const QByteArray f = folder.toUtf8(), a = artist.toUtf8(), b = album.toUtf8();
    return ask<TGetAlbumPicture>(m_path, "GetAlbumPicture", false, f.constData(), a.constData(),
                                 b.constData());
}

QString TAbstractZvPlugin::GetLyrics(const QString &artist, const QString &title) const
{
    if (!HasCapability(Lyrics))
        return QString();
    const QByteArray a = artist.toUtf8(), t = title.toUtf8();
    return ask<TGetLyrics>(m_path, "GetLyrics", false, a.constData(), t.constData());
}

QString TPluginManager::DefaultFolder()
{
    return AppFolders::resourcesFolder() + QStringLiteral("/plugins");
}

bool TPluginManager::IsSafeLocation(const QString &path, QString *reason)
{
    // stat follows links, so the owner and mode examined are those of the target.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (reason)
            *reason = QStringLiteral("cannot be examined");
        return false;
    }
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        if (reason)
            *reason = QStringLiteral("belongs to another user");
        return false;
    }
    // Mode 0775 is refused for its group write bit, while 0755 passes this test.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        if (reason)
            *reason = QStringLiteral("can be written by other users");
        return false;
    }
    return true;
}

TPluginManager::TPluginManager(const QString &folder)
{
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || !folderInfo.isDir())
        return;
    // The canonical form is needed for the comparison in the loop below, which sets it against the
    // canonical folder of each file.
    m_folder = folderInfo.canonicalFilePath();
    QString reason;
    if (!IsSafeLocation(m_folder, &reason)) {
        Log(QStringLiteral("Plug-in folder %1 skipped: %2").arg(m_folder, reason), LogLevel::Error);
        m_folder.clear();
        return;
    }
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files) {
        // A link may not lead out of the folder.
        const QString path = file.canonicalFilePath();
        QString error;
        if (QFileInfo(path).absolutePath() != m_folder)
            error = QStringLiteral("leads outside the plug-in folder");
        else if (!IsSafeLocation(path, &reason))
            error = reason;
        // Loading happens only after both path checks have left error empty; a file refused by
        // them is never opened as a library.
        if (error.isEmpty()) {
            auto plugin = std::make_unique<TAbstractZvPlugin>(path);
            if (plugin->Valid()) {
                m_plugins.push_back(std::move(plugin));
                continue;
            }
            error = plugin->Error();
        }
        // Records the name as found in the folder, not the target of a link, so the user can
        // recognise it.
        m_failed.append({file.absoluteFilePath(), error});
        Log(QStringLiteral("Plug-in %1 skipped: %2").arg(file.absoluteFilePath(), error), LogLevel::Error);
    }
}

TAbstractZvPlugin *TPluginManager::GetPlugin(int index) const
{
    // The check comes before the cast, which would turn a negative index into a huge one. The
    // manager keeps ownership of the returned plug-in.
    CheckListIndex(index, Count());
    return m_plugins[size_t(index)].get();
}
