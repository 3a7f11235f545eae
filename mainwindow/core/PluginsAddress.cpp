/*
 * Reads the configured page address and tests whether it may be opened.
 */
#include "PluginsAddress.h"

#include "foundation/core/RegZelvar.h"

#include <QUrl>

QString TPluginsAddress::Address()
{
    TRegZelvar settings;
    // An unset value reads as empty, which IsUsable refuses.
    return settings
        .ReadStringValue(TRegZelvar::rootKey() + QStringLiteral("\\Preferences"),
                         QStringLiteral("Get Plugins URL"), QString())
        .trimmed();
}

bool TPluginsAddress::IsUsable(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
