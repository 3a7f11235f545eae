/*
 * Holds the one object through which the rest of the program reaches settings, texts, plug-ins,
 * data modules and the player link, and passes on the program's own file changes. Creating it
 * installs a hook in FileOps: a move is told to the player first, then to the library, and then
 * joins a queue for the views. Much of the rest forwards to an owned part or to a callback the
 * main window supplies, with a fallback where that part may be absent. The busy state lives in the
 * player link while one is held and in m_busy otherwise, so code that changes the link must carry
 * it across.
 */
#include "ZvGlobal.h"

#include "GuiHelpers.h"

#include "foundation/core/FileChangeQueue.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/ICapitalizer.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/NaturalSort.h"
#include "foundation/core/PluginManager.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"

#include "platform/LoggerUnit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <exception>

namespace {
// Set by Create and cleared by Destroy. Callbacks test it on every run, because they can fire
// outside that span.
TZvGlobal *g_instance = nullptr;
// The program's own changes to files, on their way to the views.
TFileChangeQueue *g_fileChanges = nullptr;

// A function-local static is built on first use, so the factory can be set before any global
// object exists. It also outlives Destroy, and a later Create uses the same factory.
TZvGlobal::CapitalizerFactory &capitalizerFactory()
{
    static TZvGlobal::CapitalizerFactory factory;
    return factory;
}
} // namespace

void TZvGlobal::SetCapitalizerFactory(CapitalizerFactory factory)
{
    capitalizerFactory() = std::move(factory);
}

TZvGlobal *TZvGlobal::Instance()
{
    return g_instance;
}

// A second call returns the existing object and leaves its states and the hook as they are.
TZvGlobal *TZvGlobal::Create()
{
    if (!g_instance) {
        g_instance = new TZvGlobal();
        g_instance->SetBusy(false);
        g_instance->SetPlayerLinkClosed(false);
        g_fileChanges = new TFileChangeQueue();
        // The views read them once the command that made them is done: no busy
        // command, no modal window of it left open.
        g_fileChanges->SetHold([] {
            return (g_instance && g_instance->IsBusy()) || QApplication::activeModalWidget() != nullptr;
        });
        // Whichever command moved or renamed a file, the player follows it to its new
        // name at once, and so do the library's rows (gone with a trashed file), from
        // the record of file changes the change is in by now; every open list and tree
        // follows each change afterwards, and reads them.
        FileOps::SetChangeHook([](const FileOps::TFileChange &change) {
            // A Moved change reaches the player, the library and the queue. A Written one goes to
            // the queue alone, since no name changed; the remaining kinds skip only the player.
            if (g_instance && change.Kind == FileOps::TFileChange::Moved)
                g_instance->tellPlayerOfMove(change.Path, change.Target);
            if (g_instance && change.Kind != FileOps::TFileChange::Written)
                g_instance->followInLibrary(change);
            if (g_fileChanges)
                g_fileChanges->Add(change);
        });
    }
    return g_instance;
}

// The order matters: the hook goes first so that no change is added to a deleted queue, and the
// queue goes before the object because its hold test asks the object whether it is busy. Without a
// preceding Create the deletes act on null and do nothing.
void TZvGlobal::Destroy()
{
    FileOps::SetChangeHook({});
    delete g_fileChanges;
    g_fileChanges = nullptr;
    delete g_instance;
    g_instance = nullptr;
}

void TZvGlobal::followInLibrary(const FileOps::TFileChange &change)
{
    // Unlike the services checked by available(), an unset callback is passed over here without a
    // journal line.
    if (!m_mainWindow.FollowFileChange)
        return;
    // The library is the main thread's.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // The change is captured by value because the caller's reference may be gone when the main
        // thread gets to it. The caller does not wait. The queued call looks up g_instance again,
        // as Destroy may have run meanwhile, and then re-enters this method on the main thread,
        // where the thread test lets it through.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [change] {
                if (g_instance)
                    g_instance->followInLibrary(change);
            },
            Qt::QueuedConnection);
        return;
    }
    m_mainWindow.FollowFileChange(change);
}

// Runs inside the file change hook, after the file has moved. A standard exception from the link
// therefore ends here as a journal line and a warning, and the library and the queue still get the
// change.
void TZvGlobal::tellPlayerOfMove(const QString &from, const QString &to)
{
    if (!m_playerLink)
        return;
    try {
        m_playerLink->PlayerFileRenamed(from, to);
    } catch (const std::exception &e) {
        const QString why = QString::fromLocal8Bit(e.what());
        Log(QStringLiteral("Player link: rename: ") + why, LogLevel::Error);
        MessageService::ShowWarning(
            QStringLiteral("The player was not told the new name of %1:\r%2").arg(from, why));
    }
}

