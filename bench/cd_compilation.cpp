// The disc compilation: sizing a large folder tree, filling a disc from many rows,
// and writing a 300 MB compilation to a file-backed pseudo-drive.
#include "discs/core/CDWriteClass.h"
#include "platform/DiscBurner.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

namespace {

// 100 folders of 1,000 small files.
const QString &manyFilesTree()
{
    // Declared before root because the initializer of root uses it. Both are static, so the
    // 100,000 files are created on the first call only and removed when the process exits.
    static QTemporaryDir dir;
    static const QString root = [] {
        const QByteArray bytes(300, 'x');
        for (int f = 0; f < 100; ++f) {
            const QString folder = dir.path() + QStringLiteral("/f%1").arg(f);
            QDir().mkpath(folder);
            for (int i = 0; i < 1000; ++i) {
                QFile file(folder + QStringLiteral("/t%1.mp3").arg(i));
                if (file.open(QIODevice::WriteOnly))
                    file.write(bytes);
            }
        }
        return dir.path();
    }();
    return root;
}

void BM_GetFolderSize100k(benchmark::State &state)
{
    const QString root = manyFilesTree();
    TCDWriteClass sizes;
    // An untimed first walk, so the timed ones do not include the initial reading of the folders
    // from disk.
    sizes.GetFolderSize(root); // warm
    for (auto _ : state)
        benchmark::DoNotOptimize(sizes.GetFolderSize(root));
    state.counters["files"] = 100000;
}
BENCHMARK(BM_GetFolderSize100k)->Unit(benchmark::kMillisecond);

void BM_FillDisc5000Rows(benchmark::State &state)
{
    QList<qint64> sizes;
    QRandomGenerator random(42);
    // Sizes run from 1 MiB to just under 12 MiB, as the upper bound 12 is exclusive. At about 6.5
    // MiB on average, 5000 rows come to roughly 32,500 MiB, far more than the 4812 MiB offered, so
    // the selection has to leave most rows out. The fixed seed gives the same rows in every run.
    for (int i = 0; i < 5000; ++i)
        sizes << qint64(random.bounded(1, 12)) * 1024 * 1024 + random.bounded(1024 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(TCDWriteClass::FillSelection(sizes, qint64(4812) * 1024 * 1024));
}
BENCHMARK(BM_FillDisc5000Rows)->Unit(benchmark::kMillisecond);

void BM_Write300MBToPseudoDrive(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/src");
    QDir().mkpath(source);
    QByteArray chunk(10 * 1024 * 1024, '\0');
    // Marks the first byte of each 4 KiB block with its block number, so the data is not one long
    // run of zeros. The value wraps after 256 blocks, so the byte at 1 MiB is 0 again.
    for (int i = 0; i < chunk.size(); i += 4096)
        chunk[i] = char(i / 4096);
    for (int i = 0; i < 30; ++i) {
        QFile file(source + QStringLiteral("/track%1.mp3").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write(chunk);
    }
    qint64 written = 0;
    int run = 0;
    for (auto _ : state) {
        const QString image = dir.path() + QStringLiteral("/disc%1.iso").arg(run++);
        const QString address = QStringLiteral("stdio:") + image;
        // The drive list is replaced on each pass, before the writer is created, because every
        // pass burns to a new image name and SelectDrive must be given an address from that list.
        DiscBurner::SetPseudoDrivesForTests(QStringList{address});
        auto writer = DiscBurner::CreateWriter();
        QString error;
        if (!writer->SelectDrive(address, error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        writer->ClearCompilation();
        writer->AddFolder(QStringLiteral("src"), source);
        // The order matters: the image is prepared from the folders added above, and the write
        // starts only if that succeeded. Either failure leaves its text in error.
        if (!writer->PrepareImage(QStringLiteral("BENCH"), error) || !writer->StartWrite({}, error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        // StartWrite returns before the burn is finished, so completion is polled. The sleep can
        // add up to about 5 ms to a pass, and a failure during the burn is reported through error.
        while (!writer->IsDone(error))
            QThread::msleep(5);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        writer->ReleaseDisc(false);
        // Counts the bytes of the finished image, not of the source files, and must read the size
        // before the image is removed below.
        written += QFileInfo(image).size();
        state.PauseTiming();
        QFile::remove(image);
        state.ResumeTiming();
    }
    // Drops the override, so that code running later in the process does not see the last
    // pseudo-drive.
    DiscBurner::SetPseudoDrivesForTests(std::nullopt);
    state.SetBytesProcessed(written);
}
// Wall time is used because this thread mostly sleeps while the burn runs, so its CPU time would
// say little about the write.
BENCHMARK(BM_Write300MBToPseudoDrive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
