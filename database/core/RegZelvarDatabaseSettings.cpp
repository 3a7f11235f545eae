/*
 * Hands the database modules' settings on to the program's settings store and supplies a fallback
 * where the store throws or holds no usable data path.
 */
#include "RegZelvarDatabaseSettings.h"

#include "foundation/core/RegZelvar.h"
#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <exception>

QString TRegZelvarDatabaseSettings::GetRecentDatabase()
{
    return m_store.GetRecentDatabase();
}

void TRegZelvarDatabaseSettings::SetRecentDatabase(const QString &path)
{
    m_store.SetRecentDatabase(path);
}

bool TRegZelvarDatabaseSettings::GetCompressDatabase()
{
    try {
        return m_store.GetCompressDatabase();
    } catch (const std::exception &e) {
        Log(QStringLiteral("Compress Database: ") + QString::fromLocal8Bit(e.what()), LogLevel::Error);
        return false;
    }
}

QString TRegZelvarDatabaseSettings::GetDataPath()
{
    const QString stored = TRegZelvar::GetDataPath();
    // A lone "/" counts as unset, like an empty value; the stored path is returned as it stands,
    // the fallback with a trailing separator added.
    if (!stored.isEmpty() && stored != QStringLiteral("/"))
        return stored;
    return TRegZelvar::AddTrailingBackslash(AppFolders::dataFolder(QStringLiteral("Zelvar2")));
}