// The settings come first and the sorter second, because StoreSortingSetting writes to the one
// according to whether the other exists.
TZvGlobal::TZvGlobal()
{
    m_settings = std::make_unique<TRegZelvar>();
    if (TXPSorter::IsAvailable())
        m_sorter = std::make_unique<TXPSorter>();
    StoreSortingSetting();
    m_pluginFolder = TPluginManager::DefaultFolder();
    m_plugins = std::make_unique<TPluginManager>(m_pluginFolder);
    // Calling an empty std::function throws, so the factory is tested before it is called.
    if (capitalizerFactory())
        m_capitalizer = capitalizerFactory()();
}

// The explicit order replaces the automatic one. Members are destroyed in reverse order of
// declaration, which would free the settings before the data modules and the plug-ins; here the
// settings outlast both.
TZvGlobal::~TZvGlobal()
{
    m_sorter.reset();
    m_plugins.reset();
    if (m_playerLink) {
        m_playerLink->Finalize();
        m_playerLink.reset();
    }
    m_dataModules.reset();
    FreeCapitalizer();
    m_settings.reset();
}

// --- texts -------------------------------------------------------------------

TTranslationEngine *TZvGlobal::GetTranslationEngine()
{
    // The shared pointer is kept in the member, so the raw pointer returned stays valid as long as
    // this object lives.
    if (!m_engine)
        m_engine = TTranslationEngine::Create();
    return m_engine.get();
}

QString TZvGlobal::categoryText(const char *category, int id)
{
    return GetTranslationEngine()->GetText(QString::fromLatin1(category), id);
}

// Expanded once for each entry of the header's list, so a new category needs only a new entry
// there. For example, GetRatingText(3) becomes categoryText("Ratings", 3).
#define ZV_DEFINE_TEXT_ACCESSOR(accessor, category)                                                          \
    QString TZvGlobal::accessor(int id)                                                                      \
    {                                                                                                        \
        return categoryText(category, id);                                                                   \
    }
ZV_GLOBAL_TEXT_ACCESSORS(ZV_DEFINE_TEXT_ACCESSOR)
#undef ZV_DEFINE_TEXT_ACCESSOR

QString TZvGlobal::GetTagNameText(int index)
{
    return categoryText("TagNames", index + 1);
}

// --- plug-ins and data modules --------------------------------------------------

TAbstractZvPlugin *TZvGlobal::GetPlugin(int index) const
{
    return m_plugins->GetPlugin(index);
}

int TZvGlobal::GetPluginCount() const
{
    return m_plugins->Count();
}

void TZvGlobal::CreateDataModules()
{
    // A repeated call builds the new set before the assignment frees the old one. Without a
    // factory the set held, if any, stays.
    if (m_dataModuleFactory)
        m_dataModules = m_dataModuleFactory();
    if (!m_capitalizer && capitalizerFactory())
        m_capitalizer = capitalizerFactory()();
}

// This getter and the two after it return null until CreateDataModules has run with a factory set.
TStandardDatabaseDataModule *TZvGlobal::GetStandardDataModule() const
{
    return m_dataModules ? m_dataModules->Standard() : nullptr;
}

TManagementDataModule *TZvGlobal::GetManagementDataModule() const
{
    return m_dataModules ? m_dataModules->Management() : nullptr;
}

TAlbumDetailUpdateDataModule *TZvGlobal::GetAlbumDetailDataModule() const
{
    return m_dataModules ? m_dataModules->AlbumDetail() : nullptr;
}

// --- the main window's services ---------------------------------------------------

namespace {

// A service the main window has not set yet is a program fault worth a line in the
// journal, never a silent nothing.
template <typename Service> bool available(const Service &service, const char *name)
{
    if (service)
        return true;
    // Written on each call that finds the service unset, not just the first; the name tells which
    // caller asked.
    Log(QStringLiteral("%1: the main window has not set this service yet").arg(QLatin1String(name)),
        LogLevel::Warning);
    return false;
}

} // namespace

TZelvarDataModule *TZvGlobal::GetMainDataModule()
{
    return available(m_mainWindow.MainDataModule, "GetMainDataModule") ? m_mainWindow.MainDataModule()
                                                                       : nullptr;
}

TGeneralDataModule *TZvGlobal::GetGeneralDataModule()
{
    return available(m_mainWindow.GeneralDataModule, "GetGeneralDataModule")
               ? m_mainWindow.GeneralDataModule()
               : nullptr;
}

