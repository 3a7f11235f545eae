#include "ITagUpdateManager.h"

#include "platform/LoggerUnit.h"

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

ITagUpdateManager &TagUpdateManager()
{
    static TUnavailableTagUpdate unavailable;
    return g_installed ? *g_installed : unavailable;
}

void SetTagUpdateManager(ITagUpdateManager *manager)
{
    g_installed = manager;
}

bool IsTagUpdateManagerInstalled()
{
    return g_installed != nullptr;
}
