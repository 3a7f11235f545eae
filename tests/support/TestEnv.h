#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace zvtest {

// Points HOME and the XDG folders at a fresh temporary folder for the life of the
// object and restores the previous values afterwards, so no test touches the real
// home and parallel tests never share files.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    ScopedHome(const ScopedHome &) = delete;
    ScopedHome &operator=(const ScopedHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// The checked-in fixture folder (tests/data).
QString dataPath(const QString &relative = QString());

// Whole-file helpers for fixtures built in tests.
QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

// For a test main, before RUN_ALL_TESTS: once GoogleTest has taken the cases of its shard
// (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), the variables go, so a second process of the
// program that a case starts runs the case it is told rather than its share of it.
void keepShardFromHelperProcesses();

} // namespace zvtest
