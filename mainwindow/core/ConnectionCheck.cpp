/*
 * Tests the connection with one blocking GET to a configured address. CheckConnection takes the
 * address from the settings, hands it to Fetch and shows a message on failure. Fetch runs a local
 * event loop, so it returns only when the request has ended.
 */
#include "ConnectionCheck.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/KeyStore.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

const QString kSubkey = QStringLiteral("Preferences");
const QString kValueName = QStringLiteral("Connection Check URL");

// An absent key or value gives a null text, which then serves as the user's default.
QString machineAddress()
{
    RegistryKey machine(RegistryHive::LocalMachine, true);
    if (!machine.openKeyReadOnly(QStringLiteral("\\SOFTWARE\\Calverin Design\\Zelvar2\\") + kSubkey) ||
        !machine.valueExists(kValueName))
        return QString();
    return machine.readString(kValueName);
}

} // namespace

QString TConnectionCheck::Address()
{
    TRegZelvar settings;
    return settings.ReadStringValue(TRegZelvar::rootKey() + QLatin1Char('\\') + kSubkey, kValueName,
                                    machineAddress());
}

bool TConnectionCheck::Fetch(const QUrl &url, int timeoutMs)
{
    // The manager would also read files and data: addresses.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // The timeout makes a silent request finish with an error, which is also what ends the loop
    // below.
    request.setTransferTimeout(timeoutMs);
    // An answer from a cache would say nothing about the connection.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the request has already finished, the signal will not come again and the loop would never
    // end.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Without an HTTP answer the attribute is empty and reads as 0, which fails the range test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool connected = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    delete reply;
    return connected;
}

bool TConnectionCheck::CheckConnection()
{
    // An empty setting makes an invalid URL, so it ends in the message without a request.
    if (Fetch(QUrl(Address().trimmed())))
        return true;
    MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), 62, QStringLiteral("No connection to the internet could be made.")));
    return false;
}
