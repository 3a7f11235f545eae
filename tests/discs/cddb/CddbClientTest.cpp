#include "discs/DiscTestSupport.h"

#include "discs/core/CddbControl.h"
#include "discs/core/XmcdEntry.h"
#include "foundation/core/SecretStore.h"
#include "platform/LoggerUnit.h"

#include "../../tagmodel/id3v2/TagBytes.h"

#include <QDirIterator>
#include <QTemporaryDir>

using namespace disctest;

namespace {

// Three tracks and the lead-out at 7200. The starts fall on seconds 2, 22 and 47 (digit sum 17 =
// 11 hex), and the disc plays 96 - 2 = 94 = 5e hex seconds, which gives the disc id 11005e03 that
// the tests below expect.
const QString kToc = QStringLiteral("150 1650 3525 7200");

class CddbClientTest : public DiscHomeTest {
protected:
    // A client whose dialogs are the scripted ones (kept in m_ui).
    std::unique_ptr<TCddbControl> control(int timeoutMs = 30000)
    {
        auto client = std::make_unique<TCddbControl>();
        auto ui = std::make_unique<TScriptedCddbUi>();
        // The client takes ownership in the next line, so the bare pointer has to be kept first.
        // It is good only while that client lives, and another call to control() points it at the
        // new client's dialogs.
        m_ui = ui.get();
        client->SetUi(std::move(ui));
        TCddbOptions options = client->GetOptions();
        options.ServerTimeout = timeoutMs;
        client->SetOptions(options);
        return client;
    }

    TScriptedCddbUi *m_ui = nullptr;
};

} // namespace

TEST_F(CddbClientTest, ExactMatchGivesTheWholeDisc)
{
    TFakeCddbServer server(fixtureAnswers("query-exact.txt"));
    saveProfile(server.Address());
    auto client = control();
    ASSERT_EQ(client->LookupDisc(kToc, 0), TCddbControl::ExactMatch);

    ASSERT_EQ(server.Requests().size(), 2);
    // The query's last number is the disc's end in seconds, 7200 / 75 = 96, lead-in included,
    // while the id holds 94.
    EXPECT_EQ(server.Requests()[0].Command(), QStringLiteral("cddb query 11005e03 3 150 1650 3525 96"));
    EXPECT_EQ(server.Requests()[1].Command(), QStringLiteral("cddb read rock 11005e03"));
    const QUrlQuery query(QUrl::fromEncoded("http://x" + server.Requests()[0].Target));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("proto")), QStringLiteral("6"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("hello"), QUrl::FullyDecoded)
                    .startsWith(QLatin1String("me example.org Zelvar2 ")));

    const std::optional<TCddbDisc> disc = client->GetMatchedDisc();
    ASSERT_TRUE(disc);
    EXPECT_TRUE(disc->Full);
    EXPECT_EQ(disc->Category, QStringLiteral("rock"));
    EXPECT_EQ(disc->DiscId, QStringLiteral("11005e03"));
    EXPECT_EQ(disc->Artist, QStringLiteral("Test Artist"));
    EXPECT_EQ(disc->Title, QStringLiteral("Test Album"));
    EXPECT_EQ(disc->Year, QStringLiteral("1999"));
    EXPECT_EQ(disc->GenreId, QStringLiteral("Art Rock"));
    EXPECT_EQ(disc->Notes, QStringLiteral("First line\nSecond\tline with a back\\slash"));
    EXPECT_FALSE(disc->Compilation);
    EXPECT_EQ(disc->TrackFrames, (QList<int>{150, 1650, 3525}));
    EXPECT_EQ(disc->DiscLengthSeconds, 96);
    EXPECT_EQ(disc->Revision, 2);
    ASSERT_EQ(disc->NumberOfTracks(), 3);
    EXPECT_EQ(disc->Track(1)->Notes, QStringLiteral("Track note"));
    EXPECT_EQ(disc->Track(2)->Title, QString::fromUtf8("Middle \xc3\xa9tude"));
    EXPECT_EQ(disc->Track(3)->Title, QStringLiteral("Closing (Live Mix)"));
    EXPECT_EQ(disc->Track(3)->Artist, QString());
    EXPECT_EQ(disc->Track(4), nullptr);
    // The protocol has none of these.
    EXPECT_TRUE(disc->ArtistName.SortName.isEmpty() && disc->Copyright.isEmpty() &&
                disc->LanguageId.isEmpty() && disc->DiscNumber.isEmpty() && disc->NumberOfDiscs.isEmpty() &&
                disc->TitleSecondPart.isEmpty());
    EXPECT_TRUE(client->GetCandidateDiscs().Count() == 0);
}

