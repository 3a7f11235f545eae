#pragma once

// Shared by the disc tests: CUE/BIN images that libcdio's image driver reads as
// discs, a loopback CDDB server (also a proxy that answers itself), a loopback proxy
// that passes requests on, a scripted set of dialogs, and a home with its own key
// store and secret file.

#include "discs/core/CddbControl.h"
#include "foundation/core/RegZelvar.h"
#include "platform/AudioCdDevice.h"
#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace disctest {

struct TImageTrack {
    int StartFrame; // from the start of the image (no lead-in)
    bool Audio = true;
};

// A CUE sheet and a sparse BIN file of lengthFrames sectors; returns the sheet's path.
inline QString writeCueImage(const QString &folder, const QString &name, const QList<TImageTrack> &tracks,
                             int lengthFrames)
{
    QDir().mkpath(folder);
    const QString bin = folder + QLatin1Char('/') + name + QStringLiteral(".bin");
    QFile image(bin);
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.resize(qint64(lengthFrames) * 2352))
        return QString();
    image.close();
    QByteArray cue = "FILE \"" + QFile::encodeName(name) + ".bin\" BINARY\n";
    for (int i = 0; i < tracks.size(); ++i) {
        const int frame = tracks[i].StartFrame;
        cue += QStringLiteral("  TRACK %1 %2\n    INDEX 01 %3:%4:%5\n")
                   .arg(i + 1, 2, 10, QLatin1Char('0'))
                   .arg(tracks[i].Audio ? QStringLiteral("AUDIO") : QStringLiteral("MODE1/2352"))
                   .arg(frame / 75 / 60, 2, 10, QLatin1Char('0'))
                   .arg(frame / 75 % 60, 2, 10, QLatin1Char('0'))
                   .arg(frame % 75, 2, 10, QLatin1Char('0'))
                   .toLatin1();
    }
    const QString sheet = folder + QLatin1Char('/') + name + QStringLiteral(".cue");
    return zvtest::writeAll(sheet, cue) ? sheet : QString();
}

// Audio tracks of equal length (seconds each).
inline QString writeEvenImage(const QString &folder, const QString &name, int count, int seconds)
{
    QList<TImageTrack> tracks;
    for (int i = 0; i < count; ++i)
        tracks.append(TImageTrack{i * seconds * 75});
    return writeCueImage(folder, name, tracks, count * seconds * 75);
}

// Installs image devices for the life of the object.
class ScopedCueDevices {
public:
    explicit ScopedCueDevices(const QStringList &sheets) { AudioCdDevice::SetCueDevicesForTests(sheets); }
    ~ScopedCueDevices() { AudioCdDevice::SetCueDevicesForTests(std::nullopt); }
};

// One request as the loopback server saw it.
struct TSeenRequest {
    QByteArray Method;
    QByteArray Target;                     // as sent: a path, or an absolute address through a proxy
    QHash<QByteArray, QByteArray> Headers; // names lower-cased
    QByteArray Body;
    // The CDDB command of a GET ("cddb query ..."), decoded.
    QString Command() const
    {
        const QUrl url = QUrl::fromEncoded(Target.startsWith('/') ? "http://x" + Target : Target);
        return QUrlQuery(url).queryItemValue(QStringLiteral("cmd"), QUrl::FullyDecoded);
    }
};

inline QByteArray httpResponse(const QByteArray &body, int status = 200, const QByteArray &reason = "OK",
                               const QByteArray &extraHeaders = QByteArray())
{
    return "HTTP/1.0 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/plain\r\n" +
           extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

inline QByteArray cddbFixture(const char *name)
{
    return zvtest::readAll(zvtest::dataPath(QStringLiteral("cddb/") + QLatin1String(name)));
}

// A server's answers from fixtures: query and read; anything else is refused.
inline std::function<QByteArray(const TSeenRequest &)> fixtureAnswers(const char *query = "query-exact.txt",
                                                                      const char *read = "read-full.txt")
{
    return [query, read](const TSeenRequest &request) -> QByteArray {
        const QString command = request.Command();
        if (command.startsWith(QLatin1String("cddb query")))
            return httpResponse(cddbFixture(query));
        if (command.startsWith(QLatin1String("cddb read")))
            return httpResponse(cddbFixture(read));
        return httpResponse("500 Unrecognized command.\r\n");
    };
}

// The program's proxy setting as the settings dialog stores it: the proxy on
// 127.0.0.1 at port, used or not.
inline void setProxySetting(bool use, quint16 port)
{
    RegistryKey().openKey(TRegZelvar::rootKey() + QStringLiteral("\\Preferences"), true);
    TRegZelvar settings;
    settings.SetProxyAddress(QStringLiteral("127.0.0.1"));
    settings.SetProxyPort(port);
    settings.SetUseProxy(use);
}

// Listens on 127.0.0.1 and hands every connection to serve.
inline void listenOnLoopback(QTcpServer &server, std::function<void(QTcpSocket *)> serve)
{
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, serve] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            serve(socket);
    });
}

