// The file manager's "Rating" entry end to end: the host program started on
// files, from start to exit (the library loaded, tags read, side files written
// and committed), in a scratch home.

#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Starts the host as a separate process on generated MP3 files and times it until it exits.
// TScratch holds the folder and the environment that point the host at scratch space; write() puts
// files there and rate() runs the host once. Each benchmark makes its own TScratch and writes its
// files before the timed loop. Later iterations therefore meet files the host has already handled.
struct TScratch {
    QTemporaryDir Dir;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();

    TScratch()
    {
        for (const char *sub : {"config", "data", "cache", "files"})
            QDir(Dir.path()).mkpath(QLatin1String(sub));
        Env.insert(QStringLiteral("HOME"), Dir.path());
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.filePath(QStringLiteral("config")));
        Env.insert(QStringLiteral("XDG_DATA_HOME"), Dir.filePath(QStringLiteral("data")));
        Env.insert(QStringLiteral("XDG_CACHE_HOME"), Dir.filePath(QStringLiteral("cache")));
        Env.insert(QStringLiteral("ZV_NO_MESSAGE_BOXES"), QStringLiteral("1"));
        // Without these variables the host inherits neither a display nor a platform plugin choice
        // from the session that runs the benchmark.
        Env.remove(QStringLiteral("DISPLAY"));
        Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = Dir.filePath(QStringLiteral("files/") + name);
        QFile file(path);
        // A short write counts as a failure too, and the empty string returned is the failure
        // signal.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    bool rate(const QStringList &files)
    {
        QProcess host;
        host.setProcessEnvironment(Env);
        // The host is expected in the same folder as the benchmark binary. The arguments are the
        // command, the value 3 and then the files.
        host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zvshellext"),
                   QStringList{QStringLiteral("rate"), QStringLiteral("3")} + files);
        // Waits up to 600,000 ms, which is ten minutes. waitForFinished also returns false if the
        // process never started, and the exit status tells a crash from a normal exit.
        return host.waitForFinished(600000) && host.exitStatus() == QProcess::NormalExit &&
               host.exitCode() == 0;
    }
};

QByteArray taggedMp3(int frames)
{
    using namespace mp3fixture;
    // The file starts with the text 1 in its rating frame while the host is given 3, so the first
    // run has a different value to store.
    return id3v23(textFrame23("TIT2", "Song") + textFrame23("TPE1", "Artist") +
                      txxxFrame23("#Zelvar2 Rating", "1"),
                  1024) +
           mpegFrames(frames) + id3v1("Song", "Artist");
}

void BM_RateOneLargeFile(benchmark::State &state)
{
    TScratch scratch;
    // 12 700 frames of 417 bytes: about 5 MB.
    const QString file = scratch.write(QStringLiteral("large.mp3"), taggedMp3(12700));
    if (file.isEmpty()) {
        state.SkipWithError("could not write the file");
        return;
    }
    for (auto _ : state)
        if (!scratch.rate({file})) {
            state.SkipWithError("the host failed");
            return;
        }
    // Read after the loop, so it is the size the host left behind.
    state.counters["bytes"] = double(QFile(file).size());
}
BENCHMARK(BM_RateOneLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Rate200FilesInOneCall(benchmark::State &state)
{
    TScratch scratch;
    QStringList files;
    // The 200 files have the same content and differ in name alone.
    const QByteArray bytes = taggedMp3(400);
    for (int i = 0; i < 200; ++i)
        files << scratch.write(QStringLiteral("song %1.mp3").arg(i, 3, 10, QLatin1Char('0')), bytes);
    for (auto _ : state)
        if (!scratch.rate(files)) {
            state.SkipWithError("the host failed");
            return;
        }
    // This kind of rate multiplies by the iteration count itself, so the value is the files of one
    // call: 200 over 3 iterations counts as 600 divided by the time.
    state.counters["files/s"] =
        benchmark::Counter(double(files.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Rate200FilesInOneCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