TEST_F(CddbClientTest, CloseMatchesBecomeCandidatesAndTheChosenOneIsRead)
{
    TFakeCddbServer server(fixtureAnswers("query-close.txt"));
    saveProfile(server.Address());
    auto client = control();
    ASSERT_EQ(client->LookupDisc(kToc, 0), TCddbControl::Candidates);
    const TCddbDiscs candidates = client->GetCandidateDiscs();
    ASSERT_EQ(candidates.Count(), 2);
    EXPECT_EQ(candidates.Item(1)->Artist, QStringLiteral("First Artist"));
    EXPECT_EQ(candidates.Item(2)->Category, QStringLiteral("misc"));
    EXPECT_EQ(candidates.Item(2)->Title, QStringLiteral("Second Album"));
    // A candidate holds what the query's match line said; the tracks come with GetFullDisc.
    EXPECT_FALSE(candidates.Item(2)->Full);
    EXPECT_EQ(candidates.Item(3), nullptr);
    EXPECT_FALSE(client->GetMatchedDisc());

    // ChoiceIndex counts from 0 and Item() from 1, so 1 picks the second candidate.
    m_ui->ChoiceIndex = 1;
    const std::optional<TCddbDisc> chosen = client->ChooseDisc(candidates);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Artist, QStringLiteral("Second Artist"));
    const TCddbDisc full = client->GetFullDisc(*chosen, 0);
    // The chosen candidate's category goes into the read: misc here, where the exact match read
    // rock for the same disc id.
    EXPECT_EQ(server.Requests().last().Command(), QStringLiteral("cddb read misc 11005e03"));
    EXPECT_TRUE(full.Full);
    EXPECT_EQ(full.NumberOfTracks(), 3);

    // -1 stands for a cancelled dialog, which gives no disc rather than the first one.
    m_ui->ChoiceIndex = -1;
    EXPECT_FALSE(client->ChooseDisc(candidates));
}

TEST_F(CddbClientTest, NoMatchIsOne)
{
    TFakeCddbServer server(fixtureAnswers("query-nomatch.txt"));
    saveProfile(server.Address());
    auto client = control();
    EXPECT_EQ(client->LookupDisc(kToc, 0), TCddbControl::NoMatch);
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(CddbClientTest, FailuresThrow)
{
    QByteArray huge = "210 rock 11005e03 CD database entry follows\r\n";
    // Each line adds 207 bytes, so the loop passes the limit by at most one line. The closing dot
    // is still added after it, so the reply cannot be refused as incomplete and the size is what
    // counts.
    while (huge.size() <= TCddbControl::kMaxReplyBytes)
        huge += "EXTD=" + QByteArray(200, 'x') + "\r\n";
    huge += ".\r\n";
    struct TCase {
        const char *Name;
        TFakeCddbServer::Handler Handler;
        const char *MessagePart;
    };
    // The handler decides how far a look-up gets. With the unterminated fixture the query succeeds
    // and the read fails; the lambdas give the same answer to whatever is asked, so there the
    // query itself already meets the bad reply.
    const QList<TCase> cases{
        {"server error", fixtureAnswers("query-error.txt"), "500"},
        {"http 404", [](const TSeenRequest &) { return httpResponse("gone", 404, "Not Found"); }, "404"},
        {"over 1 MiB", [huge](const TSeenRequest &) { return httpResponse(huge); }, "larger"},
        {"no terminating line", fixtureAnswers("query-exact.txt", "read-unterminated.txt"), "incomplete"},
        {"garbage", [](const TSeenRequest &) { return httpResponse("<html>hello</html>"); }, "no valid"},
        {"hostile match", [](const TSeenRequest &) { return httpResponse("200 rock 1 2 3 / x\r\n"); },
         "Not a CDDB"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeCddbServer server(c.Handler);
        saveProfile(server.Address());
        auto client = control();
        try {
            client->LookupDisc(kToc, 0);
            ADD_FAILURE() << "no error";
        } catch (const ECddbError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.MessagePart))) << e.message().toStdString();
        }
        // Holds for the unterminated read too: a match found by the query must not stay behind
        // when its entry could not be read.
        EXPECT_FALSE(client->GetMatchedDisc());
    }
}

