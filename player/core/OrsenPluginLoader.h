#pragma once

#include "player/core/OrsenModuleInterfaces.h"

#include "foundation/core/PluginManager.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLibrary;

// A loaded plug-in as it describes itself.
struct TOrsenLoadedPlugin {
    QString Name;
    QString Author;
    QString Version;
    // Its "ConfigPlugin" action's handler; empty when it offers none.
    std::function<void()> ConfigPlugin;
};

// The player's plug-ins (OrsenPluginInterface.h), kept loaded until Unload. Only
// libraries of the folder given are taken, by full path, and only when neither the
// folder nor the file can be written by other users.
class TOrsenPluginLoader {
public:
    TOrsenPluginLoader();
    ~TOrsenPluginLoader();
    TOrsenPluginLoader(const TOrsenPluginLoader &) = delete;
    TOrsenPluginLoader &operator=(const TOrsenPluginLoader &) = delete;

    // Every "*.so" of the folder in name order; newAction is called once per action
    // a plug-in offers. A library that does not load or lacks the entry point is
    // journaled and listed in Failed(). A missing or unsafe folder loads nothing.
    using NewAction = std::function<void(const TOrsenPluginItem &item)>;
    void Load(const QString &folder, const NewAction &newAction);
    // The loaded plug-ins' names, in load order.
    QStringList PluginNames() const { return m_names; }
    // The loaded plug-ins, in load order.
    const QList<TOrsenLoadedPlugin> &Plugins() const { return m_plugins; }
    const QList<TFailedPlugin> &Failed() const { return m_failed; }
    // Unloads every library; the handlers handed out are void from then on.
    void Unload();

private:
    std::vector<std::unique_ptr<QLibrary>> m_libraries;
    QStringList m_names;
    QList<TOrsenLoadedPlugin> m_plugins;
    QList<TFailedPlugin> m_failed;
};
