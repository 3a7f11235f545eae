/*
 * Writes time-stamped, levelled entries to a journal file and keeps one journal for the whole
 * process. Logger creates, replaces and drops that journal; the free functions Log and LogFmt pass
 * entries to it, or do nothing while none exists. Within a journal one mutex covers the file and
 * the stack of Begin times, so entries do not mix and nested Begin and End pairs can be timed.
 * Tick and clock sources are handed in or default to the system's.
 */
#include "LoggerUnit.h"

#include "AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSysInfo>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

// Counts from the first call, so a value has meaning only as a difference to another one. Unlike
// the wall clock it does not jump when the system time is set.
qint64 monotonicMilliseconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QString accountName()
{
    QString user;
    if (const passwd *pw = getpwuid(geteuid()))
        user = QString::fromLocal8Bit(pw->pw_name);
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    return QSysInfo::machineHostName() + QLatin1Char('\\') + user;
}

// Qt knows the path only once an application object exists. An entry written before that uses the
// link the kernel keeps for the running program.
QString processName()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString processVersion()
{
    if (QCoreApplication::instance() && !QCoreApplication::applicationVersion().isEmpty())
        return QCoreApplication::applicationVersion();
    return QStringLiteral("unknown");
}

// Owns the process-wide journal. A pointer obtained through Logger::journal() is valid until the
// next startJournal or stopJournal, so neither may run while another thread is still logging.
std::unique_ptr<TJournal> &globalJournal()
{
    static std::unique_ptr<TJournal> journal;
    return journal;
}

} // namespace

TJournal::TJournal(const QString &filePath, TickSource ticks, ClockSource clock, bool append)
    : m_file(filePath), m_ticks(std::move(ticks)), m_clock(std::move(clock))
{
    if (!m_ticks)
        m_ticks = monotonicMilliseconds;
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    const QString folder = QFileInfo(filePath).absolutePath();
    AppFolders::ensureFolder(folder);
    // A journal of an earlier start on the same day is replaced unless asked otherwise.
    if (!m_file.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate)))
        m_file.setFileName(filePath); // stays closed: entries are dropped
}

TJournal::~TJournal() = default;

QString TJournal::levelName(int level)
{
    // Indexed by the LogLevel values, so the order must match them. Names are padded to seven
    // characters to keep the entry texts aligned.
    static const char *const names[] = {"Start  ", "System ", "Begin  ", "End    ", "Info   ",
                                        "Warning", "Error  ", "Data   ", "Action "};
    if (level >= 0 && level < int(std::size(names)))
        return QString::fromLatin1(names[level]);
    return QStringLiteral("Unknown");
}

// An empty folder gives a name relative to the working directory, and a slash already at the end
// is not doubled.
QString TJournal::journalFileName(const QString &folder, const QString &prefix, const QDate &date)
{
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + prefix + QLatin1Char('_') + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".mjf");
}

QString TJournal::flattenLineBreaks(const QString &text)
{
    QString result = text;
    // The pairs go first, so that one break gives one blank.
    result.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return result;
}

// The lock is held while the tick and clock sources run, so neither may log to this journal; the
// mutex is not recursive. Begin times form one stack for all threads, and an End is matched with
// the latest Begin, whoever wrote it.
void TJournal::Log(const QString &text, int level)
{
    QMutexLocker lock(&m_mutex);
    QString entry = flattenLineBreaks(text);
    if (level == LogLevel::Begin) {
        m_beginTicks.push_back(m_ticks());
    } else if (level == LogLevel::End && !m_beginTicks.empty()) {
        // An End without a Begin has no time to measure; its text stands alone.
        const qint64 seconds = (m_ticks() - m_beginTicks.back()) / 1000;
        m_beginTicks.pop_back();
        // Whole seconds, rounded down. With Begin at tick 1000 and End at 3726500, 3725 seconds
        // remain: 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, so 01:02:05.
        const QString elapsed =
            QString::asprintf("%2.2lld:%2.2lld:%2.2lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
        if (entry.isEmpty())
            entry = QStringLiteral("Elapsed time: ") + elapsed;
        else
            entry += QStringLiteral(" - Elapsed time: ") + elapsed;
    }
    // Checked after the stack was updated, so Begin and End stay paired even without a file.
    if (!m_file.isOpen())
        return;
    // The three texts go into one arg() call, which replaces all markers in a single pass. Chained
    // calls would also replace a %3 that happens to stand in an earlier text.
    const QString line =
        QStringLiteral("[%1][%2] %3\r\n")
            .arg(m_clock().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), levelName(level), entry);
    m_file.write(line.toUtf8());
    // Complete on disk even when the program ends abruptly.
    m_file.flush();
    ::fsync(m_file.handle());
}

