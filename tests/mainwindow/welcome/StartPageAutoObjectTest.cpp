// The welcome page's object: view commands as events, the library's figures and
// top-10 rows, browsing through the main window, the tips, playing from a
// position, and the pages' way in through Invoke.
#include "WelcomeTestSupport.h"

#include "foundation/gui/ZvGlobal.h"

#include <gtest/gtest.h>

#include <vector>

using welcometest::WelcomeTest;

namespace {

// Numbers count from 1, so the text for a tip index is the one numbered index + 1.
QString tipText(int number)
{
    return TTranslationEngine::Create()->GetText(QStringLiteral("Quick Tips"), number);
}

// Notes the calls; JumpToPosition throws when asked to.
class FakePlayer : public IStartPagePlayer {
public:
    bool Connected = false;
    QString Playing;
    bool FailJump = false;
    QStringList Calls;

    // Read at the moment of a call and written into its note, because the flag is already cleared
    // again when the test can look.
    static QString busy() { return ZvGlobal()->IsBusy() ? QStringLiteral("true") : QStringLiteral("false"); }
    bool IsConnected() override { return Connected; }
    QString PlayingFileName() override { return Playing; }
    void PlayFileInAutoPlaylist(const QString &fileName) override
    {
        Calls << QStringLiteral("PlayFileInAutoPlaylist(%1) busy %2").arg(fileName, busy());
        // From here on the fake reports itself as connected and playing this file, as a player
        // that has started would.
        Connected = true;
        Playing = fileName;
    }
    void WaitForPlayer() override { Calls << QStringLiteral("WaitForPlayer"); }
    void JumpToPosition(int position, const QString &fileName) override
    {
        // Noted before the failure, so that a jump that throws still appears in the list.
        Calls << QStringLiteral("JumpToPosition(%1,%2) busy %3").arg(position).arg(fileName, busy());
        if (FailJump)
            throw std::runtime_error("the player failed");
    }
};

} // namespace

TEST_F(WelcomeTest, BrowseToViewByExactText)
{
    struct Case {
        const char *view;
        // When it is not -1, this is the number of the one event the text must broadcast.
        int event; // -1: none
        const char *call;
    };
    // The match is exact: lower case, a leading space and an empty text do nothing at all.
    // "ADD_DB" is the exception among the commands, as it calls the main window and broadcasts no
    // event.
    const std::vector<Case> cases = {
        {"afe", -1, nullptr},
        {"AFE", 58, nullptr},
        {"DBE", 59, nullptr},
        {"TUTORIAL", 52, nullptr},
        {"HELP", 54, nullptr},
        {"DBSTAT", 55, nullptr},
        {"BACKUP", 56, nullptr},
        {"STARTWORKING_AFE", 60, nullptr},
        {"STARTWORKING_DBE", 61, nullptr},
        {"ADD_DB", -1, "RunAddToDatabaseAssistant"},
        {"add_db", -1, nullptr},
        {" AFE", -1, nullptr},
        {"", -1, nullptr},
    };
    TStartPageAutoObject object = Object();
    for (const Case &c : cases) {
        // A new recorder and a cleared call list for each case keep one command's effects out of
        // the next.
        viewtest::EventRecorder events;
        Main.Calls.clear();
        object.BrowseToView(QLatin1String(c.view));
        EXPECT_EQ(events.Events, c.event < 0 ? std::vector<quint8>{} : std::vector<quint8>{quint8(c.event)})
            << c.view;
        EXPECT_EQ(Main.Calls, c.call ? QStringList{QLatin1String(c.call)} : QStringList{}) << c.view;
    }
}

TEST_F(WelcomeTest, TipsGoRoundTheTwentyNine)
{
    TStartPageAutoObject object = Object();
    // Starts on the last tip, so the very first step has to wrap.
    ZvGlobal()->SetTipIndex(28);
    EXPECT_EQ(object.NextTOD(), tipText(1));
    EXPECT_EQ(ZvGlobal()->TipIndex(), 0);
    EXPECT_EQ(object.PrevTOD(), tipText(29));
    EXPECT_EQ(ZvGlobal()->TipIndex(), 28);
    EXPECT_EQ(object.PrevTOD(), tipText(28));
    // Two missing texts would compare as equal, so this makes sure that the last one really
    // exists.
    EXPECT_FALSE(tipText(29).isEmpty());
    // The starting tip can differ from call to call, so twenty rounds check the range and that the
    // stored index always belongs to the returned text.
    for (int i = 0; i < 20; ++i) {
        const QString tip = object.InitializeTOD();
        const int index = ZvGlobal()->TipIndex();
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 28);
        EXPECT_EQ(tip, tipText(index + 1));
    }
}