TEST_F(CddbClientTest, SilentServerRunsIntoTheTimeOut)
{
    // On an empty answer the server sends nothing and keeps the connection open, so the client's
    // own time-out has to end the wait. 300 ms instead of the default 30 seconds keeps the test
    // short.
    TFakeCddbServer server([](const TSeenRequest &) { return QByteArray(); });
    saveProfile(server.Address());
    auto client = control(300);
    try {
        client->LookupDisc(kToc, 0);
        ADD_FAILURE() << "no error";
    } catch (const ECddbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("300 ms"))) << e.message().toStdString();
    }
}

TEST_F(CddbClientTest, WithoutServerOrTocNothingIsAsked)
{
    auto client = control();
    EXPECT_THROW(client->LookupDisc(kToc, 0), ECddbError);
    saveProfile(QStringLiteral("ftp://127.0.0.1/cddb"));
    EXPECT_THROW(client->LookupDisc(kToc, 0), ECddbError);
    TFakeCddbServer server(fixtureAnswers("query-exact.txt"));
    saveProfile(server.Address());
    // "150" is a lead-out without a track, which DiscToc refuses; a look-up that went out would
    // show in the running server's request list.
    EXPECT_THROW(client->LookupDisc(QStringLiteral("150"), 0), ECddbError);
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(CddbClientTest, ContinuedLatin1TitleAndCompilations)
{
    // FirstTrackArtist is empty for a plain album, where the disc's artist holds for the tracks,
    // and filled for a compilation.
    struct TCase {
        const char *Fixture;
        QString Artist;
        QString Title;
        bool Compilation;
        QString FirstTrackArtist;
        QString FirstTrackTitle;
    };
    const QList<TCase> cases{
        {"read-continued-latin1.txt", QString::fromUtf8("Caf\xc3\xa9 Orchestra"),
         QStringLiteral("A Very Long Album Title That Goes On"), false, QString(), QStringLiteral("One")},
        {"read-various.txt", QStringLiteral("Various"), QStringLiteral("Mix"), true, QStringLiteral("A"),
         QStringLiteral("Song One")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Fixture);
        TFakeCddbServer server(fixtureAnswers("query-exact.txt", c.Fixture));
        saveProfile(server.Address());
        auto client = control();
        ASSERT_EQ(client->LookupDisc(kToc, 0), TCddbControl::ExactMatch);
        const TCddbDisc disc = *client->GetMatchedDisc();
        EXPECT_EQ(disc.Artist, c.Artist);
        EXPECT_EQ(disc.Title, c.Title);
        EXPECT_EQ(disc.Compilation, c.Compilation);
        EXPECT_EQ(disc.Track(1)->Artist, c.FirstTrackArtist);
        EXPECT_EQ(disc.Track(1)->Title, c.FirstTrackTitle);
    }
}

TEST(XmcdEntryTest, CompilationRulesAndRoundTrip)
{
    // A disc becomes a compilation when every track title splits at " / ". One title without it is
    // enough to keep the others whole: in the second entry "X / One" stays the title of track 1,
    // because the slash may simply belong to it.
    const TCddbDisc everySplit =
        XmcdEntry::Parse("DTITLE=Label / Sampler\nTTITLE0=X / One\nTTITLE1=Y / Two\n", QStringLiteral("misc"),
                         QStringLiteral("01020304"));
    EXPECT_TRUE(everySplit.Compilation);
    EXPECT_EQ(everySplit.Track(2)->Artist, QStringLiteral("Y"));
    const TCddbDisc oneSplit = XmcdEntry::Parse("DTITLE=Band / Album\nTTITLE0=X / One\nTTITLE1=Two\n",
                                                QStringLiteral("misc"), QStringLiteral("01020304"));
    EXPECT_FALSE(oneSplit.Compilation);
    EXPECT_EQ(oneSplit.Track(1)->Title, QStringLiteral("X / One"));
    EXPECT_EQ(oneSplit.GenreId, QStringLiteral("misc"));

    TCddbDisc disc;
    disc.Category = QStringLiteral("jazz");
    disc.DiscId = QStringLiteral("0a0b0c0d");
    disc.Artist = QString::fromUtf8("\xc3\x85sa & Friends");
    disc.Title = QString(90, QLatin1Char('t')) + QStringLiteral("\\end");
    disc.Year = QStringLiteral("2001");
    disc.GenreId = QStringLiteral("Bebop");
    // Newline, tab and backslash have to be escaped in the entry, so the 100 backslashes alone
    // grow to 200 bytes and bring the value near the line limit. Wherever a long value is cut, its
    // pieces must join to the same text again.
    disc.Notes = QStringLiteral("line one\nline\ttwo \\ three ") + QString(100, QLatin1Char('\\'));
    disc.Compilation = true;
    disc.TrackFrames = {150, 9000};
    disc.DiscLengthSeconds = 300;
    disc.Tracks.resize(2);
    disc.Tracks[0].Artist = QStringLiteral("Solo");
    // The first character is four bytes in UTF-8 but two units in a QString. Cutting a line inside
    // it, or counting in the wrong unit, would show below as a changed title or a line that is too
    // long.
    disc.Tracks[0].Title = QString::fromUtf8("\xf0\x9f\x8e\xb7 ") + QString(70, QLatin1Char('s'));
    disc.Tracks[1].Artist = QStringLiteral("Duo");
    disc.Tracks[1].Title = QStringLiteral("Second");
    disc.Tracks[1].Notes = QStringLiteral("note");
    const QByteArray entry = XmcdEntry::Build(disc);
    // Counts bytes, not characters, and without the newline that split() removed: 255 and the
    // newline make the 256 that the xmcd format allows.
    for (const QByteArray &line : entry.split('\n'))
        EXPECT_LT(line.size(), 256);
    const TCddbDisc back = XmcdEntry::Parse(entry, disc.Category, disc.DiscId);
    EXPECT_EQ(back.Artist, disc.Artist);
    EXPECT_EQ(back.Title, disc.Title);
    EXPECT_EQ(back.Notes, disc.Notes);
    EXPECT_EQ(back.GenreId, disc.GenreId);
    EXPECT_EQ(back.TrackFrames, disc.TrackFrames);
    EXPECT_EQ(back.DiscLengthSeconds, 300);
    EXPECT_TRUE(back.Compilation);
    ASSERT_EQ(back.NumberOfTracks(), 2);
    EXPECT_EQ(back.Track(1)->Title, disc.Tracks[0].Title);
    EXPECT_EQ(back.Track(2)->Artist, QStringLiteral("Duo"));
    EXPECT_EQ(back.Track(2)->Notes, QStringLiteral("note"));
}

TEST_F(CddbClientTest, ProxyGetsTheAbsoluteAddressAndCredentialsWhichStayOutOfFiles)
{
    const QString password = QStringLiteral("pr0xy-Secret!");
    QTemporaryDir journalFolder;
    Logger::startJournal(journalFolder.path(), QStringLiteral("cddbtest"));
    // Plays a proxy that answers for the host itself. A request without credentials gets status
    // 407 and a Basic challenge; one that carries them gets a fixture. The look-up can therefore
    // succeed only if the client hands over the user name and password from its options.
    TFakeCddbServer proxy([](const TSeenRequest &request) {
        if (!request.Headers.contains("proxy-authorization"))
            return httpResponse("auth", 407, "Proxy Authentication Required",
                                "Proxy-Authenticate: Basic realm=\"test\"\r\n");
        return httpResponse(cddbFixture(
            request.Command().startsWith(QLatin1String("cddb query")) ? "query-exact.txt" : "read-full.txt"));
    });
    // Names under .invalid are reserved and do not resolve, so an exact match proves that the
    // request went through the proxy.
    saveProfile(QStringLiteral("http://cddb.example.invalid/~cddb/cddb.cgi"));
    {
        auto client = control();
        TCddbOptions options = client->GetOptions();
        options.ProxyServer = QStringLiteral("127.0.0.1");
        options.ProxyServerPort = proxy.Port();
        options.ProxyUserName = QStringLiteral("proxyuser");
        options.ProxyPassword = password;
        client->SetOptions(options);
        ASSERT_EQ(client->LookupDisc(kToc, 0), TCddbControl::ExactMatch);
    }
    Logger::stopJournal();

    const TSeenRequest &last = proxy.Requests().last();
    // Through a proxy the request line carries the whole address, not just the path.
    EXPECT_TRUE(last.Target.startsWith("http://cddb.example.invalid/~cddb/cddb.cgi?"))
        << last.Target.toStdString();
    EXPECT_EQ(last.Headers.value("proxy-authorization"),
              "Basic " + QByteArray("proxyuser:" + password.toUtf8()).toBase64());

    // The client keeps no proxy of its own for later: the next one goes straight out
    // until it is given the program's setting.
    TCddbControl again;
    EXPECT_EQ(again.GetOptions().ProxyServer, QString());
    EXPECT_EQ(again.GetOptions().ProxyUserName, QString());
    EXPECT_EQ(again.GetOptions().ProxyPassword, QString());
    const QByteArray hive = zvtest::readAll(m_userHive);
    EXPECT_FALSE(hive.contains("proxyuser"));
    EXPECT_FALSE(hive.contains(password.toUtf8()));
    int journals = 0;
    QDirIterator files(journalFolder.path(), QDir::Files);
    while (files.hasNext()) {
        const QByteArray journal = zvtest::readAll(files.next());
        ++journals;
        // Shows that the look-up was journalled at all; without this an empty file would pass the
        // password check. The count after the loop does the same for a missing file.
        EXPECT_TRUE(journal.contains("cddb query"));
        EXPECT_FALSE(journal.contains(password.toUtf8()));
    }
    EXPECT_EQ(journals, 1);
}

TEST_F(CddbClientTest, AProxyThatCannotBeReachedIsNamedNotTheServer)
{
    // This server is up and would answer, so a client that fell back to a direct connection would
    // succeed. The empty request list at the end rules that out.
    TFakeCddbServer server(fixtureAnswers("query-exact.txt"));
    saveProfile(server.Address());
    const quint16 closedPort = closedLoopbackPort();
    auto client = control();
    TCddbOptions options = client->GetOptions();
    options.ProxyServer = QStringLiteral("127.0.0.1");
    options.ProxyServerPort = closedPort;
    client->SetOptions(options);
    try {
        client->LookupDisc(kToc, 0);
        ADD_FAILURE() << "the look-up went through";
    } catch (const ECddbError &e) {
        const QString proxy = QStringLiteral("127.0.0.1:%1").arg(closedPort);
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("The proxy server %1 cannot be reached").arg(proxy)))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("CDDB server"))) << e.message().toStdString();
    }
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(CddbClientTest, ProfileDialogRegistersAndSubmitPostsTheEntry)
{
    // A submission has no cmd in its address, so fixtureAnswers would reply 500 to it; the handler
    // has to take POST first.
    TFakeCddbServer server([](const TSeenRequest &request) {
        if (request.Method == "POST")
            return httpResponse(cddbFixture("submit-ok.txt"));
        return fixtureAnswers("query-exact.txt")(request);
    });
    auto client = control();
    // With 0 the state is only reported; with 1 the dialog opens when there is no profile yet, as
    // the call counts show.
    EXPECT_EQ(client->IsRegistered(0), 0);
    EXPECT_EQ(m_ui->ProfileCalls, 0);
    EXPECT_EQ(client->IsRegistered(1), 0); // the dialog was cancelled
    EXPECT_EQ(m_ui->ProfileCalls, 1);
    RegistryKey key(RegistryHive::CurrentUser, true);
    EXPECT_FALSE(key.keyExists(QLatin1String(TCddbControl::kProfileKey) + QStringLiteral("\\x")));

    const QString serverAddress = server.Address();
    const QString submitAddress = server.Address("/~cddb/submit.cgi");
    // Replaces the cancelled dialog by one that fills in a server but no submit address: enough
    // for look-ups, not for submissions.
    m_ui->ProfileEdit = [&](TCddbProfile &profile) {
        profile = {serverAddress, QString(), QStringLiteral("me@example.org")};
        return true;
    };
    EXPECT_EQ(client->IsRegistered(1), 1);
    EXPECT_EQ(client->IsRegistered(0), 1);
    EXPECT_TRUE(key.keyExists(QString::fromLatin1(TCddbControl::kProfileKey)));
    EXPECT_EQ(client->GetUserInfo().ServerAddress, serverAddress);
    EXPECT_EQ(client->GetStatusFlags() & TCddbControl::kStatusCanSubmit, 0);

    ASSERT_EQ(client->LookupDisc(kToc, 0), TCddbControl::ExactMatch);
    TCddbDisc disc = *client->GetMatchedDisc();
    EXPECT_THROW(client->SubmitDisc(disc, 0), ECddbError); // no submit address
    // Remembered here to show that changing the registration asks the server nothing.
    const qsizetype asked = server.Requests().size();

    TCddbProfile profile = client->GetUserInfo();
    m_ui->ProfileEdit = [&](TCddbProfile &edited) {
        edited.SubmitAddress = submitAddress;
        return true;
    };
    client->ShowRegistration(profile, 2);
    EXPECT_EQ(client->GetStatusFlags() & TCddbControl::kStatusCanSubmit, TCddbControl::kStatusCanSubmit);
    EXPECT_EQ(server.Requests().size(), asked);

    EXPECT_EQ(client->EditDisc(disc, 2), 0); // unchanged
    m_ui->DiscEdit = [](TCddbDisc &edited) {
        edited.Title = QStringLiteral("Corrected Album");
        return true;
    };
    ASSERT_EQ(client->EditDisc(disc, 2), TCddbControl::kDiscChanged);
    EXPECT_EQ(disc.Title, QStringLiteral("Corrected Album"));
    client->SubmitDisc(disc, 0);
    const TSeenRequest &post = server.Requests().last();
    EXPECT_EQ(post.Method, "POST");
    EXPECT_EQ(post.Target, "/~cddb/submit.cgi");
    EXPECT_EQ(post.Headers.value("category"), "rock");
    EXPECT_EQ(post.Headers.value("discid"), "11005e03");
    EXPECT_EQ(post.Headers.value("user-email"), "me@example.org");
    EXPECT_EQ(post.Headers.value("submit-mode"), "submit");
    EXPECT_TRUE(post.Body.contains("DTITLE=Test Artist / Corrected Album\n"));
    // The entry that was read had revision 2; the submission carries the next number.
    EXPECT_TRUE(post.Body.contains("# Revision: 3\n"));
    // The start frames go into the entry as comment lines; 3525 is the third track's.
    EXPECT_TRUE(post.Body.contains("#\t3525\n"));
}

