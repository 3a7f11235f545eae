/*
 * Loads the plug-in libraries of one folder and turns what they say about themselves into
 * player-side items and records. Load checks the folder, then takes each file through the location
 * check, loading, the entry point and the description check; a file that fails is noted in
 * m_failed and the loop goes on. Items go out through newAction while the library stays open in
 * m_libraries, since their handlers run code inside it. Unload ends that, and the destructor calls
 * it.
 */
#include "OrsenPluginLoader.h"

#include "OrsenPluginInterface.h"

#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

// Copies the text into a QString, because the library's memory goes away with it; null gives an
// empty string.
QString pluginText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

TOrsenPluginLoader::TOrsenPluginLoader() = default;

TOrsenPluginLoader::~TOrsenPluginLoader()
{
    Unload();
}

void TOrsenPluginLoader::Load(const QString &folder, const NewAction &newAction)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty()) {
        Log(QStringLiteral("No plug-in folder ") + folder, LogLevel::Info);
        return;
    }
    QString reason;
    if (!TPluginManager::IsSafeLocation(canonicalFolder, &reason)) {
        Log(QStringLiteral("Plug-in folder %1 skipped: %2").arg(canonicalFolder, reason), LogLevel::Error);
        m_failed.append({canonicalFolder, reason});
        return;
    }
    const QFileInfoList files =
        QDir(canonicalFolder).entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files) {
        // A link may not lead out of the folder.
        const QString path = file.canonicalFilePath();
        // Stays empty as long as the file passes; the first check that fails sets the text, and
        // the later ones are skipped.
        QString error;
        if (QFileInfo(path).absolutePath() != canonicalFolder)
            error = QStringLiteral("leads outside the plug-in folder");
        else if (!TPluginManager::IsSafeLocation(path, &reason))
            error = reason;
        const TOrsenPluginInfo *info = nullptr;
        auto library = std::make_unique<QLibrary>(path);
        if (error.isEmpty()) {
            if (!library->load()) {
                error = library->errorString();
            } else if (auto entry =
                           reinterpret_cast<TGetOrsenPluginInfo>(library->resolve(ORSEN_PLUGIN_ENTRY));
                       !entry) {
                error = QStringLiteral("no ") + QLatin1String(ORSEN_PLUGIN_ENTRY);
            } else if (!(info = entry()) || !info->Name || (info->ActionCount > 0 && !info->Actions) ||
                       info->ActionCount < 0) {
                // An action count of 0 with null Actions passes; a count of 2 with null Actions, a
                // negative count or a null Name does not.
                error = QStringLiteral("describes itself wrongly");
            }
            // Destroying a QLibrary does not unload it, so a rejected library is unloaded here
            // explicitly.
            if (!error.isEmpty() && library->isLoaded())
                library->unload();
        }
        if (!error.isEmpty()) {
            m_failed.append({file.absoluteFilePath(), error});
            Log(QStringLiteral("Plug-in %1 skipped: %2").arg(file.absoluteFilePath(), error),
                LogLevel::Error);
            continue;
        }
        const QString name = pluginText(info->Name);
        Log(QStringLiteral("Loaded plugin %1 %2 by %3")
                .arg(name, pluginText(info->Version), pluginText(info->Author)),
            LogLevel::Info);
        m_names << name;
        m_libraries.push_back(std::move(library));
        TOrsenLoadedPlugin loaded{name, pluginText(info->Author), pluginText(info->Version), {}};
        for (int i = 0; i < info->ActionCount; ++i) {
            const TOrsenPluginActionInfo &action = info->Actions[i];
            TOrsenPluginItem item;
            item.Name = pluginText(action.Name);
            item.Caption = pluginText(action.Caption);
            item.Enabled = action.Enabled != 0;
            item.Checked = action.Checked != 0;
            if (action.Handler) {
                const TOrsenPluginHandler handler = action.Handler;
                void *context = action.Context;
                // The lambda holds copies of the two pointers; the function behind handler is
                // library code, so the item must not be run after Unload.
                item.Handler = [handler, context] { handler(context); };
            }
            if (item.Name == QLatin1String("ConfigPlugin") && item.Handler)
                loaded.ConfigPlugin = item.Handler;
            if (newAction)
                newAction(item);
        }
        m_plugins.append(loaded);
    }
}

void TOrsenPluginLoader::Unload()
{
    for (auto &library : m_libraries)
        library->unload();
    m_libraries.clear();
    m_names.clear();
    m_plugins.clear();
}