TEST_F(WelcomeTest, FiguresOfTheLibrary)
{
    TStartPageAutoObject object = Object();
    // Figures are handed out as text, and an empty library gives "0" and not an empty string.
    EXPECT_EQ(object.NumberOfDBRecords(), QStringLiteral("0"));
    EXPECT_EQ(object.GetNumYears(), QStringLiteral("0"));
    addFiles(2, QStringLiteral("Ann"), QStringLiteral("One"), QStringLiteral("Jazz"), 1999);
    addFiles(1, QStringLiteral("Bob"), QStringLiteral("Two"), QStringLiteral("Jazz"), 2004);
    // The same track is linked to the same mix twice, yet the figure expected below is 1: it
    // counts tracks, not links.
    for (const char *sql : {"INSERT INTO tblMix (artist) VALUES ('Ann')",
                            "INSERT INTO tblDetail_mix (detail_id, mix_id) VALUES (1, 1)",
                            "INSERT INTO tblDetail_mix (detail_id, mix_id) VALUES (1, 1)"})
        ASSERT_TRUE(Library.db().Exec(QLatin1String(sql))) << Library.db().LastError().toStdString();
    // Member pointers let one loop check all the figures against a library of three files, two
    // from 1999 and one from 2004, that share a single genre.
    const std::vector<std::pair<QString (TStartPageAutoObject::*)(), const char *>> figures = {
        {&TStartPageAutoObject::NumberOfDBRecords, "3"}, {&TStartPageAutoObject::NumberOfDBLibraries, "1"},
        {&TStartPageAutoObject::NumberOfDBVolumes, "2"}, {&TStartPageAutoObject::NumberOfGenres, "1"},
        {&TStartPageAutoObject::NumberOfArtists, "2"},   {&TStartPageAutoObject::NumberOfAlbums, "2"},
        {&TStartPageAutoObject::NumberOfTitles, "1"},    {&TStartPageAutoObject::MinYear, "1999"},
        {&TStartPageAutoObject::MaxYear, "2004"},        {&TStartPageAutoObject::NumberOfMixedTracks, "1"},
    };
    for (const auto &[member, expected] : figures)
        EXPECT_EQ((object.*member)(), QLatin1String(expected)) << expected;
    // Still 0 although the library has two years by now: the number is set by building the rows of
    // years, so that call must come first.
    EXPECT_EQ(object.GetNumYears(), QStringLiteral("0"));
    EXPECT_TRUE(object.TopYears(QStringLiteral("#E8EEF4")).contains(QStringLiteral("BrowseYear(1999)")));
    EXPECT_EQ(object.GetNumYears(), QStringLiteral("2"));
    // Ann leads with two files against Bob's one. The row's colour is the argument, passed through
    // as given.
    EXPECT_TRUE(object.Top10Artists(QStringLiteral("#E8EEF4"))
                    .startsWith(QStringLiteral("<tr><td bgcolor=\"#E8EEF4\">01 - <b><a href=\"JavaScript: "
                                               "window.external.BrowseArtist('Ann');\">Ann</a>")));
}

TEST_F(WelcomeTest, TopTenOfAnEmptyLibraryIsOneRow)
{
    TStartPageAutoObject object = Object();
    // The single row spans both columns, so the table on the page keeps its shape.
    EXPECT_EQ(object.Top10Albums(QStringLiteral("#E8EEF4")),
              QStringLiteral("<tr><td colspan=2 bgcolor=\"#E8EEF4\">No albums found.</td></tr>"));
    EXPECT_EQ(object.GetNumYears(), QStringLiteral("0"));
}

