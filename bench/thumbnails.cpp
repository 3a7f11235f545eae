// Storing album pictures: 1,000 covers of 3000 x 3000 pixels (JPEG, quality 90)
// made into 64 x 64 thumbnails and written into the albums' rows, as the pictures
// page does after matching. Covers per second. The argument is the grain of the
// covers (0 to 23 per pixel): 8 gives files of about 1.1 MB, like printed artwork;
// 24 about 2.7 MB, like a noisy photograph. Decoding is bound by the size of the
// file: every coefficient is read even at the smallest scale.
#include "database/core/AlbumViewDataModule.h"
#include "database/gui/ThumbnailCodec.h"

#include "cover_files.h"
#include "library_fixture.h"
#include "platform/JpegCodec.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr int kCovers = 1000;
constexpr int kSide = 3000;
// Distinct cover files; the albums take them in turn.
constexpr int kFiles = 8;

// One library of kCovers albums without pictures.
struct Albums {
    benchlib::Library library;
    TThumbnailCodec codec;
    std::unique_ptr<TAlbumViewDataModule> view;
    QList<int> ids;

    Albums()
    {
        TSqlConnection &db = library.zelvar->DBEConnection();
        db.BeginTrans();
        for (int i = 0; i < kCovers; ++i) {
            db.Exec(QStringLiteral(
                        "INSERT INTO tblPictures (Album, id_guid, OriginalLocation) VALUES (?, ?, '')"),
                    {QStringLiteral("Album %1").arg(i), QStringLiteral("{G%1}").arg(i)});
            ids << db.Scalar(QStringLiteral("SELECT max(Pic_ID) FROM tblPictures")).toInt();
        }
        db.CommitTrans();
        view = std::make_unique<TAlbumViewDataModule>(db, codec);
    }
};

void BM_StoreCovers(benchmark::State &state)
{
    static Albums albums;
    static std::map<int, std::unique_ptr<benchlib::Covers>> made;
    std::unique_ptr<benchlib::Covers> &covers = made[int(state.range(0))];
    if (!covers)
        covers =
            std::make_unique<benchlib::Covers>(albums.library.dir.path(), int(state.range(0)), kFiles, kSide);
    if (covers->files.size() != kFiles) {
        state.SkipWithError("the covers could not be written");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kCovers; ++i)
            albums.view->SetAlbumPictureById(covers->files.at(i % kFiles), albums.ids.at(i));
    }
    state.counters["covers_per_second"] =
        benchmark::Counter(double(kCovers) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cover_kB"] = double(covers->bytes) / kFiles / 1024;
}
BENCHMARK(BM_StoreCovers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Arg(8)->Arg(24);

} // namespace
