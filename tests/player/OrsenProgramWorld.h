#pragma once

// The world of a test that starts the program orsen itself: a runtime folder of its own, so
// that players of other test programs running at the same time are not taken for this test's
// first instance, and an OrsenWorld with the base skin and the column file the build ships, as
// an installed player has them. The runtime folder is given back when the world goes.

#include "player/OrsenTestEnv.h"

#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace orsentest {

class OrsenProgramWorld {
public:
    OrsenProgramWorld()
    {
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qunsetenv("ZV_RESOURCES_DIR");
        const QString built = AppFolders::resourcesFolder();
        m_world = std::make_unique<OrsenWorld>(false);
        EXPECT_TRUE(QFile::copy(built + QStringLiteral("/skins/BaseSkin.osp"), m_world->BaseSkin()));
        QDir().mkpath(m_world->Resources() + QStringLiteral("/columns"));
        EXPECT_TRUE(QFile::copy(built + QStringLiteral("/columns/orsencolumns.xml"),
                                m_world->Resources() + QStringLiteral("/columns/orsencolumns.xml")));
    }
    ~OrsenProgramWorld()
    {
        m_world.reset();
        if (m_savedRuntime)
            qputenv("XDG_RUNTIME_DIR", *m_savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    OrsenProgramWorld(const OrsenProgramWorld &) = delete;
    OrsenProgramWorld &operator=(const OrsenProgramWorld &) = delete;

    OrsenWorld *operator->() const { return m_world.get(); }
    const QTemporaryDir &Runtime() const { return m_runtime; }

private:
    QTemporaryDir m_runtime;
    std::optional<QByteArray> m_savedRuntime;
    std::unique_ptr<OrsenWorld> m_world;
};

} // namespace orsentest
