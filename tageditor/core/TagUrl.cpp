/*
 * Turns a tag's text into a URL that can be opened: http, https and ftp need a host, mailto needs
 * a path, anything else gives an empty QUrl.
 */
#include "TagUrl.h"

namespace TagUrl {

QUrl Openable(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                     scheme == QLatin1String("ftp");
    if (web && !url.host().isEmpty())
        return url;
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty())
        return url;
    return {};
}

} // namespace TagUrl
