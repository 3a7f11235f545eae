#pragma once

#include "foundation/core/FileOps.h"

#include <QList>
#include <QObject>
#include <QTimer>

// The library's rows follow the record of file changes from a program that keeps no library
// open (the player): the user's library is opened for the time of each try, and while another
// program's write keeps the changes out they are tried again every few seconds, as long as the
// program runs. A library that is missing or not at this version is left to the program that
// opens it next (zelvar2 or the file-manager extension), which follows the record first.
// Changes of the program that could not be recorded follow after the record's, while the
// program runs.
class TRecordFollower : public QObject {
public:
    explicit TRecordFollower(QObject *parent = nullptr);

    // Tries now, unless a try is due anyway because another program's write kept the last
    // one out.
    void Follow();
    // A change that could not be recorded: it follows with the next try.
    void FollowNotRecorded(const FileOps::TFileChange &change);

    // How long a try waits for another program's write before it gives up for the time.
    static constexpr int kPatienceMs = 200;
    static constexpr int kRetryMs = 2000;

private:
    QTimer m_retry;
    QList<FileOps::TFileChange> m_notRecorded;
};