TEST_F(WelcomeTest, BrowsingGoesToTheMainWindow)
{
    TStartPageAutoObject object = Object();
    object.BrowseArtist(QStringLiteral("O'Brien"));
    // The bracketed placeholder name is passed on as it is; telling it from a real album is left
    // to the main window.
    object.BrowseAlbum(QStringLiteral("[Untitled Album]"));
    object.BrowseGenre(QStringLiteral("Jazz"));
    object.BrowseYear(QStringLiteral("1999"));
    object.ShowHelpTopic(QStringLiteral("1000"));
    object.OpenDBEInView(2);
    // The view number is cut to one byte, so 257 arrives as 1.
    object.OpenDBEInView(256 + 1);
    EXPECT_EQ(Main.Calls,
              (QStringList{"BrowseArtistInDatabase(O'Brien)", "BrowseAlbumInDatabase([Untitled Album])",
                           "BrowseGenreInDatabase(Jazz)", "BrowseYearInDatabase(1999)", "ShowHelpTopic(1000)",
                           "OpenDatabaseSubView(2)", "OpenDatabaseSubView(1)"}));
}

TEST_F(WelcomeTest, WithoutTheMainWindowsPartsTheMembersSaySo)
{
    // Neither a main window nor any of its calls: the object can still be made, and each member
    // fails only when it is used.
    TStartPageAutoObject bare(nullptr, {});
    const std::vector<std::pair<std::function<void()>, const char *>> cases = {
        {[&bare] { bare.BrowseToView(QStringLiteral("ADD_DB")); },
         "RunAddToDatabaseAssistant is not available."},
        {[&bare] { bare.BrowseArtist(QStringLiteral("x")); }, "BrowseArtistInDatabase is not available."},
        {[&bare] { bare.OpenDBEInView(0); }, "OpenDatabaseSubView is not available."},
        {[&bare] { bare.NumberOfDBRecords(); }, "The library database is not open."},
        {[&bare] { bare.ShowHelpTopic(QStringLiteral("x")); }, "There is no main window."},
    };
    for (const auto &[call, message] : cases) {
        // Caught by hand because the text of the exception is compared as well as its type.
        try {
            call();
            ADD_FAILURE() << message;
        } catch (const EStartPageCall &e) {
            EXPECT_EQ(e.message(), QLatin1String(message));
        }
    }
}

TEST_F(WelcomeTest, InvokeTakesOnlyMembersWithTheirArguments)
{
    TStartPageAutoObject object = Object();
    addFiles(3);
    // The optional is read without a check, so every text used here must parse. The refusals below
    // therefore come from the object and not from the parser.
    const auto call = [](const char *text) { return *ParseExternalCall(QString::fromUtf8(text)); };
    EXPECT_EQ(object.Invoke(call("NumberOfDBRecords()")), QStringLiteral("3"));
    EXPECT_EQ(object.Invoke(call("BrowseYear(1999)")), QString());
    // A quoted number is converted to the integer the member takes.
    EXPECT_EQ(object.Invoke(call("OpenDBEInView('2')")), QString());
    EXPECT_EQ(Main.Calls, (QStringList{"BrowseYearInDatabase(1999)", "OpenDatabaseSubView(2)"}));

    // Refused for the wrong case, an argument too many, one missing, one given where two are
    // needed, and two names that are not among the object's members.
    for (const char *refused : {"numberofdbrecords()", "NumberOfDBRecords(1)", "BrowseArtist()",
                                "PlayFileFromOffset('a')", "Release()", "QueryInterface('x')"}) {
        // Accepts gives the answer without running anything; Invoke refuses the same calls by
        // throwing.
        EXPECT_FALSE(TStartPageAutoObject::Accepts(call(refused))) << refused;
        EXPECT_THROW(object.Invoke(call(refused)), EStartPageCall) << refused;
    }
    EXPECT_THROW(object.Invoke(call("OpenDBEInView('two')")), EStartPageCall);
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would become 0 and open a view, so it
    // has to be refused before it is narrowed.
    EXPECT_THROW(object.Invoke(call("OpenDBEInView(4294967296)")), EStartPageCall);
    // Still the two calls from above, so nothing that was refused got through to the main window.
    EXPECT_EQ(Main.Calls.size(), 2);

    using Kind = TStartPageAutoObject::TResultKind;
    // The kind tells rows, plain text, tips and commands without a result apart; a name that is
    // not a member has no kind at all.
    EXPECT_EQ(TStartPageAutoObject::ResultKind(QStringLiteral("Top10Genres")), Kind::Rows);
    EXPECT_EQ(TStartPageAutoObject::ResultKind(QStringLiteral("MinYear")), Kind::Text);
    EXPECT_EQ(TStartPageAutoObject::ResultKind(QStringLiteral("NextTOD")), Kind::Tip);
    EXPECT_EQ(TStartPageAutoObject::ResultKind(QStringLiteral("BrowseToView")), Kind::None);
    EXPECT_EQ(TStartPageAutoObject::ResultKind(QStringLiteral("alert")), std::nullopt);
}

