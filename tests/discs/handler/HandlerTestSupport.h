/*
 * A test fills the plain state structs with answers, builds the handler through the fixture, runs
 * it, then reads back from the same structs what was asked. The fakes keep no data of their own:
 * they hold references to those structs, so a change made between two calls shows in the next one.
 * File lookups skip the audio entirely and go by file name, so the bytes of a generated MP3 matter
 * just to code that reads the file itself.
 */
#pragma once

// The CDDB handler over a client and prompts that answer as the test says, and
// MP3 files of a given play time or tag.

#include "discs/DiscTestSupport.h"

#include "discs/core/CDDBHandlerUnit2.h"
#include "foundation/core/ToolFileList.h"

#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/streams/MpegFixtures.h"

#include <QHash>
#include <QSet>
#include <QTemporaryDir>

namespace handlertest {

// An MP3 file that plays a little over `seconds` (a Xing header counts its frames), with
// bytes enough for them: a count its file cannot hold is a damaged header.
inline QByteArray mp3OfSeconds(int seconds, const QByteArray &tag = QByteArray())
{
    using namespace mpegfixture;
    // Each frame holds 1152 samples at 44100 Hz. For 10 seconds, 441000 / 1152 gives 382, and the
    // added 1 makes 383 frames, or about 10.005 seconds; without it the rounding down would leave
    // the file short. The product is taken in 64 bits because an int would overflow past roughly
    // 48,000 seconds.
    const quint32 frameCount = quint32(qint64(seconds) * 44100 / 1152 + 1);
    const QByteArray first = xingFrame(1, frameCount, 0, 0, QByteArray());
    // A frame of the lowest rate (32 kbit/s) takes a quarter of one at 128 kbit/s.
    return tag + first + frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, int(frameCount / 4 + 3));
}

// Category, ids, year and notes are the same for every disc, so two discs made here differ just in
// artist, title and track count unless the test changes them. Track titles count from 1, and zero
// tracks gives an empty track list.
inline TCddbDisc makeDisc(int tracks, const QString &artist = QStringLiteral("Disc Artist"),
                          const QString &title = QStringLiteral("Disc Title"))
{
    TCddbDisc disc;
    disc.Category = QStringLiteral("rock");
    disc.DiscId = QStringLiteral("0a0b0c0d");
    disc.Artist = artist;
    disc.Title = title;
    disc.Year = QStringLiteral("1999");
    disc.GenreId = QStringLiteral("rock");
    disc.Notes = QStringLiteral("Disc notes");
    disc.Full = true;
    for (int i = 1; i <= tracks; ++i) {
        TCddbTrack track;
        track.Title = QStringLiteral("Track %1").arg(i);
        disc.Tracks.append(track);
    }
    return disc;
}

// What the fake client was asked and what it answers.
struct TFakeControlState {
    // IsRegistered: the profile exists; asking (mode 1) sets it up when RegisterOnAsk.
    bool Registered = true;
    bool RegisterOnAsk = false;
    QList<int> RegisteredCalls;
    QString ClientTag, ClientId;
    TCddbOptions Options;
    QList<TCddbOptions> SetOptionsCalls;
    // ReadDiscTOC answers these in turn, the last one again and again.
    QStringList TocReads{QStringLiteral("150 1650 3525 7200")};
    int TocReadCount = 0;
    // Returned as it stands, with no check against Matched or Candidates; a test that changes the
    // answer must fill in the matching disc data itself.
    int LookupAnswer = TCddbControl::ExactMatch;
    QStringList LookedUp;
    // Any text here makes LookupDisc throw with it as the message; empty means no throw.
    QString ThrowOnLookup;
    TCddbDisc Matched = makeDisc(3);
    QList<TCddbDisc> Candidates;
    // Index into the candidates offered; a negative or too large one counts as no choice.
    int ChoiceIndex = -1;
    int ChooseCalls = 0;
    int FullCalls = 0;
    int EditAnswer = 0;
    QList<TCddbDisc> Submitted;
    int StatusFlags = 0;
    QStringList SubmittedTocs;
    int RegistrationCalls = 0;
    // Source 2: the disc and track hint of a file (by file name); files named in
    // ThrowingFiles make LookupFile throw.
    QHash<QString, std::pair<TCddbDisc, int>> FileDiscs;
    // Checked before FileDiscs, so a name in both throws.
    QSet<QString> ThrowingFiles;
};

class TFakeControl : public ICddbControl {
public:
    explicit TFakeControl(TFakeControlState &state) : m_state(state) {}

