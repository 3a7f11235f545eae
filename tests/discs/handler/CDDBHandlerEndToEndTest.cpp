// The handler with the real client: a disc image in the drive and a CDDB server
// on loopback.
#include "HandlerTestSupport.h"

using namespace disctest;
using namespace handlertest;

TEST_F(HandlerTest, ADiscImageIsLookedUpOnTheServer)
{
    // The server runs on loopback and its address goes into the profile, so the real client takes
    // the same path as with a public server.
    TFakeCddbServer server(fixtureAnswers());
    saveProfile(server.Address());
    const QString sheet = writeEvenImage(m_dir.path(), QStringLiteral("three"), 3, 20);
    ASSERT_FALSE(sheet.isEmpty());
    // The image stands in for a disc in the drive for as long as this object lives, so it must
    // outlast the look-up.
    ScopedCueDevices devices({sheet});
    for (int i = 1; i <= 3; ++i)
        addFile(QStringLiteral("%1.mp3").arg(i), mp3OfSeconds(20));

    // The null fourth argument makes the handler use its own real client; the prompts are faked so
    // that boxes can be counted.
    TCDDBHandler h(nullptr, nullptr, &Files, nullptr, std::make_unique<TFakePrompts>(Prompts));
    ASSERT_EQ(h.Lookup(true), ICDDBHandler::Found) << qPrintable(Prompts.Boxes.join(QLatin1Char('\n')));
    EXPECT_TRUE(Prompts.Boxes.isEmpty());
    ASSERT_EQ(h.GetResultCount(), 3);
    // Each track lasts 20 seconds at 75 frames a second, which is 1500 frames. Starting from 150,
    // the tracks begin at 150, 1650 and 3150, and the disc ends at 4650.
    EXPECT_EQ(h.TOC(), QStringLiteral("150 1650 3150 4650"));
    // A look-up takes at least two requests: the query that finds the disc and the read that
    // fetches its entry.
    ASSERT_GE(server.Requests().size(), 2);
    EXPECT_TRUE(server.Requests()[0].Command().startsWith(QLatin1String("cddb query ")));
    const QStringList expected{QStringLiteral("Opening"), QString::fromUtf8("Middle \xc3\xa9tude"),
                               QStringLiteral("Closing")};
    for (int i = 0; i < 3; ++i) {
        const TCDDBTrackItem item = h.GetResult(i);
        EXPECT_EQ(item.Title, expected[i]);
        EXPECT_EQ(item.Artist, QStringLiteral("Test Artist"));
        EXPECT_EQ(item.Album, QStringLiteral("Test Album"));
        EXPECT_EQ(item.Year, QStringLiteral("1999"));
        EXPECT_EQ(item.Genre, QStringLiteral("Art Rock"));
        EXPECT_EQ(item.Track, QStringLiteral("%1/3").arg(i + 1));
    }
    EXPECT_EQ(h.GetResult(2).Remix, QStringLiteral("Live Mix"));
    EXPECT_EQ(h.GetDiscTitle(), QStringLiteral("Test Artist - Test Album"));
}

TEST_F(HandlerTest, AnUnreachableServerIsOneErrorBox)
{
    saveProfile(QStringLiteral("http://127.0.0.1:1/~cddb/cddb.cgi"));
    addFile(QStringLiteral("a.mp3"), mp3OfSeconds(30));
    TCDDBHandler h(nullptr, nullptr, &Files, nullptr, std::make_unique<TFakePrompts>(Prompts));
    // Taking the table of contents from file lengths keeps the drive out of this test.
    h.TOCSource = ICDDBHandler::FileLengths;
    EXPECT_EQ(h.Lookup(false), ICDDBHandler::Error);
    ASSERT_EQ(Prompts.Boxes.size(), 1);
    EXPECT_TRUE(Prompts.Boxes[0].startsWith(QLatin1String("(CDDB) An error occured\r\n\r\nThe CDDB server")))
        << qPrintable(Prompts.Boxes[0]);
}

// One run of the program: the proxy turned on in the settings, then off, then
// pointing where nothing listens. Each look-up goes the way the setting says.
TEST_F(HandlerTest, TheProxySettingTurnedOnThenOffIsFollowedAtOnce)
{
    TFakeCddbServer server(fixtureAnswers());
    TLoopbackProxy proxy;
    saveProfile(server.Address());
    addFile(QStringLiteral("a.mp3"), mp3OfSeconds(30));
    // The setting is stored before the handler exists, so its first look-up already goes through
    // the proxy.
    setProxySetting(true, proxy.Port());

    TCDDBHandler h(nullptr, nullptr, &Files, nullptr, std::make_unique<TFakePrompts>(Prompts));
    h.TOCSource = ICDDBHandler::FileLengths;
    ASSERT_EQ(h.Lookup(false), ICDDBHandler::Found) << qPrintable(Prompts.Boxes.join(QLatin1Char('\n')));
    ASSERT_EQ(proxy.Forwarded().size(), 2) << "the query and the read went through the proxy";
    // A request to a proxy names the full server address, followed by the query after the question
    // mark.
    EXPECT_TRUE(proxy.Forwarded()[0].startsWith(server.Address().toLatin1() + '?'));
    // The proxy passes both requests on, so the server has seen the same two.
    EXPECT_EQ(server.Requests().size(), 2);

    // Turned off: the same handler, and a new one, go straight to the server.
    setProxySetting(false, proxy.Port());
    ASSERT_EQ(h.Lookup(false), ICDDBHandler::Found);
    TCDDBHandler fresh(nullptr, nullptr, &Files, nullptr, std::make_unique<TFakePrompts>(Prompts));
    fresh.TOCSource = ICDDBHandler::FileLengths;
    ASSERT_EQ(fresh.Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(proxy.Forwarded().size(), 2);
    // Three look-ups have succeeded by now, with two requests each. The proxy count stays at 2, so
    // the last four came directly.
    ASSERT_EQ(server.Requests().size(), 6);
    // A direct request carries just the path, which starts with a slash; a proxied one would start
    // with the scheme.
    EXPECT_TRUE(server.Requests()[5].Target.startsWith('/')) << "asked directly, not as a proxy";

    // On again, towards a port where nothing listens: the box names the proxy.
    const quint16 closedPort = closedLoopbackPort();
    setProxySetting(true, closedPort);
    EXPECT_EQ(fresh.Lookup(false), ICDDBHandler::Error);
    ASSERT_EQ(Prompts.Boxes.size(), 1);
    EXPECT_TRUE(Prompts.Boxes[0].contains(
        QStringLiteral("The proxy server 127.0.0.1:%1 cannot be reached").arg(closedPort)))
        << qPrintable(Prompts.Boxes[0]);
    // The count has not moved, so a proxy that cannot be reached does not make the client fall
    // back to a direct connection.
    EXPECT_EQ(server.Requests().size(), 6);
}
