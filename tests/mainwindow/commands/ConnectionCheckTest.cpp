// The connection check against web servers on the loopback interface.
#include "mainwindow/core/ConnectionCheck.h"
#include "mainwindow/gui/ListTestSupport.h"

#include "foundation/core/MessageService.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include "foundation/helpers/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A web server on the loopback interface that answers every GET with one status,
// or never answers at all.
class LoopbackServer {
public:
    // A status of 0 makes the server accept the connection and read the request but send nothing
    // back.
    explicit LoopbackServer(int status) : m_status(status)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces. They are gathered until the blank line that
                    // ends the headers; an answer before that could cut the request short.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n") || m_status == 0)
                        return;
                    const QByteArray body = "checked";
                    // The length is worked out from the body, 7 for "checked".
                    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes after the written data has been sent, so the answer is not lost.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one; url() reads it back. The server
        // answers from the test's own event loop, so Fetch has to let events run while it waits.
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/check?q=1").arg(m_server.serverPort()));
    }
    QByteArray request() const { return m_request; }

private:
    QTcpServer m_server;
    int m_status;
    QByteArray m_request;
};

// An address on which nothing listens: a server's, after it closed.
QUrl refusingUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Has to be read before close(), after which serverPort() gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
}

// Settings and English texts of a fresh home; the messages shown are collected.
class ConnectionCheckTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
    }
    void TearDown() override
    {
        MessageService::setHandler({});
        ListTest::TearDown();
    }

    void setAddress(const QString &address)
    {
        // Writes the user's setting, which TConnectionCheck::Address() reads; CheckConnection()
        // takes no address of its own.
        TRegZelvar().WriteStringValue(TRegZelvar::rootKey() + QStringLiteral("\\Preferences"),
                                      QStringLiteral("Connection Check URL"), address);
    }

    QStringList Messages;
};

} // namespace

TEST_F(ConnectionCheckTest, OnlyA2xxAnswerIsAConnection)
{
    // The 301 is sent without a Location header, so there is nothing to follow, and the redirect
    // itself does not count as a connection.
    const struct {
        int status;
        bool connected;
    } cases[] = {{200, true}, {204, true}, {301, false}, {404, false}, {500, false}};
    for (const auto &c : cases) {
        // A new server for each status, so request() holds the request of this case alone.
        LoopbackServer server(c.status);
        EXPECT_EQ(TConnectionCheck::Fetch(server.url()), c.connected) << c.status;
        // The query has to be sent along with the path.
        EXPECT_TRUE(server.request().startsWith("GET /check?q=1 HTTP/1.1\r\n")) << c.status;
    }
    EXPECT_FALSE(TConnectionCheck::Fetch(refusingUrl()));
    LoopbackServer silent(0);
    // The request arrives but stays unanswered with the connection open, so it is the limit of 300
    // passed to Fetch that ends the wait.
    EXPECT_FALSE(TConnectionCheck::Fetch(silent.url(), 300));
    // Fetch just returns its result; telling the user is left to CheckConnection.
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ConnectionCheckTest, AddressesThatAreNotWebPagesAreNoConnection)
{
    const QString file = QStringLiteral("file://") + AppFolders::resourcesFolder() + "/defaults/machine.zks";
    // Qt can load file and data addresses without a network, so a successful load alone must not
    // count as a connection.
    for (const QString &address :
         {file, QStringLiteral("data:text/plain,ok"), QStringLiteral("not an address"), QString()})
        EXPECT_FALSE(TConnectionCheck::Fetch(QUrl(address))) << address.toStdString();
}

TEST_F(ConnectionCheckTest, CheckConnectionTellsTheUserWhenThereIsNone)
{
    LoopbackServer ok(200);
    setAddress(ok.url().toString());
    EXPECT_TRUE(TConnectionCheck::CheckConnection());
    EXPECT_TRUE(Messages.isEmpty());

    const QString missing =
        QStringLiteral("The internet could not be reached.\r\rCheck your connection and try again.");
    LoopbackServer notFound(404);
    setAddress(notFound.url().toString());
    EXPECT_FALSE(TConnectionCheck::CheckConnection());
    // A server that answers with 404 gives the same text as one that cannot be reached.
    EXPECT_EQ(Messages, QStringList{missing});

    setAddress(refusingUrl().toString());
    EXPECT_FALSE(TConnectionCheck::CheckConnection());
    // Messages was not cleared, so the two entries are one for each failed check.
    EXPECT_EQ(Messages, (QStringList{missing, missing}));
}

TEST_F(ConnectionCheckTest, TheAddressDefaultsToTheMachineWidePage)
{
    RegistryKey machine(RegistryHive::LocalMachine, true);
    ASSERT_TRUE(machine.openKeyReadOnly(QStringLiteral("\\SOFTWARE\\Calverin Design\\Zelvar2\\Preferences")));
    const QString page = machine.readString(QStringLiteral("Connection Check URL"));
    const QUrl url(page);
    // The page is not fetched here; the test stays with the addresses and sends no request.
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(url.hasQuery());
    // The start-up copied it to the user; a user without it gets it back.
    EXPECT_EQ(TConnectionCheck::Address(), page);
    RegistryKey user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences"), false));
    // Removes the user's copy, so the next call has to fall back on the machine-wide value.
    ASSERT_TRUE(user.deleteValue(QStringLiteral("Connection Check URL")));
    EXPECT_EQ(TConnectionCheck::Address(), page);
    // Read after Address(), since it is that call which writes the value back for the user.
    EXPECT_EQ(user.readString(QStringLiteral("Connection Check URL")), page);
    // A value of the user's own goes before the machine-wide one.
    setAddress(QStringLiteral("http://127.0.0.1/own"));
    EXPECT_EQ(TConnectionCheck::Address(), QStringLiteral("http://127.0.0.1/own"));
}
