// The album view over 8,000 albums of four files each, every album with a 64 x 64
// thumbnail: reloading the album list (statement, summaries, order), painting the
// first screen of rows with their thumbnails, decoding every thumbnail at once,
// and the album report of 1,000 albums with their track tables and pictures. The
// view's memory (resident set growth from before the view to its first screen)
// is the counter rss_growth_MB of BM_ReloadAlbums.
#include "ListBenchSupport.h"
#include "library_fixture.h"

#include "controls/CLVCustomImageList.h"
#include "database/core/AlbumViewDataModule.h"
#include "database/core/PictureCodec.h"
#include "database/gui/DatabaseGuiContext.h"
#include "dbexplorer/core/AlbumList.h"
#include "dbexplorer/core/AlbumReport.h"
#include "dbexplorer/gui/DBENewAlbumFrameFrame.h"
#include "platform/JpegCodec.h"

#include <QApplication>
#include <QFile>
#include <QTreeView>

#include <unistd.h>

#include <vector>

namespace {

// All benchmarks here share one Albums object, built on the first call of albums(): it fills the
// library in one transaction, publishes the modules in the global GUI context, then creates and
// shows the album frame while measuring memory. The benchmarks then repeat single steps on that
// frame or its database. Those that draw or decode thumbnails clear the cache with the clock
// paused, so that an iteration cannot profit from the one before.
constexpr int kAlbums = 8000;
constexpr int kFilesPerAlbum = 4;
constexpr int kReportAlbums = 1000;

// The pictures are stored as finished thumbnails, so the view has none to make; an empty result
// meets the interface.
class NoCodec : public IPictureCodec {
public:
    QByteArray MakeThumbnail(const QString &, int, int) override { return {}; }
};

QByteArray thumbnail(int i)
{
    std::vector<quint32> pixels(64 * 64);
    // The index shifts the red ramp and sets blue, so the pictures differ. Green rises by 4 per
    // row and ends at 63 * 4 = 252, still within a byte.
    for (int p = 0; p < 64 * 64; ++p)
        pixels[std::size_t(p)] =
            0xFF000000u | quint32((i * 37 + p) & 0xFF) << 16 | quint32((p / 64) * 4) << 8 | quint32(i & 0xFF);
    return JpegCodec::Encode(pixels.data(), 64, 64, 64 * 4, 40);
}

// The resident set of the process in megabytes.
double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field is the resident set in pages: 25,600 pages of 4,096 bytes give 100 MB. A
    // file that cannot be read or split counts as 0.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields.at(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1048576.0
                             : 0;
}

struct Albums {
    benchlib::Library library;
    NoCodec codec;
    std::unique_ptr<TAlbumViewDataModule> view;
    std::unique_ptr<TDBENewAlbumFrameFrame> frame;
    QList<TAlbumReportItem> items;
    double rssGrowthMB = 0;

