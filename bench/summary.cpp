// The summary strip: a selection change to a file with large front and back
// covers, and the totals of a library node over 100,000 files.
#include "ListBenchSupport.h"
#include "library_fixture.h"

#include "mainwindow/core/ListEventPayloads.h"
#include "mainwindow/gui/SummaryFrame.h"
#include "mainwindow/gui/SummaryTotals.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Prepares an ID3v2.3 file with two covers for the summary strip, and a filled library for the
// totals query. The byte helpers feed each other: jpegOfAbout() makes a picture, apic() wraps it
// in a frame, and mp3WithCovers() joins two frames behind a tag header and adds audio. The strip
// is then driven by broadcasting selection events, while the totals are queried directly from the
// database connection. Both benchmarks check their result after the loop.
QByteArray bigEndian32(quint32 v)
{
    QByteArray out;
    for (int shift : {24, 16, 8, 0})
        out.append(char((v >> shift) & 0xFF));
    return out;
}

// A photo-like JPEG of about the given size: gradients under fine noise.
QByteArray jpegOfAbout(int bytes, quint32 seed)
{
    QImage picture(1200, 1200, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The noise, 0 to 47, keeps the JPEG from compressing to very little, and the fixed
            // seed repeats the same picture in each run. At the right edge red can reach 1199 / 5
            // + 47 = 286, which the mask wraps to 30.
            const int n = int(random.bounded(48));
            line[x] = qRgb((x / 5 + n) & 0xFF, (y / 5 + n) & 0xFF, ((x + y) / 10 + n) & 0xFF);
        }
    }
    QByteArray best;
    // Quality falls one step at a time until the result fits. If even 20 is too large, that last
    // picture is returned, so the size is a target and not a guarantee.
    for (int quality = 95; quality >= 20; --quality) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG", quality);
        best = out;
        if (out.size() <= bytes)
            break;
    }
    return best;
}

QByteArray apic(const QByteArray &mime, char type, const QByteArray &picture)
{
    // The body is the encoding byte, the MIME type with its terminator, the picture type, the
    // description with its terminator, then the image data.
    const QByteArray body =
        QByteArray(1, '\0') + mime + QByteArray(1, '\0') + type + "Cover" + QByteArray(1, '\0') + picture;
    // ID3v2.3 stores a frame size as a plain 32-bit number, unlike the tag size below. Two zero
    // flag bytes follow it.
    return "APIC" + bigEndian32(quint32(body.size())) + QByteArray(2, '\0') + body;
}

QByteArray mp3WithCovers(const QByteArray &front, const QByteArray &back)
{
    // Type 3 is the front cover and type 4 the back. Their order here gives the indexes 0 and 1
    // that the benchmark expects.
    const QByteArray frames = apic("image/jpeg", 3, front) + apic("image/jpeg", 4, back);
    const quint32 size = quint32(frames.size());
    // The length is given because the literal contains zero bytes.
    QByteArray out("ID3\x03\x00\x00", 6);
    // The tag size carries seven bits per byte, the top bit clear: 1,000,000 becomes 00 3D 04 40.
    for (int shift : {21, 14, 7, 0})
        out.append(char((size >> shift) & 0x7F));
    out += frames;
    for (int f = 0; f < 8; ++f)
        out += QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(413, char(f + 1));
    return out;
}

void BM_SummarySelectionChange(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray front = jpegOfAbout(500 * 1024, 1);
    const QByteArray back = jpegOfAbout(500 * 1024, 2);
    QStringList files;
    for (const char *name : {"a.mp3", "b.mp3"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        file.write(mp3WithCovers(front, back));
        files << file.fileName();
    }
    TSummaryFrame frame;
    frame.show();
    QApplication::processEvents();
    // Declared outside the loop because the broadcast passes its address; only the file name
    // changes between events.
    TSelectedItems items;
    items.Count = 1;
    items.FileAvailable = true;
    items.HasPictures = true;
    items.Item.Path = dir.path() + QLatin1Char('/');
    int i = 0;
    for (auto _ : state) {
        // Another file each time: the strip rebuilds and loads both covers.
        items.Item.FileName = QFileInfo(files[i++ % 2]).fileName();
        EventManager().Broadcast(ZvEvent::ExplorerSelectionChanged, &items);
    }
    // Checked once, so this reflects the last broadcast.
    if (frame.FrontCoverIndex() != 0 || frame.BackCoverIndex() != 1)
        state.SkipWithError("covers not loaded");
    state.counters["front_kb"] = double(front.size()) / 1024;
    state.counters["back_kb"] = double(back.size()) / 1024;
}
BENCHMARK(BM_SummarySelectionChange)->Unit(benchmark::kMillisecond);

// Node kinds 13 (the whole database), 14 (a library) and 15 (a volume).
void BM_LibraryTotals(benchmark::State &state)
{
    // Shared by the three node kinds, so the fill happens once. The object is never deleted and
    // lives until the process ends.
    static benchlib::Library *library = [] {
        auto *made = new benchlib::Library();
        // A failed fill shows as the wrong total below.
        if (!made->prefill(100000))
            std::fputs("the library could not be filled\n", stderr);
        return made;
    }();
    const int kind = int(state.range(0));
    qint64 files = 0;
    for (auto _ : state) {
        const std::optional<TLibraryTotals> totals =
            QueryLibraryTotals(library->zelvar->DBEConnection(), kind, 1);
        // A query without a result becomes -1, which can't match the expected total. The same
        // 100,000 is required of the three kinds, so the rows must lie in one library and one
        // volume.
        files = totals ? totals->Files : -1;
        benchmark::DoNotOptimize(files);
    }
    if (files != 100000)
        state.SkipWithError("wrong total");
}
BENCHMARK(BM_LibraryTotals)->Arg(13)->Arg(14)->Arg(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return listbench::runBenchmarks(argc, argv);
}
