// The album report on a fresh library: the page, its picture folder, escaping,
// the track table and its settings; and the album rows' icons from real albums.
#include "dbexplorer/core/AlbumReport.h"
#include "database/albumview/AlbumViewSupport.h"
#include "dbexplorer/core/AlbumRowLayout.h"

#include "database/core/JobProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using albumview::File;

namespace {

// Exercises TAlbumReport on two levels: the path helpers, TrackLine and TrackTable are checked on
// the strings they return, while Write is checked by reading the finished page and its picture
// folder back from disk. ReportFixture supplies the library. Its item() has to run before track(),
// because a track row refers to the picture id that item() returns. Every report() call builds a
// new TAlbumReport over the same database, so one test can compare several settings on the same
// rows. The last test leaves the report and feeds albums loaded by the view into TAlbumRowLayout.
const QString kTitleTemplate = QStringLiteral("<span class=\"tit\">%s</span><br>%s<br>%d files, %s, %s");

struct ReportFixture : albumview::Fixture {
    // An album with its summary as the album view hands it over.
    TAlbumReportItem item(const QString &title, const QString &artist, bool withPicture = true)
    {
        const int id = album(title, artist);
        // The id from album() serves as Pic_ID, so the picture lands on the row just inserted.
        // Without this step the album stays in the report but has no picture to write out.
        if (withPicture)
            db().Exec(QStringLiteral("UPDATE tblPictures SET Picture = ? WHERE Pic_ID = ?"),
                      {albumview::solidJpeg(64, 64, 0x803020), id});
        // The summary numbers are fixed and not computed from tblDetail: item() adds no track
        // rows, so a page can say "2 files" for an album that has none in the table.
        return {id, title, artist, 2, 7, 3725};
    }
    // Adds one track row to tblDetail. Column names are pasted into the statement and only the
    // values are bound, so the keys of the map have to be real column names of that table.
    void track(int pictureId, const QVariantMap &columns)
    {
        QString names = QStringLiteral("alias_id, path, filename, PictureID");
        QString marks = QStringLiteral("1, '/m', ?, ?");
        // The counter goes up before use, so a fixture's files are t1.mp3, t2.mp3 and so on, and
        // no two rows share a name. The two bound values belong to filename and PictureID;
        // alias_id and path are literals in the marks.
        QVariantList values{QStringLiteral("t%1.mp3").arg(++tracks), pictureId};
        // Names, marks and values must grow in step. With {title: "One"} the statement ends as
        // (alias_id, path, filename, PictureID, title) VALUES (1, '/m', ?, ?, ?), bound to t1.mp3,
        // the picture id and "One".
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names += QStringLiteral(", ") + it.key();
            marks += QStringLiteral(", ?");
            values << it.value();
        }
        db().Exec(QStringLiteral("INSERT INTO tblDetail (%1) VALUES (%2)").arg(names, marks), values);
    }
    TAlbumReport report(TAlbumReportSettings settings = {})
    {
        return TAlbumReport(db(), std::move(settings), kTitleTemplate);
    }
    static QString read(const QString &path)
    {
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to
        // return one. A file that cannot be opened is recorded as a failure and the test goes on
        // with an empty text.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll());
    }
    int tracks = 0;
};

// Keeps the order of the progress calls as text instead of showing anything. The report gets a
// plain pointer to it, so it is declared before the report in the tests and outlives it.
class RecordingProgress : public IJobProgress {
public:
    void ShowProgress(int kind, bool) override { Calls << QStringLiteral("Show(%1)").arg(kind); }
    void CloseProgress() override { Calls << QStringLiteral("Close"); }
    QStringList Calls;
};

} // namespace

