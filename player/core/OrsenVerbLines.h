#pragma once

// The player's shell verbs as text: a start's command line turned into the macro
// lines the running player executes ("[Open("file")]", "[Play("file")]",
// "[Enqueue("file")]"), and those lines read back into what to do with which file.
// The same lines come from a later start over the single-instance socket and from
// the first start's own command line.

#include <QList>
#include <QString>
#include <QStringList>

enum class TOrsenVerb { None, Open, Play, Enqueue };

struct TOrsenCommandLine {
    TOrsenVerb Verb = TOrsenVerb::Open;
    // Absolute names (relative ones taken against the start's working folder).
    QStringList Files;
    // Started as the automation server ("-Embedding"); its files are not verbs.
    bool Embedding = false;
    // Options this program does not know; they are ignored after being said.
    QStringList UnknownOptions;
};

namespace OrsenVerbs {

// The arguments after the program's name. "--play", "--enqueue" and "--open" choose
// the verb, "--" ends the options; "LOG_STARTUP" first is the journal switch; a
// second argument exactly "/ADD" makes the first one's verb enqueue.
TOrsenCommandLine ParseCommandLine(const QStringList &arguments, const QString &workingFolder);

// An existing file the verbs take: a playable one (IsPlayableFileName) or a playlist
// file (.m3u, .pls, .bpl), whose entries are added.
bool IsVerbFile(const QString &file);
// Why a name is not taken: a pipe, folder or device as a play refuses it, anything
// else as no playable file or playlist.
QString RefusalText(const QString &file);
// Why a file does not play ("Cannot play "FILE": REASON"), the reason a sentence of its own.
QString CannotPlayText(const QString &file, const QString &reason);
// The reason for a pipe, folder or device.
QString NotRegularReason();
// The reason for a file that is gone.
QString NotFoundReason();

// One line per file, in order.
QStringList MacroLines(TOrsenVerb verb, const QStringList &files);
QString MacroLine(TOrsenVerb verb, const QString &file);

struct TMacroItem {
    TOrsenVerb Verb = TOrsenVerb::None;
    QString File;
};

// The request's lines read in order: a line opening with "[Open(", "[Play(" or
// "[Enqueue(" sets the verb, any other line keeps the verb of the line before it
// (none at the start). The file is the text between the first double quote and the
// next one (or the line's end); a line without a double quote gives nothing. Items
// with the verb none are kept, so a caller sees them and skips them.
QList<TMacroItem> ReadMacroLines(const QStringList &lines);

} // namespace OrsenVerbs
