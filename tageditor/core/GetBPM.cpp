/*
 * Measures the tempo of a file, or of a span of it, with an analysis library loaded at run time.
 * The public calls fill a short-lived TGetBPM, and run lets it analyse and copies the outcome to
 * the caller's struct. Within analyse the library must first do the analysis and then be asked by
 * GetBpm, which is not told the file again. The loaded library is shared state for the whole
 * process, and SetLibraryFolders makes the next analysis search anew.
 */
#include "GetBPM.h"

#include "muvolta/muvolta.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kTextBufferSize = 1024;

struct TAnalysisLibrary {
    QStringList Folders;
    QLibrary *Library = nullptr;
    bool Tried = false;
    // Every library loaded; a QLibrary going away leaves its library loaded, so
    // code and texts of the library stay valid to the end.
    std::vector<std::unique_ptr<QLibrary>> Loaded;
};

TAnalysisLibrary &analysisLibrary()
{
    static TAnalysisLibrary library;
    return library;
}

// The library, loaded on the first call; null when it cannot be.
QLibrary *loadedLibrary()
{
    TAnalysisLibrary &state = analysisLibrary();
    // A failed attempt is remembered as well: later calls get null at once, without another search
    // or log entry, until SetLibraryFolders resets the state.
    if (state.Tried)
        return state.Library;
    state.Tried = true;
    auto library = std::make_unique<QLibrary>();
    bool loaded = false;
    for (const QString &folder : state.Folders) {
        const QString path = QDir(folder).filePath(TGetBPM::LibraryName());
        if (!QFileInfo(path).isFile())
            continue;
        library->setFileName(path);
        if ((loaded = library->load()))
            break;
    }
    // The system's own search is used only when no folders were set. With folders given, a library
    // elsewhere is not picked up.
    if (!loaded && state.Folders.isEmpty()) {
        library->setFileName(TGetBPM::LibraryName());
        loaded = library->load();
    }
    if (!loaded) {
        Log(QStringLiteral("BPM: the analysis library could not be loaded: ") + library->errorString(),
            LogLevel::Info);
        return nullptr;
    }
    // The pointer is taken before the move, which empties the local owner; the object itself stays
    // where it is.
    state.Library = library.get();
    state.Loaded.push_back(std::move(library));
    return state.Library;
}

// Null when the library has no such function. The cast checks nothing, so F must match the
// exported signature exactly.
template <typename F> F resolve(QLibrary &library, const char *name)
{
    return reinterpret_cast<F>(library.resolve(name));
}

QString bufferText(const std::array<char, kTextBufferSize> &buffer)
{
    // The length is capped at the buffer size, so a text that fills all 1024 bytes without a
    // closing zero is still read within bounds.
    return QString::fromUtf8(buffer.data(), qsizetype(qstrnlen(buffer.data(), buffer.size())));
}

} // namespace

void TGetBPM::SetLibraryFolders(const QStringList &folders)
{
    TAnalysisLibrary &state = analysisLibrary();
    state.Folders = folders;
    // Only the choice is forgotten; the library stays in Loaded, since its code and texts may
    // still be in use.
    state.Library = nullptr;
    state.Tried = false;
}

QStringList TGetBPM::LibraryFolders()
{
    return analysisLibrary().Folders;
}

void TGetBPM::AnalyseFile(const QString &fileName, qint32 minBPM, TBPMStruct &result)
{
    TGetBPM analysis(fileName, minBPM);
    run(analysis, Kind::Whole, result);
}

void TGetBPM::AnalyseRange(const QString &fileName, qint32 minBPM, qint32 startSecond, qint32 endSecond,
                           TBPMStruct &result)
{
    TGetBPM analysis(fileName, minBPM);
    analysis.m_startSecond = startSecond;
    analysis.m_endSecond = endSecond;
    run(analysis, Kind::Range, result);
}

void TGetBPM::run(TGetBPM &analysis, Kind kind, TBPMStruct &result)
{
    // When the library or its analysis function is missing, this returns early and the values
    // copied below are those the object started with.
    analysis.analyse(kind);
    result.ErrorText.clear();
    result.BPM = analysis.m_bpm;
    result.ReportText = analysis.m_reportText;
    result.ValuesText = analysis.m_valuesText;
}

void TGetBPM::analyse(Kind kind)
{
    QLibrary *library = loadedLibrary();
    if (!library)
        return;
    // Kept in a variable because the library gets a bare pointer into it, which must stay valid
    // during the call.
    const QByteArray name = m_fileName.toUtf8();
    if (kind == Kind::Whole) {
        const auto doAnalyses = resolve<MuvoltaDoAnalysesFn>(*library, "DoAnalyses");
        // Without the analysis, GetBpm below would be asked about a file the library was never
        // given.
        if (!doAnalyses)
            return;
        doAnalyses(name.constData());
    } else {
        const auto doRange = resolve<MuvoltaDoSubtrackAnalysesFn>(*library, "DoSubtrackAnalyses");
        if (!doRange)
            return;
        doRange(name.constData(), m_startSecond, m_endSecond);
    }
    if (const auto getBpm = resolve<MuvoltaGetBpmFn>(*library, "GetBpm")) {
        float scratch = 0;
        qint32 problematic = 0;
        std::array<char, kTextBufferSize> values{};
        std::array<char, kTextBufferSize> report{};
        m_bpm = getBpm(m_minBPM, &scratch, &problematic, values.data(), kTextBufferSize, report.data(),
                       kTextBufferSize);
        m_uncertain = problematic == 1;
        // Both texts are copied into strings here, before FreeMuvolta runs. A missing GetBpm skips
        // this block but not that call.
        m_valuesText = bufferText(values);
        m_reportText = bufferText(report);
    }
    // The whole-file analysis leaves the library's error list empty behind it.
    if (kind == Kind::Whole)
        if (const auto freeMuvolta = resolve<MuvoltaFreeMuvoltaFn>(*library, "FreeMuvolta"))
            freeMuvolta();
}