// A port on 127.0.0.1 where nothing listens (any more).
inline quint16 closedLoopbackPort()
{
    QTcpServer gone;
    EXPECT_TRUE(gone.listen(QHostAddress::LocalHost));
    return gone.serverPort();
}

// A CDDB server on 127.0.0.1 that answers each request with what the handler
// returns; an empty answer leaves the client waiting (a silent server).
class TFakeCddbServer {
public:
    using Handler = std::function<QByteArray(const TSeenRequest &)>;

    explicit TFakeCddbServer(Handler handler) : m_handler(std::move(handler))
    {
        listenOnLoopback(m_server, [this](QTcpSocket *socket) { serve(socket); });
    }

    QString Address(const char *path = "/~cddb/cddb.cgi") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }
    quint16 Port() const { return m_server.serverPort(); }
    const QList<TSeenRequest> &Requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            TSeenRequest request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            request.Method = first.value(0);
            request.Target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.Headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.Headers.value("content-length").toLongLong();
            if (buffer->size() < end + 4 + length)
                return;
            request.Body = buffer->mid(end + 4, length);
            buffer->remove(0, end + 4 + length);
            m_requests.append(request);
            const QByteArray answer = m_handler(request);
            if (answer.isEmpty())
                return;
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<TSeenRequest> m_requests;
};

// An HTTP proxy on 127.0.0.1: each request, sent to it with an absolute address,
// goes on to the host that address names; the answer comes back as it is.
class TLoopbackProxy {
public:
    TLoopbackProxy()
    {
        listenOnLoopback(m_server, [this](QTcpSocket *socket) { serve(socket); });
    }

    quint16 Port() const { return m_server.serverPort(); }
    // The absolute addresses passed on, in order.
    const QList<QByteArray> &Forwarded() const { return m_forwarded; }

private:
    void serve(QTcpSocket *client)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, buffer] {
            *buffer += client->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.takeFirst().trimmed().split(' ');
            QByteArray headers;
            qsizetype length = 0;
            for (const QByteArray &line : std::as_const(lines)) {
                const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
                if (name == "content-length")
                    length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                if (name.startsWith("proxy-") || name == "connection")
                    continue;
                headers += line.trimmed() + "\r\n";
            }
            if (first.size() < 2 || buffer->size() < end + 4 + length)
                return;
            const QUrl target = QUrl::fromEncoded(first[1]);
            const QByteArray body = buffer->mid(end + 4, length);
            buffer->clear();
            m_forwarded.append(first[1]);
            auto *upstream = new QTcpSocket(client);
            QObject::connect(
                upstream, &QTcpSocket::connected, upstream, [upstream, first, target, headers, body] {
                    upstream->write(first[0] + ' ' +
                                    target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                                    " HTTP/1.0\r\n" + headers + "Connection: close\r\n\r\n" + body);
                });
            QObject::connect(upstream, &QTcpSocket::readyRead, upstream,
                             [client, upstream] { client->write(upstream->readAll()); });
            QObject::connect(upstream, &QTcpSocket::disconnected, upstream, [client, upstream] {
                client->write(upstream->readAll());
                client->disconnectFromHost();
            });
            upstream->connectToHost(target.host(), quint16(target.port(80)));
        });
    }

    QTcpServer m_server;
    QList<QByteArray> m_forwarded;
};

// Dialogs that answer as the test says and count what was asked.
class TScriptedCddbUi : public ICddbControlUi {
public:
    int ChoiceIndex = -1;
    std::function<bool(TCddbDisc &)> DiscEdit;
    std::function<bool(TCddbProfile &)> ProfileEdit;
    int ChooseCalls = 0;
    int ProfileCalls = 0;

    int ChooseDisc(QObject *, const QList<TCddbDisc> &) override
    {
        ++ChooseCalls;
        return ChoiceIndex;
    }
    bool EditDisc(QObject *, TCddbDisc &disc) override { return DiscEdit ? DiscEdit(disc) : false; }
    bool EditProfile(QObject *, TCddbProfile &profile) override
    {
        ++ProfileCalls;
        return ProfileEdit ? ProfileEdit(profile) : false;
    }
};

// A fresh home with its own key store and secret file.
class DiscHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::make_unique<zvtest::ScopedHome>();
        m_userHive = m_home->file(QStringLiteral("config/Calverin Design/registry.zks"));
        qputenv("ZV_HKCU_FILE", QFile::encodeName(m_userHive));
        qputenv("ZV_HKLM_FILE", QFile::encodeName(m_home->file(QStringLiteral("machine.zks"))));
        qputenv("ZV_SECRET_STORE", "file");
        KeyStore::resetCache();
    }
    void TearDown() override
    {
        KeyStore::resetCache();
        for (const char *name : {"ZV_HKCU_FILE", "ZV_HKLM_FILE", "ZV_SECRET_STORE"})
            qunsetenv(name);
        m_home.reset();
    }

    void saveProfile(const QString &server, const QString &submit = QString(),
                     const QString &email = QStringLiteral("me@example.org"))
    {
        TCddbControl::SaveProfile({server, submit, email});
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
    QString m_userHive;
};

} // namespace disctest
