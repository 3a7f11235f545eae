#include "LibraryFollowsFiles.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/LibraryWait.h"
#include "foundation/core/FileChangeRecord.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

#include <utility>

namespace {

bool libraryOpen()
{
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    return library && library->DBEConnection().IsOpen();
}

QPointer<QFileSystemWatcher> &watcher()
{
    static QPointer<QFileSystemWatcher> w;
    return w;
}

void watchRecord()
{
    QPointer<QFileSystemWatcher> &w = watcher();
    if (!w) {
        w = new QFileSystemWatcher(QCoreApplication::instance());
        // Another program recorded a change (or followed some): the rows follow once the
        // library is free. Each pruning writes the record anew, so its folder is watched
        // too and the file looked for again.
        const auto changed = [] {
            watchRecord();
            if (libraryOpen())
                LibraryWait::FollowFileChangesWhenFree();
        };
        QObject::connect(w, &QFileSystemWatcher::fileChanged, w, changed);
        QObject::connect(w, &QFileSystemWatcher::directoryChanged, w, changed);
    }
    const QString record = FileChangeRecord::FileName();
    const QString folder = QFileInfo(record).absolutePath();
    QStringList wanted;
    if (QFileInfo::exists(folder))
        wanted << folder;
    if (QFileInfo::exists(record))
        wanted << record;
    const QStringList watched = w->files() + w->directories();
    for (const QString &path : watched)
        if (!wanted.contains(path))
            w->removePath(path);
    for (const QString &path : std::as_const(wanted))
        if (!watched.contains(path))
            w->addPath(path);
}

} // namespace

namespace LibraryFollowsFiles {

void Follow(const FileOps::TFileChange &change)
{
    if (change.Kind == FileOps::TFileChange::Written)
        return;
    // Not in the record: the rows follow it from here, after the record's changes.
    if (!change.NotRecorded.isEmpty())
        LibraryWait::FollowNotRecorded(change);
    // Once for a command's whole batch of changes: one pass, one transaction.
    static bool due = false;
    if (libraryOpen() && !std::exchange(due, true))
        FileOps::WhenSettled([] {
            due = false;
            if (libraryOpen())
                LibraryWait::FollowFileChanges();
        });
}

void LibraryOpened()
{
    // The changes of this program are made for the library it has open.
    FileChangeRecord::SetLibraryProvider([] {
        TZelvarDataModule *library = DatabaseGuiContext().Main;
        return library && library->DBEConnection().IsOpen() ? library->DBEConnection().FileName() : QString();
    });
    watchRecord();
    // Changes kept out at the start, or recorded by another program meanwhile, first: the
    // rows the last run kept are read where their files are now.
    if (const FileChangeRecord::TContents record = FileChangeRecord::Read();
        libraryOpen() && (!record.Entries.isEmpty() || !record.Problem.isEmpty()))
        LibraryWait::FollowFileChanges();
    LibraryWait::TakeUpWhatWaited();
}

} // namespace LibraryFollowsFiles
