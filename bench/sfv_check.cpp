// The SFV check over 1 GiB in 64 generated files that sit in the page cache
// (written just before, read once untimed): the list read, every file's CRC-32
// computed in 64 KiB blocks and compared. Bytes per second; the CRC of a block
// in memory beside it, the ceiling the file check is held against.
#include "tools/core/SFVChecker.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

constexpr int kFiles = 64;
constexpr qint64 kFileBytes = 16 * 1024 * 1024;

struct SFVRelease {
    QTemporaryDir dir;
    QStringList files;
    QString list;

    SFVRelease()
    {
        QByteArray sfv = "; generated release\r\n";
        QByteArray bytes(kFileBytes, Qt::Uninitialized);
        for (int f = 0; f < kFiles; ++f) {
            for (qint64 i = 0; i < kFileBytes; ++i)
                bytes[i] = char((i * 131 + f * 7 + (i >> 12)) & 0xFF);
            const QString path = dir.filePath(QStringLiteral("track%1.mp3").arg(f, 2, 10, QLatin1Char('0')));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                throw std::runtime_error("a file could not be written");
            files << path;
            sfv += QFileInfo(path).fileName().toLatin1() + ' ' +
                   QByteArray::number(TSFVChecker::CRC32(bytes), 16).rightJustified(8, '0').toUpper() +
                   "\r\n";
        }
        list = dir.filePath(QStringLiteral("release.sfv"));
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly) || file.write(sfv) != sfv.size())
            throw std::runtime_error("the list could not be written");
    }
};

SFVRelease &release()
{
    static SFVRelease instance;
    return instance;
}

void BM_CheckRelease(benchmark::State &state)
{
    SFVRelease &r = release();
    QList<TSFVChecker::TStatus> statuses;
    QString error;
    // Into the page cache.
    if (!TSFVChecker::CheckFiles(r.list, r.files, statuses, error))
        state.SkipWithError(qPrintable(error));
    for (auto _ : state) {
        if (!TSFVChecker::CheckFiles(r.list, r.files, statuses, error))
            state.SkipWithError(qPrintable(error));
        for (TSFVChecker::TStatus status : statuses)
            if (status != TSFVChecker::Ok)
                state.SkipWithError("a file did not check");
    }
    state.SetBytesProcessed(state.iterations() * kFiles * kFileBytes);
}
BENCHMARK(BM_CheckRelease)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CRCInMemory(benchmark::State &state)
{
    QByteArray block(kFileBytes, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(TSFVChecker::CRC32(block));
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_CRCInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