void TJournal::writeHeader()
{
    Log(QStringLiteral("Process: %1, version %2, account %3")
            .arg(processName(), processVersion(), accountName()),
        LogLevel::Start);
}

// At most one leading dash or slash is removed, so -LOG_STARTUP and /log_startup match while
// --LOG_STARTUP does not. The search starts at 1 to skip the program's name.
bool Logger::hasLogStartupSwitch(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        if (arg.compare(QStringLiteral("--log-startup"), Qt::CaseInsensitive) == 0)
            return true;
        if (arg.startsWith(QLatin1Char('-')) || arg.startsWith(QLatin1Char('/')))
            arg.remove(0, 1);
        if (arg.compare(QStringLiteral("LOG_STARTUP"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TJournal *Logger::startJournal(const QString &folder, const QString &prefix, TJournal::TickSource ticks,
                               TJournal::ClockSource clock)
{
    // Asks the clock before it is moved into the journal. The date is fixed here, so a journal
    // running past midnight keeps its file name.
    const QDate today = clock ? clock().date() : QDate::currentDate();
    auto &journal = globalJournal();
    // Closes the running journal first, since the new one may have the same file name and would
    // then truncate a file still in use.
    journal.reset();
    journal = std::make_unique<TJournal>(TJournal::journalFileName(folder, prefix, today), std::move(ticks),
                                         std::move(clock));
    journal->writeHeader();
    return journal.get();
}

bool Logger::startFromCommandLine(const QStringList &arguments)
{
    bool started = false;
    if (hasLogStartupSwitch(arguments)) {
        startJournal(AppFolders::dataFolder(QStringLiteral("Zelvar2")), QStringLiteral("zelvar2-log"));
        started = true;
    }
    QThread::msleep(10);
    return started;
}

void Logger::stopJournal()
{
    globalJournal().reset();
}

TJournal *Logger::journal()
{
    return globalJournal().get();
}

void Log(const QString &text, int level)
{
    if (TJournal *journal = Logger::journal())
        journal->Log(text, level);
}

void LogFmt(const QString &format, const QVariantList &arguments, int level)
{
    if (TJournal *journal = Logger::journal())
        journal->Log(FormatLogText(format, arguments), level);
}

// Copies plain text and hands each conversion to asprintf with one argument. next advances just
// for conversions that use an argument, so %% and unknown letters leave the following arguments in
// place.
QString FormatLogText(const QString &format, const QVariantList &arguments)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        QByteArray spec = "%";
        while (j < format.size() && QByteArray("-+ #0").contains(char(format.at(j).unicode())))
            spec += char(format.at(j++).unicode());
        while (j < format.size() && (format.at(j).isDigit() || format.at(j) == QLatin1Char('.')))
            spec += char(format.at(j++).unicode());
        if (j >= format.size()) {
            // The text ended inside a conversion, so the rest is kept as it stands: "100%" stays
            // "100%".
            out += format.mid(i);
            break;
        }
        const char conv = char(format.at(j).unicode());
        // A missing argument becomes an empty QVariant, which is written as 0 or as empty text.
        const QVariant arg = next < arguments.size() ? arguments.at(next) : QVariant();
        switch (conv) {
        case '%':
            out += QLatin1Char('%');
            break;
        case 'd':
        case 'i':
            // The length ll must match the 64-bit argument. For "%05d" and 42 the call gets
            // "%05lld" and gives 00042.
            out += QString::asprintf((spec + "lld").constData(), arg.toLongLong());
            ++next;
            break;
        case 'u':
        case 'x':
        case 'X':
            out += QString::asprintf((spec + "ll" + conv).constData(), arg.toULongLong());
            ++next;
            break;
        case 'f':
        case 'g':
        case 'e':
            out += QString::asprintf((spec + conv).constData(), arg.toDouble());
            ++next;
            break;
        case 's':
        case 'c':
            // asprintf reads %s as UTF-8, hence the conversion. %c takes the same path and can
            // write more than one character.
            out += QString::asprintf((spec + "s").constData(), arg.toString().toUtf8().constData());
            ++next;
            break;
        default:
            // Not a conversion: kept as written.
            out += format.mid(i, j - i + 1);
            break;
        }
        i = j;
    }
    return out;
}