TEST_F(CddbClientTest, SubmitTocAsksForTheEntryFirst)
{
    TFakeCddbServer server([](const TSeenRequest &) { return httpResponse(cddbFixture("submit-ok.txt")); });
    saveProfile(server.Address(), server.Address("/submit"));
    auto client = control();
    client->SubmitTOC(kToc, 0); // the dialog answers Cancel
    EXPECT_TRUE(server.Requests().isEmpty());
    m_ui->DiscEdit = [](TCddbDisc &disc) {
        // The dialog gets a disc built from the TOC: four numbers make three tracks and a
        // lead-out.
        EXPECT_EQ(disc.NumberOfTracks(), 3);
        disc.Artist = QStringLiteral("New");
        disc.Title = QStringLiteral("Disc");
        return true;
    };
    client->SubmitTOC(kToc, 0);
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Headers.value("discid"), "11005e03");
    EXPECT_TRUE(server.Requests()[0].Body.contains("DTITLE=New / Disc\n"));
}

TEST_F(CddbClientTest, LookupFileReadsTheDiscNamedInTheTag)
{
    using namespace tagbytes;
    QTemporaryDir folder;
    // Writes a small file tagged with a title and the track number 2/3. A null discIdText leaves
    // out the TXXX frame, whereas an empty one would write the frame without a value.
    auto mp3 = [&](const char *name, const QByteArray &discIdText) {
        QByteArray frames = frame3("TIT2", latin1Text("Middle")) + frame3("TRCK", latin1Text("2/3"));
        if (!discIdText.isNull())
            frames += frame3("TXXX", QByteArray(1, '\0') + "CDDB DiscID" + QByteArray(1, '\0') + discIdText);
        const QString path = folder.filePath(QLatin1String(name));
        EXPECT_TRUE(zvtest::writeAll(path, tag(3, frames, 64) + QByteArray(4096, '\0')));
        return path;
    };
    TFakeCddbServer server(fixtureAnswers("query-exact.txt"));
    saveProfile(server.Address());
    auto client = control();

    int hint = -1;
    const std::optional<TCddbDisc> disc = client->LookupFile(mp3("tagged.mp3", "rock 11005e03"), 0, hint);
    ASSERT_TRUE(disc);
    EXPECT_EQ(hint, 2);
    EXPECT_EQ(disc->Title, QStringLiteral("Test Album"));
    EXPECT_EQ(server.Requests().last().Command(), QStringLiteral("cddb read rock 11005e03"));

    // From here on no request may be added: neither a file without a disc id nor one with a
    // malformed id reaches the server.
    const qsizetype asked = server.Requests().size();
    EXPECT_FALSE(client->LookupFile(mp3("plain.mp3", QByteArray()), 0, hint));
    // This file says 2/3 as well, but without a disc the hint goes back from 2 to 0.
    EXPECT_EQ(hint, 0);
    EXPECT_EQ(client->GetCandidateDiscs().Count(), 0);
    // What a file says reaches the server only as a category and a disc id.
    EXPECT_THROW(client->LookupFile(mp3("hostile.mp3", "rock 11005e03&cmd=x"), 0, hint), ECddbError);
    EXPECT_THROW(client->LookupFile(mp3("odd.mp3", "rock"), 0, hint), ECddbError);
    EXPECT_EQ(server.Requests().size(), asked);

    TCddbID3Tag tagObject;
    ASSERT_TRUE(tagObject.LoadFromFile(mp3("again.mp3", QByteArray()), 1));
    EXPECT_EQ(tagObject.TrackPosition, QStringLiteral("2/3"));
    EXPECT_EQ(tagObject.Title, QStringLiteral("Middle"));
}

TEST(CddbListsTest, GenresAreTheCategoriesAndNoLanguages)
{
    TCddbControl client;
    const QList<TCddbGenre> genres = client.GetGenreList(0);
    ASSERT_EQ(genres.size(), 11);
    // Index 7 shows the difference between the two fields: Id is the category word in one piece,
    // Name the same with capitals and a space.
    EXPECT_EQ(genres[7].Id, QStringLiteral("newage"));
    EXPECT_EQ(genres[7].Name, QStringLiteral("New Age"));
    EXPECT_TRUE(client.GetLanguageList(0).isEmpty());
    EXPECT_FALSE(TCddbControl::HasMusicBrowser());
}