// Write corrects the requested name and returns the path it really used, so a caller has to go on
// with the return value: Music.htm is asked for, Music.html is written, and "Music Images" takes
// its name from the page.
TEST(AlbumReport, PageAndPictureFolderBesideIt)
{
    ReportFixture f;
    const TAlbumReportItem one = f.item(QStringLiteral("First"), QStringLiteral("A"));
    const TAlbumReportItem bare = f.item(QStringLiteral("Bare"), QStringLiteral("B"), false);
    const QString folder = f.home.file(QStringLiteral("reports"));
    QDir().mkpath(folder);
    RecordingProgress progress;
    TAlbumReport report = f.report();
    report.SetProgress(&progress, QStringLiteral("Writing"));

    const QString page = report.Write(folder + QStringLiteral("/Music.htm"), {one, bare});
    EXPECT_EQ(page, folder + QStringLiteral("/Music.html"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Music.htm")));
    const QString picture = folder + QStringLiteral("/Music Images/%1.jpg").arg(one.PictureId);
    ASSERT_TRUE(QFileInfo::exists(picture));
    // Equal length stands for the stored JPEG being written out as it is; encoding the picture
    // again would hardly give the same number of bytes.
    EXPECT_EQ(QFileInfo(picture).size(), albumview::solidJpeg(64, 64, 0x803020).size());
    // Two albums but one file: the album created without a picture leaves nothing in the folder.
    EXPECT_EQ(QDir(folder + QStringLiteral("/Music Images")).entryList(QDir::Files).size(), 1);

    const QString html = ReportFixture::read(page);
    EXPECT_TRUE(html.startsWith(QLatin1String("<html><head><meta charset=\"utf-8\">")));
    // The picture's address is percent-encoded and relative to the page.
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"Music%20Images/%1.jpg\">").arg(one.PictureId)));
    EXPECT_TRUE(html.contains(QLatin1String("&nbsp;")));
    // Two albums, one separator between them.
    EXPECT_EQ(html.count(QLatin1String("#505060\" height")), 1);
    // 3725 seconds are 1 x 3600 + 2 x 60 + 5, hence 01:02:05. The check ends at the comma after
    // the length, so the template's last value is left open here.
    EXPECT_TRUE(html.contains(QLatin1String("<span class=\"tit\">First</span><br>A<br>2 files, 01:02:05,")));
    EXPECT_TRUE(html.trimmed().endsWith(QLatin1String("</body></html>")));
    // One Show and one Close for the whole page, in this order, however many albums it holds.
    EXPECT_EQ(progress.Calls, (QStringList{QStringLiteral("Show(11)"), QStringLiteral("Close")}));
}

// Both helpers work on the path as text; none of these files exists. A missing or .htm ending
// becomes .html, and a dot inside the name is kept: cutting My.Music.html at its first dot would
// give the folder "My Images" instead of "My.Music Images".
TEST(AlbumReport, PagePaths)
{
    EXPECT_EQ(TAlbumReport::PagePath(QStringLiteral("/r/Music.htm")), QStringLiteral("/r/Music.html"));
    EXPECT_EQ(TAlbumReport::PagePath(QStringLiteral("/r/Music")), QStringLiteral("/r/Music.html"));
    EXPECT_EQ(TAlbumReport::PagePath(QStringLiteral("/r/My.Music.html")), QStringLiteral("/r/My.Music.html"));
    EXPECT_EQ(TAlbumReport::PictureFolder(QStringLiteral("/r/My.Music.html")),
              QStringLiteral("/r/My.Music Images"));
}

TEST(AlbumReport, LibraryTextIsEscapedAndPlaceholdersFilledOnce)
{
    ReportFixture f;
    const TAlbumReportItem evil = f.item(QStringLiteral("<script>x</script>"), QStringLiteral("%art% & co"));
    // Filling the codes one after the other over the growing line would turn the inserted "%len%"
    // into 02:05, the 125 seconds of this track. The line expected below keeps the title as typed
    // and shows the length once, at its end.
    f.track(evil.PictureId, {{QStringLiteral("artist"), QStringLiteral("<b>Bold</b>")},
                             {QStringLiteral("title"), QStringLiteral("%tit% %len%")},
                             {QStringLiteral("songlength"), 125}});
    const QString folder = f.home.file(QStringLiteral("r"));
    QDir().mkpath(folder);
    const QString html = ReportFixture::read(f.report().Write(folder + QStringLiteral("/x.html"), {evil}));
    EXPECT_FALSE(html.contains(QLatin1String("<script>")));
    EXPECT_TRUE(html.contains(QLatin1String("&lt;script&gt;x&lt;/script&gt;")));
    EXPECT_TRUE(html.contains(QLatin1String("%art% &amp; co")));
    EXPECT_FALSE(html.contains(QLatin1String("<b>Bold")));
    // A value that looks like a placeholder stays as typed.
    EXPECT_TRUE(html.contains(QLatin1String("&lt;b&gt;Bold&lt;/b&gt;  - %tit% %len%   - 02:05")));
}

