/*
 * Drives TAlbumMatcher with scripted scores and a fake name parser, and TRecursiveScan over a
 * temporary folder tree. Most matcher tests build a matcher, swap in their own measure, let
 * Prepare read the candidates and then call Match, which returns an index and takes the winning
 * path out of the list it was given. The albums Prepare stored shrink together with that list, so
 * Prepare has to come first and the same list goes into every later Match. The measure and the
 * parser write down what they were asked, which lets the tests check the order of the work and
 * where it stops, not just the result.
 */
#include "database/core/AlbumMatcher.h"
#include "database/core/RecursiveScan.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Scores by the text compared with the album (a folder name or an album text);
// remembers what it was asked.
class ScriptedMeasure : public TSimilarityAbstract {
public:
    explicit ScriptedMeasure(QHash<QString, double> scores) : m_scores(std::move(scores)) {}
    // A text missing from the table scores 0.0, because QHash::value falls back to a default
    // double. Tests therefore list just the texts that should score, and Asked still shows the
    // others were compared.
    double Similarity() override
    {
        Asked << TextB;
        return m_scores.value(TextB);
    }
    QStringList Asked;

private:
    QHash<QString, double> m_scores;
};

ScriptedMeasure *inject(TAlbumMatcher &matcher, QHash<QString, double> scores)
{
    auto measure = std::make_unique<ScriptedMeasure>(std::move(scores));
    // The raw pointer is taken before the move, as ownership then passes to the matcher. It stays
    // usable while that matcher lives and keeps this measure.
    ScriptedMeasure *raw = measure.get();
    matcher.SetMeasure(std::move(measure));
    return raw;
}

// Albums "read" from names: "Artist - Album.jpg" gives Album, "Title.jpg" a title;
// a full path gives its second-last piece. Records the modes it was switched to.
class FakeParser : public IFilenameTagParser {
public:
    // The log is held by reference, so the list must outlive the parser. Sharing one list between
    // the parser and the factory lambda puts their entries in a single order.
    explicit FakeParser(QStringList &log) : m_log(log) {}
    void SetTemplateMode(TFilenameTemplateMode mode) override
    {
        m_mode = mode;
        m_log << (mode == TFilenameTemplateMode::AnchoredPlain ? QStringLiteral("plain")
                                                               : QStringLiteral("extended"));
    }
    bool ParseFileName(const QString &name, TFilenameTagFields &fields) override
    {
        m_log << name;
        if (m_mode == TFilenameTemplateMode::UnanchoredExtended) {
            // Negative sections count from the right, -1 being the file name: "/m/One/Artist -
            // Album.jpg" gives "One".
            fields.Album = name.section(QLatin1Char('/'), -2, -2);
            return true;
        }
        // The name is cut at its first dot, so "Artist - Album.jpg" becomes "Artist - Album", and
        // everything after the first " - " is the album. Without a " - " the whole base is a
        // title.
        const QString base = name.section(QLatin1Char('.'), 0, 0);
        // A leading x lets a test ask for a failed parse; the fields are left untouched.
        if (base.startsWith(QLatin1Char('x')))
            return false; // no template fits
        if (base.contains(QStringLiteral(" - ")))
            fields.Album = base.section(QStringLiteral(" - "), 1);
        else
            fields.Title = base;
        return true;
    }

private:
    QStringList &m_log;
    TFilenameTemplateMode m_mode = TFilenameTemplateMode::AnchoredPlain;
};

} // namespace

TEST(AlbumMatcherTest, ThresholdAndCloseCall)
{
    struct Case {
        double score;
        int index;
        bool closeCall;
    };
    // The threshold itself counts as a match: 0.55 and 0.56 are accepted but flagged as close,
    // 0.61 is accepted without the flag, and 0.54 is a plain miss, not a close call.
    const Case cases[] = {{0.56, 0, true}, {0.61, 0, false}, {0.54, -1, false}, {0.55, 0, true}};
    for (const Case &c : cases) {
        TAlbumMatcher matcher(QString(), TAlbumMatcherSettings{});
        EXPECT_DOUBLE_EQ(matcher.Threshold, 0.55);
        inject(matcher, {{QStringLiteral("Album"), c.score}});
        QStringList candidates{QStringLiteral("/m/Album/cover.jpg")};
        matcher.Prepare(candidates);
        EXPECT_EQ(matcher.Match(QStringLiteral("Album"), candidates), c.index) << c.score;
        EXPECT_EQ(matcher.MatchIndex, c.index);
        EXPECT_EQ(matcher.CloseCall, c.closeCall) << c.score;
        EXPECT_EQ(matcher.MatchFile, c.index < 0 ? QString() : QStringLiteral("/m/Album/cover.jpg"));
        // A miss must leave the candidate in the list for the next album; a hit removes it.
        EXPECT_EQ(candidates.size(), c.index < 0 ? 1 : 0);
    }
}

