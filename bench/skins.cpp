// The skin engine's costs: the region scan of a mask (written to its file and read
// back as the window's region), and one whole application of the base skin.

#include "player/core/OrsenSettings.h"
#include "player/gui/OrsenSkinEngineUnit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QImage roundedMask(int width, int height)
{
    QImage mask(width, height, QImage::Format_RGB32);
    mask.fill(qRgb(255, 0, 255));
    for (int y = 0; y < height; ++y) {
        const int inset = y < 8 ? 8 - y : (y >= height - 8 ? y - (height - 9) : 0);
        for (int x = inset; x < width - inset; ++x)
            mask.setPixel(x, y, qRgb(0, 0, 0));
    }
    return mask;
}

// Each row ends at its own column, with a hole of its own: many bands, no joining.
QImage raggedMask(int width, int height)
{
    QImage mask(width, height, QImage::Format_RGB32);
    mask.fill(qRgb(255, 0, 255));
    QRandomGenerator random(72);
    for (int y = 0; y < height; ++y) {
        const int right = width - 1 - random.bounded(width / 10);
        const int holeAt = random.bounded(width / 2);
        auto *row = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < right; ++x)
            row[x] = (x >= holeAt && x < holeAt + 5) ? qRgb(255, 0, 255) : qRgb(20, 30, 40);
    }
    return mask;
}

void regionOf(benchmark::State &state, const QImage &mask)
{
    const QString file = scratch().filePath(QStringLiteral("mask.msk"));
    for (auto _ : state) {
        TOrsenSkinEngine::SaveBitmapRegion(mask, kSkinMaskKeyColor, file);
        const QRegion region = TOrsenSkinEngine::ReadRegionFile(file);
        if (region.isEmpty())
            state.SkipWithError("empty region");
        benchmark::DoNotOptimize(region.rectCount());
    }
}

void BM_RegionSmallMask(benchmark::State &state)
{
    regionOf(state, roundedMask(275, 150));
}

void BM_RegionLargeRaggedMask(benchmark::State &state)
{
    regionOf(state, raggedMask(2000, 2000));
}

void BM_LoadBaseSkin(benchmark::State &state)
{
    const QString skin = OrsenRegistry::BaseSkinFile();
    const QString temp = OrsenFolders::GetOrsenTempFolder();
    QList<QImage> images;
    QWidget window;
    for (auto _ : state) {
        try {
            TOrsenSkinEngine engine(skin);
            engine.LoadSkin(temp, images, &window);
            QImage noPicture;
            engine.LoadNoPicture(temp, noPicture);
        } catch (const ESkinError &error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_RegionSmallMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionLargeRaggedMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBaseSkin)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The player's temporary folder goes to scratch space, not the user's cache.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(scratch().path()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
