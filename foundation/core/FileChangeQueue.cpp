/*
 * Collects reported file changes on the queue's own thread and sends them as one broadcast from a
 * zero-delay timer, or later while the hold callback answers true.
 */
#include "FileChangeQueue.h"

#include "EventManagerUnit.h"

#include <QThread>

#include <utility>

TFileChangeQueue::TFileChangeQueue(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TFileChangeQueue::due);
}

void TFileChangeQueue::Add(const FileOps::TFileChange &change)
{
    if (QThread::currentThread() != thread()) {
        // The list has no lock, so a call from another thread is queued to run on this one.
        QMetaObject::invokeMethod(
            this, [this, change] { Add(change); }, Qt::QueuedConnection);
        return;
    }
    m_changes.append(change);
    // A running timer is left alone, so a hold retry keeps its 50 ms.
    if (!m_timer.isActive())
        m_timer.start(0);
}

void TFileChangeQueue::due()
{
    if (m_hold && m_hold()) {
        m_timer.start(kHoldRetryMilliseconds);
        return;
    }
    Flush();
}

void TFileChangeQueue::Flush()
{
    m_timer.stop();
    if (m_changes.isEmpty())
        return;
    TFileChangesEventObject payload;
    payload.Changes = std::exchange(m_changes, {});
    // Changes a listener makes meanwhile start a queue of their own.
    EventManager().Broadcast(ZvEvent::FilesChangedByProgram, &payload);
}
