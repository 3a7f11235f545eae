// The CDDB handler: the table of contents built from the play times of 1,000
// generated MP3 files, and the look-up of 200 tagged files, each by its own disc
// id, against a CDDB server on loopback (milliseconds per file).
#include "discs/core/CDDBHandlerUnit2.h"
#include "foundation/core/ToolFileList.h"
#include "platform/KeyStore.h"

#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tests/tagmodel/streams/MpegFixtures.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Two timed runs of TCDDBHandler::Lookup, each over MP3 files written to a temporary folder before
// the clock starts. The first hands the handler a TNoMatchControl, which keeps the TOC string it
// is given so that the benchmark can check it. The second passes no control and saves a profile
// with the address of TLoopbackCddbServer, so its requests go over a real socket and are answered
// from the same thread. TBenchHome must exist before either touches settings, as it points the
// stores into a temporary folder. A wrong result ends the run with an error instead of a time.
QByteArray benchMp3(int seconds, const QByteArray &tag)
{
    using namespace mpegfixture;
    // A frame holds 1152 samples, so 200 seconds at 44100 Hz give 7656.25, cut to 7656, plus 1 for
    // the started frame: 7657. The product is taken in 64 bits because an int would overflow from
    // about 48,700 seconds on.
    const quint32 frameCount = quint32(qint64(seconds) * 44100 / 1152 + 1);
    // Three audio frames follow whatever the length, which keeps a thousand files small. The play
    // time therefore has to come from the frame count in the Xing frame, not from the file size.
    return tag + xingFrame(1, frameCount, 0, 0, QByteArray()) +
           frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, 3);
}

// A client that is registered and knows no disc: the look-up ends after the TOC.
class TNoMatchControl final : public ICddbControl {
public:
    QString LastToc;
    void SetClientInfo(const QString &, const QString &, const QString &, int) override {}
    void SetParentWindow(QObject *, int) override {}
    int IsRegistered(int) override { return 1; }
    TCddbProfile GetUserInfo() const override { return {}; }
    void ShowRegistration(TCddbProfile &, int) override {}
    TCddbOptions GetOptions() const override { return {}; }
    void SetOptions(const TCddbOptions &) override {}
    QString ReadDiscTOC(int) override { return {}; }
    int LookupDisc(const QString &toc, int) override
    {
        // Kept for the benchmark, which reads it through a raw pointer once Lookup has returned.
        LastToc = toc;
        return TCddbControl::NoMatch;
    }
    std::optional<TCddbDisc> GetMatchedDisc() const override { return std::nullopt; }
    TCddbDiscs GetCandidateDiscs() const override { return {}; }
    std::optional<TCddbDisc> ChooseDisc(const TCddbDiscs &) override { return std::nullopt; }
    TCddbDisc GetFullDisc(const TCddbDisc &disc, int) override { return disc; }
    int EditDisc(TCddbDisc &, int) override { return 0; }
    void SubmitDisc(const TCddbDisc &, int) override {}
    int GetStatusFlags() const override { return 0; }
    void SubmitTOC(const QString &, int) override {}
    void ShowInMusicBrowser(const TCddbDisc &, int, int) override {}
    QList<TCddbGenre> GetGenreList(int) const override { return CddbGenres(); }
    QList<TCddbGenre> GetLanguageList(int) const override { return {}; }
    std::optional<TCddbDisc> LookupFile(const QString &, int, int &trackHint) override
    {
        trackHint = 0;
        return std::nullopt;
    }
};