TEST_F(WelcomeTest, PlayFileFromOffsetTakesSecondsAndClearsTheBusyFlag)
{
    const QString existing = m_home->file(QStringLiteral("mix.mp3"));
    ASSERT_TRUE(zvtest::writeAll(existing, "audio"));
    const QString analyzed = m_home->file(QStringLiteral("analyzed.mp3"));
    ASSERT_TRUE(zvtest::writeAll(analyzed, "audio"));
    // The file to fall back on when the requested one does not exist.
    ZvGlobal()->SetFallbackPlayFile(analyzed);
    struct Case {
        const char *label;
        QString file;
        bool connected;
        QString playing;
        bool failJump;
        QStringList calls;
        bool throws;
    };
    // The offset is given in seconds and the player takes milliseconds, so 95 becomes 95000. A
    // file that is already playing is only jumped in; otherwise it is started and waited for
    // first, as the jump needs a player that is ready.
    const std::vector<Case> cases = {
        {"missing file: the analyzer's",
         m_home->file(QStringLiteral("gone.mp3")),
         false,
         QString(),
         false,
         {"PlayFileInAutoPlaylist(" + analyzed + ") busy true", "WaitForPlayer",
          "JumpToPosition(95000," + analyzed + ") busy true"},
         false},
        {"already playing",
         existing,
         true,
         existing,
         false,
         {"JumpToPosition(95000," + existing + ") busy true"},
         false},
        {"playing another",
         existing,
         true,
         analyzed,
         false,
         {"PlayFileInAutoPlaylist(" + existing + ") busy true", "WaitForPlayer",
          "JumpToPosition(95000," + existing + ") busy true"},
         false},
        {"the player fails",
         existing,
         true,
         existing,
         true,
         {"JumpToPosition(95000," + existing + ") busy true"},
         true},
    };
    for (const Case &c : cases) {
        // Declared before the object, which is given its address, so that it is destroyed after
        // it.
        FakePlayer player;
        player.Connected = c.connected;
        player.Playing = c.playing;
        player.FailJump = c.failJump;
        TStartPageAutoObject object = Object();
        object.SetPlayer(&player);
        if (c.throws)
            EXPECT_THROW(object.PlayFileFromOffset(c.file, 95), std::runtime_error) << c.label;
        else
            object.PlayFileFromOffset(c.file, 95);
        EXPECT_EQ(player.Calls, c.calls) << c.label;
        // The flag must be down again after the case that throws too, or the program would stay
        // busy after a failed jump.
        EXPECT_FALSE(ZvGlobal()->IsBusy()) << c.label;
    }
}

TEST_F(WelcomeTest, PlayFileFromOffsetWithNothingToPlayOrAPositionTooFar)
{
    FakePlayer player;
    TStartPageAutoObject object = Object();
    object.SetPlayer(&player);
    // With no file to fall back on, a missing file is an error.
    ZvGlobal()->SetFallbackPlayFile(QString());
    EXPECT_THROW(object.PlayFileFromOffset(m_home->file(QStringLiteral("gone.mp3")), 1), EStartPageCall);
    const QString existing = m_home->file(QStringLiteral("mix.mp3"));
    ASSERT_TRUE(zvtest::writeAll(existing, "audio"));
    // 3000000 seconds are 3000000000 ms, more than the 2147483647 a 32-bit integer holds; 2147483
    // seconds would be the last whole value to fit.
    EXPECT_THROW(object.PlayFileFromOffset(existing, 3000000), EStartPageCall);
    // Both refusals come before the player is touched, so an impossible position does not even
    // start the file.
    EXPECT_TRUE(player.Calls.isEmpty());
    EXPECT_FALSE(ZvGlobal()->IsBusy());
}