    void SetClientInfo(const QString &tag, const QString &id, const QString &, int) override
    {
        m_state.ClientTag = tag;
        m_state.ClientId = id;
    }
    void SetParentWindow(QObject *, int) override {}
    int IsRegistered(int mode) override
    {
        m_state.RegisteredCalls << mode;
        // The flag is set before the answer is formed, so the asking call itself returns 1, and
        // later calls with any mode do too.
        if (mode == 1 && !m_state.Registered && m_state.RegisterOnAsk)
            m_state.Registered = true;
        return m_state.Registered ? 1 : 0;
    }
    TCddbProfile GetUserInfo() const override { return {}; }
    void ShowRegistration(TCddbProfile &, int) override { ++m_state.RegistrationCalls; }
    TCddbOptions GetOptions() const override { return m_state.Options; }
    void SetOptions(const TCddbOptions &options) override
    {
        m_state.Options = options;
        m_state.SetOptionsCalls << options;
    }
    QString ReadDiscTOC(int) override
    {
        // The counter goes on rising while the index stops at the last entry: with two TOCs, three
        // reads use 0, 1, 1. An empty list gives index -1, for which value() returns an empty
        // string instead of failing.
        const int index = qMin(m_state.TocReadCount++, int(m_state.TocReads.size()) - 1);
        return m_state.TocReads.value(index);
    }
    int LookupDisc(const QString &toc, int) override
    {
        // Noted before the throw, so a failed lookup is still counted.
        m_state.LookedUp << toc;
        if (!m_state.ThrowOnLookup.isEmpty())
            throw ECddbError(m_state.ThrowOnLookup);
        return m_state.LookupAnswer;
    }
    std::optional<TCddbDisc> GetMatchedDisc() const override { return m_state.Matched; }
    TCddbDiscs GetCandidateDiscs() const override { return TCddbDiscs(m_state.Candidates); }
    std::optional<TCddbDisc> ChooseDisc(const TCddbDiscs &candidates) override
    {
        ++m_state.ChooseCalls;
        if (m_state.ChoiceIndex < 0 || m_state.ChoiceIndex >= candidates.Count())
            return std::nullopt;
        return candidates.List()[m_state.ChoiceIndex];
    }
    TCddbDisc GetFullDisc(const TCddbDisc &disc, int) override
    {
        ++m_state.FullCalls;
        // Just the flag changes on the copy; a test that needs tracks in the full disc must put
        // them in the disc it starts from.
        TCddbDisc full = disc;
        full.Full = true;
        return full;
    }
    int EditDisc(TCddbDisc &disc, int) override
    {
        // The caller's disc is altered in place, and just for this answer; with any other it comes
        // back untouched.
        if (m_state.EditAnswer == TCddbControl::kDiscChanged)
            disc.Title = QStringLiteral("Edited");
        return m_state.EditAnswer;
    }
    void SubmitDisc(const TCddbDisc &disc, int) override { m_state.Submitted << disc; }
    int GetStatusFlags() const override { return m_state.StatusFlags; }
    void SubmitTOC(const QString &toc, int) override { m_state.SubmittedTocs << toc; }
    void ShowInMusicBrowser(const TCddbDisc &, int, int) override {}
    QList<TCddbGenre> GetGenreList(int) const override { return CddbGenres(); }
    QList<TCddbGenre> GetLanguageList(int) const override
    {
        return {{QStringLiteral("eng"), QStringLiteral("English")}};
    }
    std::optional<TCddbDisc> LookupFile(const QString &fileName, int, int &trackHint) override
    {
        // Cleared first, so the hint is 0 when the file is unknown or the lookup throws.
        trackHint = 0;
        // The folder is dropped so that tests need not know the temporary path; files of the same
        // name in different folders share one answer.
        const QString name = QFileInfo(fileName).fileName();
        if (m_state.ThrowingFiles.contains(name))
            throw ECddbError(QStringLiteral("The file cannot be read: %1").arg(name));
        const auto found = m_state.FileDiscs.constFind(name);
        if (found == m_state.FileDiscs.constEnd())
            return std::nullopt;
        trackHint = found->second;
        return found->first;
    }

private:
    // Not owned: the state must outlive the fake.
    TFakeControlState &m_state;
};

// Answers as the test says and notes every question.
struct TFakePromptsState {
    QList<bool> InsertAnswers; // Retry (true) or Cancel, in turn; Cancel when used up
    int InsertCalls = 0;
    QStringList Boxes;
    // The answer typed, or none for Cancel.
    std::optional<QString> TrackAnswer;
    QStringList TrackPrompts;
    int SelectAnswer = -1;
    QStringList SelectCalls; // "disc|file|titles joined by ;"
};

class TFakePrompts : public ICDDBHandlerPrompts {
public:
    explicit TFakePrompts(TFakePromptsState &state) : m_state(state) {}
    bool RetryInsertCD(QObject *, const QString &) override
    {
        // With answers {true, false}, the calls give Retry, Cancel, then Cancel for good, so a
        // loop that asks until Cancel comes to an end.
        const int call = m_state.InsertCalls++;
        return call < m_state.InsertAnswers.size() && m_state.InsertAnswers[call];
    }
    void ShowInformation(QObject *, const QString &text) override { m_state.Boxes << text; }
    bool AskTrackNumber(QObject *, const QString &, const QString &prompt, QString &answer) override
    {
        m_state.TrackPrompts << prompt;
        // Tests for presence, not content: an empty string is still a typed answer. On Cancel the
        // caller's string is left alone.
        if (!m_state.TrackAnswer)
            return false;
        answer = *m_state.TrackAnswer;
        return true;
    }
    int SelectTrack(QObject *, const QString &disc, const QString &file, const QStringList &titles) override
    {
        m_state.SelectCalls << disc + QLatin1Char('|') + QFileInfo(file).fileName() + QLatin1Char('|') +
                                   titles.join(QLatin1Char(';'));
        return m_state.SelectAnswer;
    }

private:
    TFakePromptsState &m_state;
};

class HandlerTest : public disctest::DiscHomeTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; a failed assertion in SetUp keeps the test body from
        // running.
        DiscHomeTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    // The handler owns both fakes, but they and the file list pointer refer to members of this
    // fixture, so the handler must not outlive the test.
    std::unique_ptr<TCDDBHandler> handler(int source = ICDDBHandler::AudioCD)
    {
        auto made =
            std::make_unique<TCDDBHandler>(nullptr, nullptr, &Files, std::make_unique<TFakeControl>(Control),
                                           std::make_unique<TFakePrompts>(Prompts));
        made->TOCSource = quint8(source);
        return made;
    }

    QString addFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        // A failed write marks the test as failed but does not stop it, and the path is still
        // added to the list.
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        Files.AddFile(path, -1);
        return path;
    }

    // Removed with its files when the fixture is destroyed; each test gets its own.
    QTemporaryDir m_dir;
    TToolFileList Files;
    TFakeControlState Control;
    TFakePromptsState Prompts;
};

} // namespace handlertest
