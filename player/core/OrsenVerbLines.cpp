/*
 * Parses a start's arguments into one verb and a list of absolute file names, writes a verb and
 * its files as macro lines, and reads such lines back into verb and file pairs. Parsing, writing
 * and reading share the kOrsenVerbNames table, so a verb added there is known to all three. The
 * functions keep no state between calls. The remaining ones test whether a file suits the verbs
 * and word the refusals.
 */
#include "OrsenVerbLines.h"

#include "OrsenHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct TVerbName {
    TOrsenVerb Verb;
    const char *Macro;  // the macro's opening
    const char *Option; // the command-line option
};

const TVerbName kOrsenVerbNames[] = {
    {TOrsenVerb::Open, "[Open(", "--open"},
    {TOrsenVerb::Play, "[Play(", "--play"},
    {TOrsenVerb::Enqueue, "[Enqueue(", "--enqueue"},
};

} // namespace

TOrsenCommandLine OrsenVerbs::ParseCommandLine(const QStringList &arguments, const QString &workingFolder)
{
    TOrsenCommandLine result;
    QStringList words = arguments;
    // The switch is dropped from words only; arguments keeps it, so the two lists are then one
    // place apart.
    if (!words.isEmpty() && words.first() == QLatin1String("LOG_STARTUP"))
        words.removeFirst();
    if (!words.isEmpty() && words.first() == QLatin1String("-Embedding")) {
        result.Embedding = true;
        return result;
    }
    // The second start's old form: "FILE /ADD" enqueues.
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("/ADD")) {
        result.Verb = TOrsenVerb::Enqueue;
        // "/ADD" stands at 1 in arguments, but at 0 in words once LOG_STARTUP is gone:
        // {"LOG_STARTUP", "/ADD", "a.mp3"} removes at 0, {"a.mp3", "/ADD"} at 1. Left in, it would
        // be taken for a file name.
        words.removeAt(arguments.at(0) == QLatin1String("LOG_STARTUP") ? 0 : 1);
    }
    const QDir folder(workingFolder);
    bool options = true;
    for (const QString &word : std::as_const(words)) {
        if (options && word == QLatin1String("--")) {
            options = false;
            continue;
        }
        // A lone "-" is too short for an option and counts as a file, as does everything after
        // "--".
        if (options && word.size() > 1 && word.startsWith(QLatin1Char('-'))) {
            bool known = false;
            for (const TVerbName &name : kOrsenVerbNames) {
                if (word == QLatin1String(name.Option)) {
                    // One verb serves all the files, so the last verb option wins, even over
                    // "/ADD".
                    result.Verb = name.Verb;
                    known = true;
                }
            }
            if (!known)
                result.UnknownOptions << word;
            continue;
        }
        result.Files << QDir::cleanPath(folder.absoluteFilePath(word));
    }
    return result;
}

bool OrsenVerbs::IsVerbFile(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return false;
    const QString suffix = info.suffix().toLower();
    return IsPlayableFileName(file) || suffix == QLatin1String("m3u") || suffix == QLatin1String("pls") ||
           suffix == QLatin1String("bpl");
}

QString OrsenVerbs::RefusalText(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists() && !info.isFile())
        return CannotPlayText(file, NotRegularReason());
    return QStringLiteral("%1 is not a playable file or playlist.").arg(file);
}

QString OrsenVerbs::CannotPlayText(const QString &file, const QString &reason)
{
    // Both places are filled in a single arg call, so a "%2" inside the file name stays as it is;
    // chained calls would replace it.
    return QStringLiteral("Cannot play \"%1\": %2").arg(file, reason);
}

QString OrsenVerbs::NotRegularReason()
{
    return QStringLiteral("it is not a regular file.");
}

QString OrsenVerbs::NotFoundReason()
{
    return QStringLiteral("it cannot be found.");
}

QString OrsenVerbs::MacroLine(TOrsenVerb verb, const QString &file)
{
    for (const TVerbName &name : kOrsenVerbNames)
        if (name.Verb == verb)
            return QLatin1String(name.Macro) + QLatin1Char('"') + file + QStringLiteral("\")]");
    // The verb None has no table row and gives a null string, so MacroLines still returns one line
    // per file.
    return QString();
}

QStringList OrsenVerbs::MacroLines(TOrsenVerb verb, const QStringList &files)
{
    QStringList lines;
    for (const QString &file : files)
        lines << MacroLine(verb, file);
    return lines;
}

QList<OrsenVerbs::TMacroItem> OrsenVerbs::ReadMacroLines(const QStringList &lines)
{
    QList<TMacroItem> items;
    TOrsenVerb verb = TOrsenVerb::None;
    for (const QString &line : lines) {
        // The verb is set before the quote is looked for, so a line with an opening but no file
        // still decides the verb of the lines after it.
        for (const TVerbName &name : kOrsenVerbNames)
            if (line.startsWith(QLatin1String(name.Macro)))
                verb = name.Verb;
        const qsizetype open = line.indexOf(QLatin1Char('"'));
        if (open < 0)
            continue;
        // A name may hold double quotes here: a line of the macro form keeps the
        // name up to the quote before its closing ")]".
        qsizetype close = line.endsWith(QStringLiteral("\")]")) && line.size() - 3 > open
                              ? line.size() - 3
                              : line.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            close = line.size();
        // For [Play("a"b")] the size is 13, open is 6 and close is 10, so mid(7, 3) gives a"b.
        items.push_back({verb, line.mid(open + 1, close - open - 1)});
    }
    return items;
}