// TrackLine gets the track and the album title as arguments, so the track is filled by hand and no
// rows are inserted.
TEST(AlbumReport, TrackLines)
{
    ReportFixture f;
    TAlbumReportTrack track;
    track.Artist = QStringLiteral("Art");
    track.Title = QStringLiteral("Song");
    track.Remix = QStringLiteral("Club Mix");
    track.Subtitle = QStringLiteral("Part 1");
    track.FeaturedArtist = QStringLiteral("Guest");
    track.Track = QStringLiteral("03");
    track.Cd = QStringLiteral("2");
    track.RecordingYear = 1999;
    track.ReleaseYear = 2001;
    track.Length = 61;
    struct Case {
        bool symbols;
        const char *format;
        const char *line;
    };
    // With symbols the remix stands in parentheses, the subtitle in brackets and the featured
    // artist after " feat. "; without them the bare values follow each other, so "%art%%far%"
    // gives "ArtGuest". 61 seconds become 01:01. Text without codes, an unknown code and a lone
    // percent sign pass through unchanged, while the album title is escaped.
    const Case cases[] = {
        {true, "%rmx%", "(Club Mix)"},
        {false, "%rmx%", "Club Mix"},
        {true, "%art%%far% - %tit% %sti%", "Art feat. Guest - Song [Part 1]"},
        {false, "%art%%far% - %tit% %sti%", "ArtGuest - Song Part 1"},
        {true, "%trk%/%cd% %rcy% %rly% %len% %alb%", "03/2 1999 2001 01:01 Album &amp; Co"},
        {true, "no codes at all", "no codes at all"},
        {true, "%unknown% 100%", "%unknown% 100%"},
    };
    for (const Case &c : cases) {
        TAlbumReportSettings settings;
        settings.UseSymbols = c.symbols;
        settings.DetailFormat = QString::fromUtf8(c.format);
        // The settings go in at construction, so each case needs its own report.
        EXPECT_EQ(f.report(settings).TrackLine(track, QStringLiteral("Album & Co")),
                  QString::fromUtf8(c.line))
            << c.format;
    }
    // Empty values are never decorated.
    TAlbumReportTrack bare;
    TAlbumReportSettings settings;
    // The brackets here are plain text of the format. Each pair closing on nothing shows that its
    // code left neither a value nor a decoration behind.
    settings.DetailFormat = QStringLiteral("[%rmx%][%sti%][%far%]");
    EXPECT_EQ(f.report(settings).TrackLine(bare, QString()), QStringLiteral("[][][]"));
}