void TZvGlobal::RefreshDatabaseView()
{
    if (available(m_mainWindow.RefreshDatabaseView, "RefreshDatabaseView"))
        m_mainWindow.RefreshDatabaseView();
}

void TZvGlobal::UpdateAlbumsOfFiles(const QString &fileList)
{
    // The two services are checked separately, so a missing one does not stop the other. The batch
    // lists are cleared even when the file list is empty.
    if (available(m_mainWindow.ClearBatchLists, "UpdateAlbumsOfFiles (batch lists)"))
        m_mainWindow.ClearBatchLists();
    // One file per line; a line break at the end adds no empty name.
    const QStringList files = SplitItemLines(fileList);
    // The empty list is tested first, so it causes no warning about a missing service.
    if (!files.isEmpty() && available(m_mainWindow.UpdateAlbumDetails, "UpdateAlbumsOfFiles (album details)"))
        m_mainWindow.UpdateAlbumDetails(files);
    // Event handlers run inside this call, so callers must expect other program code to run before
    // it returns.
    QCoreApplication::processEvents();
}

// --- player link and states -----------------------------------------------------

void TZvGlobal::SetPlayerLink(std::unique_ptr<IZvPlayerLink> link)
{
    // The old link holds the current busy state, so it is read before the link is finalised and
    // replaced. If a busy link is replaced by null, m_busy becomes true and IsBusy still answers
    // true.
    if (m_playerLink) {
        m_busy = m_playerLink->IsBusy();
        m_playerLink->Finalize();
    }
    m_playerLink = std::move(link);
    if (m_playerLink)
        m_playerLink->SetBusy(m_busy);
}

// The link is told first: if it throws, m_busy is not reached and keeps its value.
void TZvGlobal::SetBusy(bool busy)
{
    if (m_playerLink)
        m_playerLink->SetBusy(busy);
    m_busy = busy;
}

bool TZvGlobal::IsBusy() const
{
    return m_playerLink ? m_playerLink->IsBusy() : m_busy;
}

// The busy state is brought back from the link before the link is dropped, so a running job still
// counts as busy. Passing false only clears the flag; it brings no link back.
void TZvGlobal::SetPlayerLinkClosed(bool closed)
{
    m_playerLinkClosed = closed;
    if (closed && m_playerLink) {
        m_busy = m_playerLink->IsBusy();
        m_playerLink->Finalize();
        m_playerLink.reset();
    }
}

QString TZvGlobal::GetMPEGReportStyleName() const
{
    // The search is case-sensitive and covers the whole stored path. With no strings file set the
    // answer is "mpegager".
    return m_stringsFile.contains(QLatin1String("native")) ? QStringLiteral("mpega")
                                                           : QStringLiteral("mpegager");
}

void TZvGlobal::SetMiniPlayerTimeMode(quint8 mode)
{
    m_miniPlayerTimeMode = mode;
    m_settings->SetMiniplayerTimeMode(mode);
}

quint8 TZvGlobal::GetMiniPlayerTimeMode()
{
    // The setting is read afresh each time, so the member is just a copy of the last value seen or
    // set.
    m_miniPlayerTimeMode = m_settings->GetMiniplayerTimeMode();
    return m_miniPlayerTimeMode;
}

// The constructor calls this, so a standard exception that got out would keep the global object
// from being made.
void TZvGlobal::StoreSortingSetting()
{
    // Rewritten at every start, so a value stored by hand is never what counts.
    try {
        m_settings->SetUseXPSorting(m_sorter ? 2 : 0);
    } catch (const std::exception &e) {
        // A first start has no settings branch until the account set-up ran.
        Log(QStringLiteral("Use XP Sorting: ") + QString::fromLocal8Bit(e.what()), LogLevel::Warning);
    }
}

int TZvGlobal::CompareFileNames(const QString &a, const QString &b)
{
    return FileNameComparer()(a, b);
}

std::function<int(const QString &, const QString &)> TZvGlobal::FileNameComparer()
{
    // The stored value alone is not enough: without a sorter the locale order is used even if the
    // setting reads 2.
    if (m_sorter && m_settings->GetUseXPSorting() == 2) {
        // The comparer keeps a bare pointer to the sorter, so it must not be used after this
        // object is gone. A later change of the setting does not affect a comparer already handed
        // out.
        const TXPSorter *sorter = m_sorter.get();
        return [sorter](const QString &a, const QString &b) { return sorter->Compare(a, b); };
    }
    return [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b); };
}

// --- display defaults -------------------------------------------------------------

