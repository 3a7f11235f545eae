#include "ITagUpdateManager.h"

#include "platform/LoggerUnit.h"

#include <QFileInfo>
#include <QSet>

namespace {

class TUnavailableTagUpdate : public ITagUpdateManager {
public:
    bool UpdateFiles(const QStringList &, const QVariant &, const QString &, int, bool) override
    {
        return unavailable();
    }
    bool ClearField(const QStringList &, int) override { return unavailable(); }

private:
    static bool unavailable()
    {
        Log(QStringLiteral("tags not written: batch tag update not available"), LogLevel::Error);
        return false;
    }
};

ITagUpdateManager *g_installed = nullptr;

} // namespace

bool ITagUpdateManager::UpdateFilesListingFailures(const QStringList &files, const QVariant &value,
                                                   const QString &extraText, int kind, bool refreshRows,
                                                   QStringList &notWritten)
{
    const bool written = UpdateFiles(files, value, extraText, kind, refreshRows);
    // A single false covers the whole batch: for a.mp3, a.mp3 and a missing b.mp3 it lists just
    // a.mp3, once.
    notWritten = written ? QStringList() : ExistingFiles(files);
    return written;
}

QVariant ITagUpdateManager::ClearedValue(int kind)
{
    return kind == ReleaseYear || kind == RecordingYear ? QVariant(0) : QVariant(QString());
}

QStringList ITagUpdateManager::ExistingFiles(const QStringList &files)
{
    QStringList existing;
    QSet<QString> seen;
    for (const QString &file : files) {
        if (seen.contains(file) || !QFileInfo(file).isFile())
            continue;
        seen.insert(file);
        existing << file;
    }
    return existing;
}

ITagUpdateManager &TagUpdateManager()
{
    static TUnavailableTagUpdate unavailable;
    return g_installed ? *g_installed : unavailable;
}

void SetTagUpdateManager(ITagUpdateManager *manager)
{
    // The installer must put null back before its writer is destroyed, or the next call would
    // reach a dead object.
    g_installed = manager;
}

bool IsTagUpdateManagerInstalled()
{
    return g_installed != nullptr;
}
