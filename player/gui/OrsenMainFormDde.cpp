// The shell verbs of the main window: the macro lines a later start hands over (or
// this start's own command line gives) add their files to the active playlist, and
// open and play start the last one added once the requests stopped for a second.

#include "OrsenMainFormUnit.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenHelpers.h"
#include "player/core/OrsenVerbLines.h"

#include "foundation/core/MessageService.h"
#include "platform/LoggerUnit.h"

#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int kDdeTimerInterval = 1000;

void ddeLog(const QString &text, int level)
{
    Log(text, level);
}

// A playlist file brings its entries; anything else is one file.
void enqueueVerbFile(TOrsenDataModule &module, const QString &file)
{
    QStringList names;
    const TPlaylistFileNamesResult read = module.LoadPlaylistFileNames(file, names);
    if (read.Outcome == TPlaylistFileNamesResult::NotPlaylist)
        names = {file};
    else if (read.Outcome != TPlaylistFileNamesResult::Loaded)
        return; // the module told the user
    for (const QString &name : std::as_const(names))
        module.EnqueueFile(name, false);
}

} // namespace

void TOrsenMainForm::OrsenDdeServerExecuteMacro(const QStringList &lines)
{
    if (lines.isEmpty() || !m_module)
        return;
    for (const OrsenVerbs::TMacroItem &item : OrsenVerbs::ReadMacroLines(lines)) {
        if (item.Verb == TOrsenVerb::None) {
            ddeLog(QStringLiteral("DDE: no verb for ") + item.File, LogLevel::Warning);
            continue;
        }
        ddeLog(QStringLiteral("DDE: ") + item.File, LogLevel::Info);
        try {
            enqueueVerbFile(*m_module, item.File);
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            ddeLog(QStringLiteral("DDE: ") + text, LogLevel::Error);
            MessageService::Show(TMessageKind::Error, text, TOrsenDataModule::Caption());
            continue;
        }
        if (item.Verb == TOrsenVerb::Enqueue)
            continue;
        // Each open or play line starts the wait again, so a burst plays its last file.
        delete m_ddeTimer;
        m_ddeTimer = new QTimer(this);
        m_ddeTimer->setObjectName(QStringLiteral("DDETimer"));
        m_ddeTimer->setInterval(kDdeTimerInterval);
        connect(m_ddeTimer, &QTimer::timeout, this, &TOrsenMainForm::DDETimerTimer);
        m_ddeTimer->start();
    }
}

void TOrsenMainForm::DDETimerTimer()
{
    if (m_ddeTimer)
        m_ddeTimer->stop();
    m_module->PlayLastEntry();
    for (IPlaylistManager *manager : m_module->PlaylistManagers()) {
        manager->RepaintPlaylists();
        manager->RepaintContents();
    }
}

void TOrsenMainForm::HandleCommandLine(const QStringList &arguments, const QString &folder)
{
    if (arguments.isEmpty())
        return;
    ddeLog(QStringLiteral("ParamStart"), LogLevel::Begin);
    ddeLog(QStringLiteral("Param: ") + arguments.first(), LogLevel::Info);
    const TOrsenCommandLine commandLine = OrsenVerbs::ParseCommandLine(arguments, folder);
    if (!commandLine.Embedding) {
        for (const QString &option : commandLine.UnknownOptions)
            ddeLog(QStringLiteral("Param: unknown option ") + option, LogLevel::Warning);
        QStringList files;
        for (const QString &file : commandLine.Files) {
            if (OrsenVerbs::IsVerbFile(file))
                files << file;
            else
                ddeLog(QStringLiteral("Param: not a playable file: ") + file, LogLevel::Warning);
        }
        // This start's own files go the way a later start's would.
        OrsenDdeServerExecuteMacro(OrsenVerbs::MacroLines(commandLine.Verb, files));
    }
    ddeLog(QStringLiteral("ParamStart"), LogLevel::End);
}
