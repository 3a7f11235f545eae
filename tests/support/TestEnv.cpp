/*
 * Gives tests a home of their own, access to fixture files and a way to keep shard settings from
 * child processes. ScopedHome and the shard listener work by changing the environment of the whole
 * process, which processes started afterwards inherit.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zvtest {

namespace {
const char *const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
}

ScopedHome::ScopedHome()
{
    for (const char *name : kVars) {
        // Left empty for a variable that was not set, so the destructor unsets it again instead of
        // leaving it set to nothing.
        std::optional<QByteArray> old;
        if (qEnvironmentVariableIsSet(name))
            old = qgetenv(name);
        m_saved.emplace_back(QByteArray(name), old);
    }
    const QString root = m_dir.path();
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("data"));
    QDir(root).mkpath(QStringLiteral("cache"));
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
}

ScopedHome::~ScopedHome()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString dataPath(const QString &relative)
{
    QString base = qEnvironmentVariable("ZV_TEST_DATA");
    // An empty ZV_TEST_DATA counts as not set, and the folder compiled in is used.
    if (base.isEmpty())
        base = QStringLiteral(ZV_TEST_DATA_DIR);
    return relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The flush brings write errors out here, while they can still be returned.
    return f.write(bytes) == bytes.size() && f.flush();
}

namespace {

// Told after the cases are chosen and before the first runs.
class ShardVariablesDrop : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest &) override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

} // namespace

// The listener list takes ownership of the object, so it is not deleted here.
void keepShardFromHelperProcesses()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShardVariablesDrop);
}

} // namespace zvtest