    Albums()
    {
        TSqlConnection &db = library.zelvar->DBEConnection();
        // One transaction for all 40,000 rows; a commit per row would make the setup far slower.
        db.BeginTrans();
        QSqlQuery album = db.NewQuery();
        album.prepare(
            QStringLiteral("INSERT INTO tblPictures (id_guid, Album, Artist, NumFiles, TotalSize, "
                           "TotalLength, OriginalLocation, Picture) VALUES (?, ?, ?, 4, 30, 1000, '', ?)"));
        QSqlQuery file = db.NewQuery();
        file.prepare(QStringLiteral(
            "INSERT INTO tblDetail (alias_id, path, filename, PictureID, artist, title, "
            "remix, subtitle, featured_artist, track, cd, rating, releasetype, songlength, "
            "filesize) VALUES (1, ?, ?, ?, ?, ?, 'Club Mix', '', '', ?, '1', ?, 2, 250, 1000)"));
        // Four pictures are encoded once and shared in turn, which spares 8,000 encodings. The
        // view still has a blob to decode for each album.
        const QByteArray pictures[] = {thumbnail(1), thumbnail(2), thumbnail(3), thumbnail(4)};
        for (int a = 0; a < kAlbums; ++a) {
            // 7919 and 8000 have no common factor, so each number from 0 to 7999 comes up once,
            // but out of order: album 1 gets 7919, album 2 gets 7838. Sorting by title thus has
            // real work to do.
            const QString title = QStringLiteral("Album %1").arg((a * 7919) % kAlbums);
            // Artists repeat after 997 albums, so album 997 is by Artist 0 again.
            const QString artist = QStringLiteral("Artist %1").arg(a % 997);
            album.addBindValue(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
            album.addBindValue(title);
            album.addBindValue(artist);
            album.addBindValue(pictures[a % 4]);
            album.exec();
            // Read before the file rows are inserted, as it links them to their album.
            const int id = album.lastInsertId().toInt();
            // Must agree with the counts and totals written into the INSERT above, as the report
            // works from this list.
            items.append({id, title, artist, kFilesPerAlbum, 30, 1000});
            for (int f = 0; f < kFilesPerAlbum; ++f) {
                file.addBindValue(QStringLiteral("/music/%1").arg(a));
                file.addBindValue(QStringLiteral("%1.mp3").arg(f));
                file.addBindValue(id);
                file.addBindValue(artist);
                file.addBindValue(QStringLiteral("Title %1").arg(f));
                file.addBindValue(QString::number(f + 1));
                file.addBindValue(f % 5 + 1);
                file.exec();
            }
        }
        db.CommitTrans();
        view = std::make_unique<TAlbumViewDataModule>(db, codec);
        // The context is filled before the frame is made, so that the frame finds both modules
        // there. It holds plain pointers; this object keeps the ownership.
        DatabaseGuiContext().Main = library.zelvar.get();
        DatabaseGuiContext().AlbumView = view.get();
        // Events still waiting are handled now, so their memory is not charged to the view.
        QApplication::processEvents();
        const double before = residentMB();
        frame = std::make_unique<TDBENewAlbumFrameFrame>(nullptr);
        frame->resize(400, 700);
        frame->show();
        frame->ReloadAlbums();
        QApplication::processEvents();
        // repaint() draws at once, where update() would only queue it, so the first screen's
        // thumbnails are included in the second reading.
        frame->VDT->viewport()->repaint();
        rssGrowthMB = residentMB() - before;
    }
};

// Kept to the end of the program: the frame must not outlive the application.
Albums &albums()
{
    static Albums *made = new Albums;
    return *made;
}

void BM_ReloadAlbums(benchmark::State &state)
{
    Albums &a = albums();
    for (auto _ : state)
        a.frame->ReloadAlbums();
    state.counters["albums"] = double(a.frame->Model()->rowCount());
    // Taken once while the frame was made; the reloads timed here do not change it.
    state.counters["rss_growth_MB"] = a.rssGrowthMB;
}

// The album list statement alone: the grouped pass the view reads, and the data
// module's statement of three joined aggregates it replaced.
void BM_AlbumListStatement(benchmark::State &state)
{
    Albums &a = albums();
    // Uses the frame's own filter, as BM_AlbumModuleStatement does, so the two times can be
    // compared.
    for (auto _ : state)
        benchmark::DoNotOptimize(AlbumList::Load(a.library.zelvar->DBEConnection(), a.frame->AlbumListWhere()));
}

void BM_AlbumModuleStatement(benchmark::State &state)
{
    Albums &a = albums();
    for (auto _ : state)
        a.view->LoadAlbums(a.frame->AlbumListWhere());
}

// The rows on the first screen drawn with their thumbnails, none of them known before.
void BM_FirstScreenOfThumbnails(benchmark::State &state)
{
    Albums &a = albums();
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, the second iteration would draw from the cache and measure no decoding.
        a.frame->Thumbnails().Clear();
        state.ResumeTiming();
        // Runs to its end inside the timed part, because it does not go through the event queue.
        a.frame->VDT->viewport()->repaint();
    }
    // One image in the list is not counted as a thumbnail. The cache is cleared before each
    // repaint, so the number is that of one screen, not a sum.
    state.counters["thumbnails"] = double(a.frame->Thumbnails().Images().Count() - 1);
}

void BM_LoadAllThumbnails(benchmark::State &state)
{
    Albums &a = albums();
    for (auto _ : state) {
        state.PauseTiming();
        a.frame->Thumbnails().Clear();
        state.ResumeTiming();
        // Unlike the repaint above, this is not limited to the visible rows.
        a.frame->LoadAllThumbnails();
    }
    state.counters["thumbnails"] = double(a.frame->Thumbnails().Images().Count() - 1);
}

void BM_ReportWithDetails(benchmark::State &state)
{
    Albums &a = albums();
    const QList<TAlbumReportItem> items = a.items.mid(0, kReportAlbums);
    // Made once outside the loop, so the time is that of Write alone.
    TAlbumReport report(a.library.zelvar->DBEConnection(), TAlbumReportSettings(),
                        QStringLiteral("<span class=\"tit\">%s</span><br>%s<br>%d files, %s, %s"));
    for (auto _ : state)
        report.Write(a.library.dir.filePath(QStringLiteral("Report.html")), items);
}

} // namespace

// Wall time is reported for all six, so time spent waiting for the database or the disk is
// included.
BENCHMARK(BM_ReloadAlbums)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlbumListStatement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlbumModuleStatement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstScreenOfThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAllThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportWithDetails)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The benchmarks create widgets, so they are started through the list benchmarks' shared
    // runner and not by a main of their own.
    return listbench::runBenchmarks(argc, argv);
}