QString TZvGlobal::AlbumOrDefault(const QString &text) const
{
    return text.isEmpty() ? m_untitledAlbum : text;
}

// Undoes AlbumOrDefault, so the placeholder shown for an empty album reads back as empty: ""
// becomes "[Untitled Album]" and then "" again. The match is exact, so a text differing only in
// case is kept. The artist and genre pairs work the same way.
QString TZvGlobal::AlbumFromDisplay(const QString &text) const
{
    return text == m_untitledAlbum ? QString() : text;
}

QString TZvGlobal::ArtistOrDefault(const QString &text) const
{
    return text.isEmpty() ? m_untitledArtist : text;
}

QString TZvGlobal::ArtistFromDisplay(const QString &text) const
{
    return text == m_untitledArtist ? QString() : text;
}

QString TZvGlobal::GenreOrDefault(const QString &text) const
{
    return text.isEmpty() ? m_unnamedGenre : text;
}

QString TZvGlobal::GenreFromDisplay(const QString &text) const
{
    return text == m_unnamedGenre ? QString() : text;
}

void TZvGlobal::SetCapitalizer(std::unique_ptr<ICapitalizer> capitalizer)
{
    m_capitalizer = std::move(capitalizer);
}

// From here ApplyCapitalizer returns texts unchanged until CreateDataModules makes another
// capitalizer or SetCapitalizer supplies one.
void TZvGlobal::FreeCapitalizer()
{
    m_capitalizer.reset();
}

QString TZvGlobal::ApplyCapitalizer(bool enabled, const QString &text) const
{
    if (!enabled || !m_capitalizer)
        return text;
    return m_capitalizer->ConvertText(text, true);
}

// --- helpers ----------------------------------------------------------------------

QString TZvGlobal::GetTempFolder()
{
    return m_settings->GetTemporaryPath();
}

QString TZvGlobal::GetDesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // An unknown desktop stays an empty string, so callers can test for it; no separator is added.
    if (desktop.isEmpty())
        return QString();
    return TRegZelvar::AddTrailingBackslash(desktop);
}

void TZvGlobal::deleteInCache(const QStringList &patterns)
{
    const QDir cache(m_settings->GetCachePath());
    if (!cache.exists())
        return;
    // Lists only the folder's own files, without subfolders. Symbolic links are left out, so the
    // permission change below cannot reach a link's target. Name patterns ignore case by default,
    // so "*.jpg" also finds "COVER.JPG".
    const QFileInfoList files =
        cache.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        // Read-only files go too; a file that cannot be deleted is left alone.
        QFile::setPermissions(file.filePath(), file.permissions() | QFileDevice::WriteOwner);
        QFile::remove(file.filePath());
    }
}

void TZvGlobal::ClearCachedPictures()
{
    deleteInCache({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                   QStringLiteral("*.gif"), QStringLiteral("*.bmp")});
}

void TZvGlobal::DeleteLyricsCacheFiles()
{
    // Only names with the leading tilde match: "~abc.L3" is deleted, "abc.L3" stays.
    deleteInCache({QStringLiteral("~*.L3")});
}

QString TZvGlobal::ReplaceIllegalFileNameChars(const QString &name, const QString &replacement)
{
    // The leading :: selects the free function. Without it the name would resolve to this method,
    // which would call itself without end; the same holds for the wrappers below.
    return ::ReplaceIllegalFileNameChars(name, replacement);
}

QString TZvGlobal::FormatFileSize(bool asFraction, qint64 bytes)
{
    return ::FormatFileSize(asFraction, bytes);
}

// Double quotes keep an argument together: -a "my file" is passed as the two arguments -a and my
// file.
bool TZvGlobal::ShellOpen(const QString &file, const QString &parameters)
{
    // The parameters are one argument list, split like a command line but never
    // handed to a shell.
    return ::ShellOpen(file, parameters.isEmpty() ? QStringList() : QProcess::splitCommand(parameters));
}

QColor TZvGlobal::ShadeColor(const QColor &colour, double factor)
{
    return ::ShadeColor(colour, factor);
}

QImage TZvGlobal::ResizePicture(const QImage &source, bool pad, int maxHeight, int maxWidth, bool useGdi)
{
    // The height limit comes before the width limit. Both are int, so swapped arguments would
    // still compile.
    return ::ResizePicture(source, pad, maxHeight, maxWidth, useGdi);
}

QString TZvGlobal::EscapeXML(const QString &text, bool escapeBackslash)
{
    return ::EscapeXML(text, escapeBackslash);
}

QString TZvGlobal::UnescapeXML(const QString &text)
{
    return ::UnescapeXML(text);
}
