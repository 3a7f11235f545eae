#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What an analysis hands back to its caller.
struct TBPMStruct {
    QString ErrorText;  // stays empty
    QString ReportText; // the analysis library's readable report
    QString ValuesText; // its key=value text, each entry ended by "$"
    float BPM = 0;
};

// Beats per minute of a file, or of a stretch of it, counted by the analysis
// library. The library is loaded once, the first time it is needed, and stays
// loaded; its functions are looked up by name on every analysis. Without the
// library or one of the functions an analysis gives 0 and says nothing.
class TGetBPM {
public:
    static void AnalyseFile(const QString &fileName, qint32 minBPM, TBPMStruct &result);
    // From startSecond to endSecond of the file.
    static void AnalyseRange(const QString &fileName, qint32 minBPM, qint32 startSecond, qint32 endSecond,
                             TBPMStruct &result);

    // The folders the library is looked for in, in order; without any, the
    // system's loader finds it by name. Setting them forgets a library already
    // loaded (it stays in memory), so the next analysis looks again.
    static void SetLibraryFolders(const QStringList &folders);
    static QStringList LibraryFolders();
    static QString LibraryName() { return QStringLiteral("libmuvolta.so"); }

private:
    enum class Kind { Whole, Range };
    TGetBPM(const QString &fileName, qint32 minBPM) : m_fileName(fileName), m_minBPM(minBPM) {}
    static void run(TGetBPM &analysis, Kind kind, TBPMStruct &result);
    void analyse(Kind kind);

    QString m_fileName;
    qint32 m_minBPM;
    qint32 m_startSecond = 0;
    qint32 m_endSecond = 0;
    float m_bpm = 0;
    bool m_uncertain = false;
    QString m_reportText;
    QString m_valuesText;
};