// TrackTable reads the album's rows from the database and colours them in turn. The counts rest on
// three tracks: One and Three get the odd colour, Two gets the other.
TEST(AlbumReport, TrackTableColoursAndDetails)
{
    ReportFixture f;
    const TAlbumReportItem album = f.item(QStringLiteral("Album"), QStringLiteral("Art"));
    for (const char *title : {"One", "Two", "Three"})
        f.track(album.PictureId, {{QStringLiteral("title"), QString::fromUtf8(title)}});
    const QString folder = f.home.file(QStringLiteral("r"));
    QDir().mkpath(folder);

    TAlbumReportSettings coloured;
    coloured.DetailFormat = QStringLiteral("%tit%");
    // Given without the number sign; the table puts it in front when it writes the colour.
    coloured.OddColor = QStringLiteral("ABCDEF");
    const QString table = f.report(coloured).TrackTable(album.PictureId, album.Title);
    EXPECT_EQ(table.count(QLatin1String("<td bgcolor=\"#ABCDEF\">")), 2);
    EXPECT_EQ(table.count(QLatin1String("<td bgcolor=\"#FFFFFF\">")), 1);
    // The row colour appears a second time, on the span around the text itself, so switching
    // colouring off has to remove both.
    EXPECT_TRUE(table.contains(QLatin1String("<span style=\"background-color: #ABCDEF\">One</span>")));

    // A copy that still carries OddColor, so the missing colours can only come from RowColoring
    // being off.
    TAlbumReportSettings plain = coloured;
    plain.RowColoring = false;
    const QString uncoloured = f.report(plain).TrackTable(album.PictureId, album.Title);
    EXPECT_FALSE(uncoloured.contains(QLatin1String("bgcolor")));
    EXPECT_FALSE(uncoloured.contains(QLatin1String("background-color")));
    EXPECT_EQ(uncoloured.count(QLatin1String("<tr><td>")), 3);

    // The cellspacing attribute serves as the mark of a track table: absent from the page without
    // details, present once in the page with details because it lists one album.
    TAlbumReportSettings noDetails;
    noDetails.IncludeDetails = false;
    const QString html =
        ReportFixture::read(f.report(noDetails).Write(folder + QStringLiteral("/n.html"), {album}));
    EXPECT_FALSE(html.contains(QLatin1String("cellspacing")));
    EXPECT_FALSE(html.contains(QLatin1String("#707090\" height")));
    const QString detailed =
        ReportFixture::read(f.report().Write(folder + QStringLiteral("/d.html"), {album}));
    EXPECT_EQ(detailed.count(QLatin1String("cellspacing")), 1);
}

// A folder cannot be created where a file of the same name stands. The album has a picture, so the
// report needs that folder; Write throws, and no page is left behind that would point to pictures
// never written.
TEST(AlbumReport, UnwritableDestinationIsAnError)
{
    ReportFixture f;
    const TAlbumReportItem album = f.item(QStringLiteral("Album"), QStringLiteral("Art"));
    // A file stands where the picture folder has to go.
    const QString folder = f.home.file(QStringLiteral("r"));
    QDir().mkpath(folder);
    QFile blocker(folder + QStringLiteral("/Music Images"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingProgress progress;
    TAlbumReport report = f.report();
    report.SetProgress(&progress, QString());
    EXPECT_THROW(report.Write(folder + QStringLiteral("/Music.html"), {album}), EAlbumReportError);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Music.html")));
}

// Two albums cover both outcomes for the release type: files that disagree give no such icon,
// files that agree give one. Ratings 2 and 3 average 2.5, hence two full stars and a half one.
TEST(AlbumRowIcons, AlbumsOfTheLibrary)
{
    albumview::Fixture f;
    const int mixed = f.album(QStringLiteral("Mixed"));
    f.file(mixed, File("1.mp3").Rating(2).ReleaseType(2));
    f.file(mixed, File("2.mp3").Rating(3).ReleaseType(3));
    const int live = f.album(QStringLiteral("Live"));
    f.file(live, File("3.mp3").Rating(1).ReleaseType(7));
    f.file(live, File("4.mp3").Rating(0).ReleaseType(7));
    // Runs after the files are added, because the layouts below are made from the albums as the
    // view loaded them.
    f.view->LoadAlbums();
    const QRect info(0, 0, 200, 66);
    // Two different release types: no release-type icon; 2.5 stars: two and a half.
    const TAlbumRowLayout mixedRow = TAlbumRowLayout::Of(*f.loaded(mixed), info);
    // Only the icon numbers and their order are compared, not where the icons are drawn.
    QList<int> icons;
    for (const auto &icon : mixedRow.Icons)
        icons << icon.Icon;
    // One CD (the files' empty CD text), no release type, two stars and a half.
    EXPECT_EQ(icons, (QList<int>{TAlbumRowLayout::CdIcon, TAlbumRowLayout::StarIcon,
                                 TAlbumRowLayout::StarIcon, TAlbumRowLayout::HalfStarIcon}));
    const TAlbumRowLayout liveRow = TAlbumRowLayout::Of(*f.loaded(live), info);
    // Has to stop the test when the list is empty, since first() needs an element. The
    // release-type icon leads the row, ahead of the CD icon that came first for the other album.
    ASSERT_FALSE(liveRow.Icons.isEmpty());
    EXPECT_EQ(liveRow.Icons.first().Icon, 28);
}