TEST(AlbumMatcherTest, ThresholdComesFromTheSetting)
{
    // The setting is a percentage: 70 becomes 0.7. A score of 0.65 would pass the default 0.55, so
    // the -1 below shows that the setting is really used.
    TAlbumMatcher matcher(QString(), TAlbumMatcherSettings{70, true});
    EXPECT_DOUBLE_EQ(matcher.Threshold, 0.7);
    inject(matcher, {{QStringLiteral("Album"), 0.65}});
    QStringList candidates{QStringLiteral("/m/Album/cover.jpg")};
    matcher.Prepare(candidates);
    EXPECT_EQ(matcher.Match(QStringLiteral("Album"), candidates), -1);
}

TEST(AlbumMatcherTest, FrontWinsATie)
{
    TAlbumMatcher matcher(QString(), TAlbumMatcherSettings{});
    inject(matcher, {{QStringLiteral("Cover"), 0.7}, {QStringLiteral("Front"), 0.7}});
    // Both orders are tried because a rule of "first wins" or "last wins" would pass one of them
    // by luck. The same matcher serves both rounds, so Prepare has to replace what the earlier
    // round left.
    for (const QStringList &order :
         {QStringList{QStringLiteral("/m/Cover/a.jpg"), QStringLiteral("/m/Front/a.jpg")},
          QStringList{QStringLiteral("/m/Front/a.jpg"), QStringLiteral("/m/Cover/a.jpg")}}) {
        QStringList candidates = order;
        matcher.Prepare(candidates);
        const int index = matcher.Match(QStringLiteral("Album"), candidates);
        // The index refers to the list as it was before Match, which has already removed the
        // winner from candidates; the untouched copy is needed to look it up.
        EXPECT_EQ(order.at(index), QStringLiteral("/m/Front/a.jpg"));
        EXPECT_EQ(matcher.MatchFile, QStringLiteral("/m/Front/a.jpg"));
    }
}

TEST(AlbumMatcherTest, AMatchedPictureIsNotOfferedAgain)
{
    TAlbumMatcher matcher(QString(), TAlbumMatcherSettings{});
    ScriptedMeasure *measure =
        inject(matcher, {{QStringLiteral("Shared"), 0.9}, {QStringLiteral("Other"), 0.6}});
    QStringList candidates{QStringLiteral("/m/Other/o.jpg"), QStringLiteral("/m/Shared/s.jpg")};
    matcher.Prepare(candidates);
    EXPECT_EQ(matcher.Match(QStringLiteral("First"), candidates), 1);
    EXPECT_EQ(candidates, QStringList{QStringLiteral("/m/Other/o.jpg")});
    // The stored albums must lose the same entry as the candidates. If they kept it, index 0 in
    // one list would no longer belong to index 0 in the other.
    EXPECT_EQ(matcher.FileNameAlbums().size(), 1);
    EXPECT_EQ(matcher.FullPathAlbums().size(), 1);

    // Emptied so that the check below sees the second Match alone; the first one did ask for
    // "Shared".
    measure->Asked.clear();
    EXPECT_EQ(matcher.Match(QStringLiteral("Second"), candidates), 0);
    EXPECT_EQ(matcher.MatchFile, QStringLiteral("/m/Other/o.jpg"));
    EXPECT_FALSE(measure->Asked.contains(QStringLiteral("Shared")));
    EXPECT_TRUE(candidates.isEmpty());
    // With no candidates left the answer is -1.
    EXPECT_EQ(matcher.Match(QStringLiteral("Third"), candidates), -1);
}

