#pragma once

// The world of a test that starts the program orsen itself: a runtime folder of its own, so
// that players of other test programs running at the same time are not taken for this test's
// first instance, and an OrsenWorld with the base skin and the column file the build ships, as
// an installed player has them. The runtime folder is given back when the world goes.

#include "player/OrsenTestEnv.h"

#include "platform/AppFolders.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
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

// Changes a file's tags as zelvar2's tag editors do: through a side file, committed by the tag
// writer, which asks the player (through the services set up) to let go of a file it plays.
inline void EditAsTheEditorsDo(const QString &file, const std::function<void(TMP3Object &)> &edit)
{
    TMP3Object tag;
    ASSERT_TRUE(tag.LoadTags(file, false, true, false, true));
    edit(tag);
    const QString side = file + QStringLiteral(".id32");
    ASSERT_TRUE(tag.SaveID32ToFile(side));
    TCacheHandler handler;
    ASSERT_TRUE(handler.WaitUntilFileFree(file));
    EXPECT_EQ(handler.CommitTagFiles(file, side, QString()), kCommitDone) << handler.LastError.toStdString();
    QFile::remove(side);
}

} // namespace orsentest
