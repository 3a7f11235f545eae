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
    const TRecordFollowed followed =
        LibraryRowsFollow::FollowRecordInLibrary(LibraryRowsFollow::UsersLibraryFile(), kPatienceMs);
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
}
