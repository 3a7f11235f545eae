#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

// The start-up journal. It exists only when a program was started with the
// LOG_STARTUP switch; every log call made without it does nothing, so the
// libraries may log freely and their entries simply go nowhere.

namespace LogLevel {
enum : int {
    Start = 0,
    System = 1,
    Begin = 2, // remembers the time, for the matching End
    End = 3,   // appends the time since the last Begin
    Info = 4,
    Warning = 5,
    Error = 6,
    Data = 7,
    Action = 8,
};
}

class TJournal {
public:
    // Milliseconds of a monotonic clock, and the wall clock for the entry stamps;
    // tests hand in their own so that no result depends on real time.
    using TickSource = std::function<qint64()>;
    using ClockSource = std::function<QDateTime()>;

    // Recreates the file empty, or with append keeps what an earlier run of the day
    // wrote (a crash journal must not lose the day's first crash). A file that cannot be
    // created leaves the journal without one; its entries are then dropped.
    explicit TJournal(const QString &filePath, TickSource ticks = {}, ClockSource clock = {},
                      bool append = false);
    ~TJournal();
    TJournal(const TJournal &) = delete;
    TJournal &operator=(const TJournal &) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }

    void Log(const QString &text, int level);

    // The header entry naming the process, its version and the account.
    void writeHeader();

    // The 7-character name written for a level; "Unknown" padded for others.
    static QString levelName(int level);
    // folder + "/" + prefix + "_" + yyyy-mm-dd + ".mjf"
    static QString journalFileName(const QString &folder, const QString &prefix, const QDate &date);
    // One entry per line whatever the text holds.
    static QString flattenLineBreaks(const QString &text);

private:
    QMutex m_mutex;
    QFile m_file;
    TickSource m_ticks;
    ClockSource m_clock;
    std::vector<qint64> m_beginTicks;
};

namespace Logger {

// The main program's switch among the arguments after the program's own name (as
// QCoreApplication::arguments() gives them): LOG_STARTUP introduced by "-", "/" or nothing, in any
// case of letters; "--log-startup" as well.
bool hasLogStartupSwitch(const QStringList &arguments);

// Starts the process-wide journal "<folder>/<prefix>_<date>.mjf", replacing a
// running one. Returns it (also when its file could not be created).
TJournal *startJournal(const QString &folder, const QString &prefix, TJournal::TickSource ticks = {},
                       TJournal::ClockSource clock = {});

// The main program's start-up: with the switch, the journal "zelvar2-log" in the
// data folder of Zelvar2; without it, none. Returns whether a journal runs.
bool startFromCommandLine(const QStringList &arguments);

void stopJournal();
TJournal *journal();

} // namespace Logger

void Log(const QString &text, int level);

// Formats with the usual conversions (%s %d %u %x %X %f %g %e %c %%, with flags,
// width and precision) and logs the result; nothing is formatted without a journal.
void LogFmt(const QString &format, const QVariantList &arguments, int level);

// The formatter of LogFmt, for its tests. Arguments that are missing or of the
// wrong kind are written as they convert; surplus ones are ignored.
QString FormatLogText(const QString &format, const QVariantList &arguments);
