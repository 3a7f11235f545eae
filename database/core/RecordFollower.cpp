/*
 * Brings the library's rows in line with recorded file changes and tries again by itself when the
 * library keeps it out. Follow passes the record, together with the changes gathered in
 * m_notRecorded, to LibraryRowsFollow and logs what could not follow. After being kept out it
 * starts a single-shot timer that calls it again; calls made meanwhile return at once.
 */
#include "RecordFollower.h"

#include "LibraryRowsFollow.h"

#include "platform/LoggerUnit.h"

TRecordFollower::TRecordFollower(QObject *parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &TRecordFollower::Follow);
}

void TRecordFollower::Follow()
{
    using LibraryRowsFollow::TRecordFollowed;
    // Kept out a moment ago: the try already due takes this change along, and the files of
    // one command do not each wait for the other program again.
    if (m_retry.isActive())
        return;
    const TRecordFollowed followed = LibraryRowsFollow::FollowRecordInLibrary(
        LibraryRowsFollow::UsersLibraryFile(), kPatienceMs, &m_notRecorded);
    for (const TRecordFollowed::TNotFollowed &change : followed.NotFollowed)
        Log(QStringLiteral("The library's rows do not follow %1: %2")
                .arg(FileChangeRecord::ShownName(change.Change), change.Reason),
            LogLevel::Error);
    if (followed.Result == TRecordFollowed::KeptOut) {
        m_retry.start();
        return;
    }
    m_retry.stop();
    if (followed.Result == TRecordFollowed::Failed)
        Log(QStringLiteral("The library's rows follow later: ") + followed.Reason, LogLevel::Info);
    // Whatever is still listed here is logged and then dropped. After KeptOut the method has
    // already returned, so the list survives for the retry.
    for (const FileOps::TFileChange &change : std::as_const(m_notRecorded))
        Log(QStringLiteral(
                "The library's rows of %1 keep its old place: it is not in the record of file changes")
                .arg(FileChangeRecord::ShownName(change)),
            LogLevel::Error);
    m_notRecorded.clear();
}

void TRecordFollower::FollowNotRecorded(const FileOps::TFileChange &change)
{
    // The change just waits here; the caller still has to call Follow.
    if (change.Kind != FileOps::TFileChange::Written)
        m_notRecorded << change;
}