// A candidate the album may not have is never scored for it and stays offered to the others.
TEST(AlbumMatcherTest, OnlyTheOfferedCandidatesAreScored)
{
    TAlbumMatcher matcher(QString(), TAlbumMatcherSettings{});
    ScriptedMeasure *measure =
        inject(matcher, {{QStringLiteral("Sibling"), 0.95}, {QStringLiteral("Own"), 0.7}});
    QStringList candidates{QStringLiteral("/m/Sibling/s.jpg"), QStringLiteral("/m/Own/o.jpg")};
    matcher.Prepare(candidates);
    const auto notSibling = [](const QString &candidate) {
        return !candidate.contains(QLatin1String("Sibling"));
    };
    // The index counts in the full list, not among the offered candidates: Own is the first one
    // offered but sits at 1.
    EXPECT_EQ(matcher.Match(QStringLiteral("Album"), candidates, notSibling), 1);
    EXPECT_EQ(matcher.MatchFile, QStringLiteral("/m/Own/o.jpg"));
    EXPECT_FALSE(measure->Asked.contains(QStringLiteral("Sibling")));
    EXPECT_EQ(candidates, QStringList{QStringLiteral("/m/Sibling/s.jpg")});

    EXPECT_EQ(matcher.Match(QStringLiteral("Album"), candidates, notSibling), -1);
    EXPECT_EQ(candidates.size(), 1) << "nothing offered, nothing taken";
    // Without the filter the sibling's 0.95 is reached, which proves the two calls above left it
    // in place.
    EXPECT_EQ(matcher.Match(QStringLiteral("Album"), candidates), 0);
}