// Answers every request with one 12-track entry.
class TLoopbackCddbServer {
public:
    TLoopbackCddbServer()
    {
        QByteArray entry =
            "210 rock 0a0b0c0d CD database entry follows (until terminating `.')\r\n# xmcd\r\n#\r\n"
            "# Track frame offsets:\r\n";
        // Offsets count 1/75 second: the first track starts at 150 (2 seconds) and the next ones
        // 15000 (200 seconds) apart. The twelfth starts at 165150, or 2202 seconds, and ends at
        // 2402, the disc length written below; change them together.
        for (int i = 0; i < 12; ++i)
            entry += "#\t" + QByteArray::number(150 + i * 15000) + "\r\n";
        entry += "#\r\n# Disc length: 2402 seconds\r\n#\r\n# Revision: 1\r\n#\r\nDISCID=0a0b0c0d\r\n"
                 "DTITLE=Bench Artist / Bench Album\r\nDYEAR=2001\r\nDGENRE=Rock\r\n";
        for (int i = 0; i < 12; ++i)
            entry += "TTITLE" + QByteArray::number(i) + "=Song Number " + QByteArray::number(i + 1) + "\r\n";
        entry += "EXTD=\r\n";
        for (int i = 0; i < 12; ++i)
            entry += "EXTT" + QByteArray::number(i) + "=\r\n";
        // The lone dot ends the entry, as the 210 status line announces.
        entry += "PLAYORDER=\r\n.\r\n";
        // The reply is the same for any request, so it is built once. The length is taken from the
        // finished entry and must be computed after its last line is added.
        m_response = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                     QByteArray::number(entry.size()) + "\r\n\r\n" + entry;
        // No port is named, so the system picks a free one and Address() has to ask the server for
        // it. Without a listener there is nothing to measure, hence the abort.
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen on loopback");
        // These handlers run from the event loop of the thread that owns the server, which is also
        // the benchmark's. A look-up that blocked that thread without processing events would wait
        // for an answer that could not be sent.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied here.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces. They are collected per socket until the
                    // blank line that ends the headers; a body is not waited for.
                    m_pending[socket] += socket->readAll();
                    if (!m_pending[socket].contains("\r\n\r\n"))
                        return;
                    // Removed before the socket goes away, so that the map does not keep a pointer
                    // to it as key.
                    m_pending.remove(socket);
                    ++Requests;
                    socket->write(m_response);
                    // Closes after the queued reply has been written. The disconnected signal then
                    // deletes the socket.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString Address() const
    {
        return QStringLiteral("http://127.0.0.1:%1/~cddb/cddb.cgi").arg(m_server.serverPort());
    }
    int Requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_response;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// The benchmarks hold this as a function-level static: the library may call a benchmark function
// several times to settle the iteration count, and the folder is made once and stays until the
// program ends. The variables are not put back, so the home constructed last is the one in force.
struct TBenchHome {
    QTemporaryDir Dir;
    TBenchHome()
    {
        qputenv("ZV_HKCU_FILE", QFile::encodeName(Dir.filePath(QStringLiteral("user.zks"))));
        qputenv("ZV_HKLM_FILE", QFile::encodeName(Dir.filePath(QStringLiteral("machine.zks"))));
        qputenv("ZV_SECRET_STORE", "file");
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(Dir.filePath(QLatin1String(name))));
        // Comes after the variables are set, so that values cached from the earlier store files
        // are not used on.
        KeyStore::resetCache();
    }
};

bool writeBenchFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void BM_TocFromFileLengths1000(benchmark::State &state)
{
    static TBenchHome home;
    QTemporaryDir dir;
    TToolFileList files;
    for (int i = 0; i < 1000; ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.mp3").arg(i, 4, 10, QLatin1Char('0')));
        // Lengths run from 120 to 359 seconds and then repeat: file 250 gets 130 seconds.
        if (!writeBenchFile(path, benchMp3(120 + i % 240, QByteArray()))) {
            state.SkipWithError("cannot write the files");
            return;
        }
        files.AddFile(path, i);
    }
    for (auto _ : state) {
        auto control = std::make_unique<TNoMatchControl>();
        // The handler takes ownership of the control in the next statement. This pointer stays
        // usable because the handler lives to the end of the iteration.
        TNoMatchControl *seen = control.get();
        TCDDBHandler handler(nullptr, nullptr, &files, std::move(control), nullptr);
        handler.TOCSource = ICDDBHandler::FileLengths;
        // 1,000 spaces separate 1,001 numbers: a start for each file and the end of the last one.
        if (handler.Lookup(false) != ICDDBHandler::NoFileMatch ||
            seen->LastToc.count(QLatin1Char(' ')) != 1000) {
            state.SkipWithError("the table of contents was not built");
            break;
        }
        benchmark::DoNotOptimize(seen->LastToc);
    }
}
BENCHMARK(BM_TocFromFileLengths1000)->Unit(benchmark::kMillisecond);

void BM_EachFilesDiscOnLoopback200(benchmark::State &state)
{
    using namespace mp3fixture;
    static TBenchHome home;
    TLoopbackCddbServer server;
    // Saved after the home is set up, so the profile lands in the temporary store, and before the
    // first handler is made.
    TCddbControl::SaveProfile({server.Address(), QString(), QStringLiteral("bench@example.org")});
    QTemporaryDir dir;
    TToolFileList files;
    constexpr int kFiles = 200;
    for (int i = 0; i < kFiles; ++i) {
        // All files carry the disc id the server's entry has, and the track numbers cycle through
        // its 12 tracks.
        const QByteArray tag = id3v23(txxxFrame23("CDDB DiscID", "rock 0a0b0c0d") +
                                      textFrame23("TRCK", QByteArray::number(i % 12 + 1) + "/12") +
                                      textFrame23("TIT2", "Song Number " + QByteArray::number(i % 12 + 1)));
        const QString path = dir.filePath(QStringLiteral("%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
        if (!writeBenchFile(path, benchMp3(200, tag))) {
            state.SkipWithError("cannot write the files");
            return;
        }
        files.AddFile(path, i);
    }
    for (auto _ : state) {
        TCDDBHandler handler(nullptr, nullptr, &files);
        handler.TOCSource = ICDDBHandler::FileTags;
        // The last file, index 199, has track 199 % 12 + 1 = 8, so this also shows that the
        // results kept the order of the files.
        if (handler.Lookup(false) != ICDDBHandler::Found || handler.GetResultCount() != kFiles ||
            handler.GetResult(kFiles - 1).TrackNumber != (kFiles - 1) % 12 + 1) {
            state.SkipWithError("the files were not looked up");
            break;
        }
    }
    // Seconds per file.
    state.counters["per_file"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_EachFilesDiscOnLoopback200)->Unit(benchmark::kMillisecond);

} // namespace
