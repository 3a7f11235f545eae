// Storing album pictures: 1,000 covers of 3000 x 3000 pixels (JPEG, quality 90)
// made into 64 x 64 thumbnails and written into the albums' rows, as the pictures
// page does after matching. Covers per second. The argument is the grain of the
// covers (0 to 23 per pixel): 8 gives files of about 1.1 MB, like printed artwork;
// 24 about 2.7 MB, like a noisy photograph. Decoding is bound by the size of the
// file: every coefficient is read even at the smallest scale.
#include "database/core/AlbumViewDataModule.h"
#include "database/gui/ThumbnailCodec.h"

#include "library_fixture.h"
#include "platform/JpegCodec.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cmath>
#include <map>
#include <random>
#include <vector>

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

// kFiles cover files of one grain.
struct Covers {
    QStringList files;
    qint64 bytes = 0;

    Covers(const QString &folder, int grainLevels)
    {
        std::mt19937 random(7);
        std::vector<quint32> pixels(size_t(kSide) * kSide);
        for (int f = 0; f < kFiles; ++f) {
            // Smooth shapes with grain.
            const double phase = f * 0.7;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const int grain = int(random() % quint32(grainLevels));
                    const int r = int(127 + 100 * std::sin(x * 0.004 + phase)) + grain;
                    const int g = int(127 + 100 * std::sin(y * 0.003 + x * 0.001)) + grain;
                    const int b = int(127 + 100 * std::cos((x + y) * 0.002 - phase)) + grain;
                    pixels[size_t(y) * kSide + size_t(x)] =
                        0xFF000000u | quint32(std::clamp(r, 0, 255)) << 16 |
                        quint32(std::clamp(g, 0, 255)) << 8 | quint32(std::clamp(b, 0, 255));
                }
            const QByteArray jpeg = JpegCodec::Encode(pixels.data(), kSide, kSide, kSide * 4, 90);
            const QString name = QStringLiteral("%1/cover%2-%3.jpg").arg(folder).arg(grainLevels).arg(f);
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
                continue;
            files << name;
            bytes += jpeg.size();
        }
    }
};

void BM_StoreCovers(benchmark::State &state)
{
    static Albums albums;
    static std::map<int, std::unique_ptr<Covers>> made;
    std::unique_ptr<Covers> &covers = made[int(state.range(0))];
    if (!covers)
        covers = std::make_unique<Covers>(albums.library.dir.path(), int(state.range(0)));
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