TEST(AlbumMatcherTest, PassesStopAtGoodEnough)
{
    // Declared before the matchers, since their parsers keep a reference to it.
    QStringList log;
    TAlbumMatcher matcher(QString(), TAlbumMatcherSettings{},
                          [&log](const QString &) { return std::make_unique<FakeParser>(log); });
    // Pass 1 stops at the first 0.8; the better candidate after it is never scored.
    ScriptedMeasure *measure = inject(
        matcher, {{QStringLiteral("A"), 0.3}, {QStringLiteral("B"), 0.8}, {QStringLiteral("C"), 0.95}});
    QStringList candidates{QStringLiteral("/m/A/a - x.jpg"), QStringLiteral("/m/B/b - y.jpg"),
                           QStringLiteral("/m/C/c - z.jpg")};
    matcher.Prepare(candidates);
    EXPECT_EQ(matcher.Match(QStringLiteral("Album"), candidates), 1);
    // Neither C nor any file name or full path was asked about, so 0.8 itself is good enough to
    // end the whole search, not just the pass.
    EXPECT_EQ(measure->Asked, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_DOUBLE_EQ(matcher.BestScore, 0.8);

    // Below 0.8 all three passes run; passes 2 and 3 go through every candidate.
    TAlbumMatcher second(QString(), TAlbumMatcherSettings{},
                         [&log](const QString &) { return std::make_unique<FakeParser>(log); });
    // The keys differ in case: "x" comes from the file name "a - x.jpg", "X" from the folder and
    // from "b - X.jpg". The best score is 0.7, short of the 0.8 that would have stopped the search
    // after the folders.
    measure = inject(second, {{QStringLiteral("x"), 0.6}, {QStringLiteral("X"), 0.7}});
    candidates = QStringList{QStringLiteral("/m/A/a - x.jpg"), QStringLiteral("/m/X/b - X.jpg")};
    second.Prepare(candidates);
    EXPECT_EQ(second.Match(QStringLiteral("Album"), candidates), 1);
    EXPECT_EQ(measure->Asked, (QStringList{QStringLiteral("A"), QStringLiteral("X"),    // folders
                                           QStringLiteral("x"), QStringLiteral("X"),    // file names
                                           QStringLiteral("A"), QStringLiteral("X")})); // full paths
}

TEST(AlbumMatcherTest, PrepareReadsAlbumsFromNamesAndPaths)
{
    QStringList log;
    TAlbumMatcher matcher(QStringLiteral("/templates"), TAlbumMatcherSettings{},
                          [&log](const QString &folder) {
                              log << folder;
                              return std::make_unique<FakeParser>(log);
                          });
    const QStringList candidates{QStringLiteral("/m/One/Artist - Album.jpg"),
                                 QStringLiteral("/m/Two/Title.png"), QStringLiteral("/m/Three/xyz.jpg")};
    matcher.Prepare(candidates);
    // A name that could not be parsed keeps an empty entry, so that the index still lines up with
    // the candidates. A title stands in when the parser finds no album.
    EXPECT_EQ(matcher.FileNameAlbums(),
              (QStringList{QStringLiteral("Album"), QStringLiteral("Title"), QString()}));
    EXPECT_EQ(matcher.FullPathAlbums(),
              (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
    // The factory is called once with the template folder. All names are then read without their
    // folders in plain mode, and after one switch the full paths are read in extended mode.
    EXPECT_EQ(log, (QStringList{QStringLiteral("/templates"), QStringLiteral("plain"),
                                QStringLiteral("Artist - Album.jpg"), QStringLiteral("Title.png"),
                                QStringLiteral("xyz.jpg"), QStringLiteral("extended"), candidates.at(0),
                                candidates.at(1), candidates.at(2)}));
}

TEST(AlbumMatcherTest, WithoutEngineOnlyFolderNamesMatch)
{
    TAlbumMatcher matcher(QString(), TAlbumMatcherSettings{});
    // The first candidate has the exact album in its file name, but its folder is "music"; without
    // a parser factory that name goes unread. The misspelt folder "Triller" wins with the real
    // measures, far enough above 0.55 not to be a close call.
    QStringList candidates{QStringLiteral("/music/Thriller - Thriller.jpg"),
                           QStringLiteral("/music/covers/Triller/folder.jpg")};
    matcher.Prepare(candidates);
    EXPECT_EQ(matcher.FileNameAlbums(), (QStringList{QString(), QString()}));
    EXPECT_EQ(matcher.Match(QStringLiteral("Thriller"), candidates), 1);
    EXPECT_NEAR(matcher.BestScore, 0.902, 0.0005);
    EXPECT_FALSE(matcher.CloseCall);
}

TEST(AlbumMatcherTest, TheDefaultMeasures)
{
    // Without exact matching only the sound codes count: Abbey Road / Road Abbey
    // is the mean of the two 0.25.
    TAlbumMatcher loose(QString(), TAlbumMatcherSettings{55, false});
    loose.Measure().TextA = QStringLiteral("Abbey Road");
    loose.Measure().TextB = QStringLiteral("Road Abbey");
    EXPECT_NEAR(loose.Measure().Similarity(), 0.25, 1e-9);
    EXPECT_EQ(loose.Measure().Items.Count(), 2);
    // The default settings put four measures in the set, against two when the flag is false.
    TAlbumMatcher exact(QString(), TAlbumMatcherSettings{});
    EXPECT_EQ(exact.Measure().Items.Count(), 4);
}

TEST(AlbumMatcherTest, FolderName)
{
    // The folder is the piece before the file name, with a doubled slash treated as one. A bare
    // file name, or a file directly under the root, has no folder and gives an empty text.
    const std::pair<const char *, const char *> cases[] = {
        {"/m/Front/a.jpg", "Front"}, {"/m/Front//a.jpg", "Front"}, {"a.jpg", ""}, {"/a.jpg", ""},
        {"rel/dir/a.jpg", "dir"},
    };
    for (const auto &[path, folder] : cases)
        EXPECT_EQ(TAlbumMatcher::FolderName(QString::fromUtf8(path)), QString::fromUtf8(folder)) << path;
}

TEST(RecursiveScanTest, MasksInTurnThroughTheTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    for (const char *name :
         {"b.png", "a.JPG", "sub/c.jpg", "sub/d.png", "sub/deeper/e.jpg", "empty.jpg", "x.gif"}) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The zero-byte "empty.jpg" fits a mask but must not be found; "x.gif" has content but
        // fits no mask.
        ASSERT_TRUE(
            zvtest::writeAll(path, QByteArray(name).startsWith("empty") ? QByteArray() : QByteArray("x")));
    }
    TRecursiveScan scan;
    scan.Scan(root, QStringLiteral("*.jpg;*.png"));
    // Each mask goes through the whole tree before the next starts, so the deepest jpg comes
    // before "b.png" in the root. The masks ignore case, as "a.JPG" shows.
    EXPECT_EQ(scan.Files,
              (QStringList{root + QStringLiteral("/a.JPG"), root + QStringLiteral("/sub/c.jpg"),
                           root + QStringLiteral("/sub/deeper/e.jpg"), root + QStringLiteral("/b.png"),
                           root + QStringLiteral("/sub/d.png")}));
    scan.ScanFolderOnly(root, QStringLiteral("*.jpg;*.png"));
    EXPECT_EQ(scan.Files, (QStringList{root + QStringLiteral("/a.JPG"), root + QStringLiteral("/b.png")}));
    // Each scan replaces Files; a missing folder leaves it empty rather than keeping the previous
    // result.
    scan.Scan(root + QStringLiteral("/missing"), QStringLiteral("*.jpg"));
    EXPECT_TRUE(scan.Files.isEmpty());
}
