#include "FMODClass.h"
#include "OrsenVerbLines.h"

#include "foundation/core/MessageService.h"
#include "platform/LoggerUnit.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/PriorityMutex.h"
#include "tagmodel/RegularFile.h"

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace {
const QString kOrsenCaption = QStringLiteral("Orsen");
const QString kNoDeviceText = QStringLiteral("Could not find a proper output device.\r"
                                             "The application may start correctly anyway, but\r"
                                             "not work correctly when files are beeing played.\r"
                                             "\r"
                                             "It is recommended that you check that your\r"
                                             "soundcard is properly installed and working");
const QString kServerLateText =
    QStringLiteral("The sound server is not running yet.\r"
                   "Orsen plays without sound until it comes, and is heard as soon "
                   "as it is there.");

// The data module's link for the end-of-stream callback, and the object on the GUI thread
// that the callback posts to. Held while a callback posts, so clearing it waits for one.
struct EndLink {
    // The engine's real-time mixing thread takes it: whoever holds it runs at its priority.
    TPriorityMutex mutex;
    IOrsenPlayerImpl *impl = nullptr;
    QObject *receiver = nullptr;
};

EndLink &endLink()
{
    static EndLink link;
    return link;
}

void deliverStreamEnd(int stream)
{
    IOrsenPlayerImpl *impl = nullptr;
    {
        std::lock_guard lock(endLink().mutex);
        impl = endLink().impl;
    }
    // Cleared between the post and now: the module is going away.
    if (impl)
        impl->HandleStreamEnd(stream);
}

// A program that ends without its windows closing (the display went away, and Qt ends the
// process from under them) stops the sound before the objects the sound threads reach go.
void endSoundAtExit()
{
    {
        std::lock_guard lock(endLink().mutex);
        endLink().impl = nullptr;
        endLink().receiver = nullptr;
    }
    TAudioEngine::setOutputStatusHandler({});
    TAudioEngine::instance().close();
}
} // namespace

TFMODClass::TFMODClass(QObject *dataModule, IOrsenPlayerImpl *ownerLink, quintptr windowHandle,
                       TAudioEngine *engine)
    : TPlayerBaseClass(dataModule, ownerLink), m_engine(engine ? engine : &TAudioEngine::instance()),
      m_dataModule(dataModule), m_windowHandle(windowHandle)
{
    {
        std::lock_guard lock(endLink().mutex);
        endLink().impl = ownerLink;
        endLink().receiver = this;
    }
    // Registered after the link and the engine exist, so it runs before either goes.
    static const bool endsAtExit = std::atexit(&endSoundAtExit) == 0;
    if (!endsAtExit)
        qWarning("Orsen: the sound would not end before the program at an unexpected exit.");
    // The loss of the sound server and its return are told on the mixing thread; the user
    // hears of a loss here.
    TAudioEngine::setOutputStatusHandler([](bool available, const QString &reason) {
        std::lock_guard lock(endLink().mutex);
        if (auto *receiver = qobject_cast<TFMODClass *>(endLink().receiver))
            QMetaObject::invokeMethod(
                receiver,
                [receiver, available, reason] {
                    emit receiver->OutputStatusChanged(available, reason);
                    if (!available)
                        OutputLost(reason);
                },
                Qt::QueuedConnection);
    });
}

TFMODClass::~TFMODClass()
{
    TAudioEngine::setOutputStatusHandler({});
    StopAndClose();
    m_engine->close();
    std::lock_guard lock(endLink().mutex);
    if (endLink().receiver == this)
        endLink().receiver = nullptr;
}

void TFMODClass::ClearEndLink()
{
    std::lock_guard lock(endLink().mutex);
    endLink().impl = nullptr;
}

void TFMODClass::StreamEndCallback(int stream, void *)
{
    std::lock_guard lock(endLink().mutex);
    if (endLink().impl && endLink().receiver)
        QMetaObject::invokeMethod(
            endLink().receiver, [stream] { deliverStreamEnd(stream); }, Qt::QueuedConnection);
}

void TFMODClass::OutputLost(const QString &reason)
{
    MessageService::Show(
        TMessageKind::Warning,
        QStringLiteral("The sound output was lost: %1\r"
                       "Orsen plays on without sound and is heard again as soon as the sound "
                       "server is back.")
            .arg(reason),
        kOrsenCaption);
}

void TFMODClass::InitSound(int outputType, int driverIndex, int mixer, int outputRate, int bufferSize)
{
    // Closing the engine ends every stream it had.
    StopPositionTimer();
    m_engine->close();
    m_stream = 0;
    m_channel = -1;
    m_started = false;
    m_queue.clear();
    m_adopted.clear();
    m_initialised = false;
    m_outputType = outputType;
    m_driverIndex = driverIndex;
    m_mixer = mixer;
    m_outputRate = outputRate;
    m_bufferSize = bufferSize;

    const bool found = m_engine->setOutput(outputType);
    m_engine->setDriver(driverIndex);
    m_engine->setBufferSize(bufferSize);
    const QString error = m_engine->init(outputRate);
    // A server that is only late (a login whose player starts first) is asked for again while
    // playing; no device at all is said as ever.
    if (!found)
        MessageService::Show(TMessageKind::Information,
                             m_engine->deviceChosen() ? kServerLateText : kNoDeviceText, kOrsenCaption);
    if (!error.isEmpty()) {
        MessageService::Show(TMessageKind::Error, error, kOrsenCaption);
        return;
    }
    m_initialised = true;
}

bool TFMODClass::OutputWaiting() const
{
    return m_initialised && m_engine->deviceWaiting();
}

bool TFMODClass::IsPlaying() const
{
    return m_engine->isPlaying(m_channel);
}

QString TFMODClass::GetFileName() const
{
    if (!m_initialised || m_stream == 0)
        return m_fileName;
    QString heard;
    return m_engine->heardAfter(m_stream, &heard) != m_stream ? heard : m_fileName;
}

bool TFMODClass::Play(const QString &fileName, bool detachOldStream, qint64 startAt)
{
    m_playFailed = false;
    m_endHeld = false;
    if (!m_initialised || !QFileInfo::exists(fileName)) {
        m_state = psStopped;
        return false;
    }
    // The follower taken as it plays is the track asked for: it goes on as it is.
    if (!std::exchange(m_adopted, QString()).isEmpty() && fileName == m_fileName && m_stream != 0 &&
        startAt <= 0) {
        m_fadeFrom = 255;
        m_stopped = false;
        if (m_state != psPaused)
            StartPositionTimer();
        return true;
    }
    StopPositionTimer();
    StopEndTimer();
    const int old = m_stream;
    if (detachOldStream && old != 0)
        m_engine->setEndCallback(old, nullptr, nullptr);
    m_fileName = fileName;
    m_queue.clear();
    // The new file is opened and its first frames decoded before anything of the old one is let
    // go of; then one change: the old falls silent as the new rises. A FIFO or a device would
    // block the decoder's open, and with it this thread, for good: the decoder opens the very
    // file that was checked, through its descriptor.
    QString why;
    int next = 0;
    const int fd = RegularFile::Open(fileName, O_RDONLY, &why);
    if (fd >= 0) {
        next = m_engine->openStream(QStringLiteral("/proc/self/fd/%1").arg(fd), &why);
        ::close(fd);
    } else if (why == RegularFile::NotRegularText(fileName)) {
        why = OrsenVerbs::NotRegularReason();
    }
    // Where it starts, and the end callback, are there before the first frame is mixed, so a
    // short file cannot end unseen.
    if (next != 0 && (!(startAt <= 0 || m_engine->setPosition(next, startAt)) ||
                      !m_engine->setEndCallback(next, &TFMODClass::StreamEndCallback, nullptr))) {
        m_engine->closeStream(next);
        next = 0;
        why = QStringLiteral("The sound engine could not set its stream up.");
    }
    const bool reused = m_channel >= 0 && m_engine->isPlaying(m_channel);
    if (next == 0) {
        // Nothing of the old plays on under a track that says it cannot play.
        if (reused)
            m_engine->stopChannel(m_channel);
        if (old != 0)
            m_engine->closeStream(old);
        m_stream = 0;
        m_channel = -1;
        ClearPosition();
        return Fail(TMessageKind::Error, OrsenVerbs::CannotPlayText(fileName, why));
    }
    TAudioEngine::TStart how;
    how.volume = m_volume;
    const quint8 from = std::exchange(m_fadeFrom, quint8(255));
    how.riseFrom = from < m_volume ? from : -1;
    const int channel = m_engine->start(next, reused ? m_channel : TAudioEngine::kFree, how);
    m_stream = next;
    m_channel = channel;
    ClearPosition();
    if (old != 0)
        m_engine->closeStream(old);
    return FinishStart(channel >= 0, fileName);
}

bool TFMODClass::Fail(TMessageKind kind, const QString &text)
{
    // Nothing to hear means no end will ever come: stopped, so continuous play does not wait.
    m_state = psStopped;
    m_stopped = true;
    m_playFailed = true;
    m_fadeFrom = 255;
    MessageService::Show(kind, text, kOrsenCaption);
    return false;
}

bool TFMODClass::FinishStart(bool started, const QString &fileName)
{
    if (!started) {
        m_engine->stopStream(m_stream);
        m_channel = -1;
        return Fail(TMessageKind::Warning,
                    QStringLiteral("No free sound channel to play \"%1\".").arg(fileName));
    }
    m_started = true;
    m_paused = false;
    StartPositionTimer();

    m_fileName = fileName;
    m_state = psPlaying;
    m_stopped = false;
    return true;
}

bool TFMODClass::Unpause()
{
    const quint8 from = std::exchange(m_fadeFrom, quint8(255));
    return m_engine->setPaused(m_channel, false, from < m_volume);
}

void TFMODClass::FadeOut()
{
    if (m_initialised && m_stream != 0 && m_state == psPlaying)
        m_engine->fadeOut(m_channel);
}

void TFMODClass::SetQueue(const QStringList &files)
{
    if (!m_initialised || m_stream == 0)
        return;
    m_queue = files;
    // Refused, what follows starts the usual way at the end, with a gap.
    if (!m_engine->setQueue(m_stream, files))
        Log(QStringLiteral("The sound engine did not take the files that follow %1").arg(m_fileName),
            LogLevel::Error);
}

void TFMODClass::FollowRenamedFiles(const std::function<QString(const QString &)> &renamed)
{
    for (QString &file : m_queue)
        if (const QString moved = renamed(file); !moved.isEmpty())
            file = moved;
    if (const QString moved = renamed(m_adopted); !moved.isEmpty())
        m_adopted = moved;
    if (m_initialised)
        m_engine->renameFiles(renamed);
}

bool TFMODClass::TakeHeardFollower()
{
    if (!m_initialised || m_stream == 0)
        return false;
    // One at a time, so the play order moves on once for each.
    QString file;
    const int heard = m_engine->heardSuccessor(m_stream, &file);
    if (heard == 0)
        return false;
    // From now on it is this player's stream, closed when it is done with it.
    // Refused only when the stream went meanwhile: the calls on it then do nothing.
    if (!m_engine->adopt(heard) || !m_engine->setEndCallback(heard, &TFMODClass::StreamEndCallback, nullptr))
        Log(QStringLiteral("The sound engine gave up %1 as it was taken").arg(file), LogLevel::Error);
    const int ended = std::exchange(m_stream, heard);
    m_engine->closeStream(ended);
    m_fileName = file;
    m_adopted = file;
    m_endHeld = false;
    ClearPosition();
    return true;
}

void TFMODClass::PlayFile(const QString &fileName, int, int)
{
    Play(fileName, true);
}

void TFMODClass::PlayFileNotify(const QString &fileName)
{
    Play(fileName, false);
    if (m_ownerLink)
        m_ownerLink->PlayNotified();
}

void TFMODClass::PlayFileAt(const QString &fileName, qint64 position)
{
    if (Play(fileName, true, position))
        PositionTick();
}

void TFMODClass::PositionTick()
{
    if (m_initialised)
        TPlayerBaseClass::PositionTick();
}

void TFMODClass::EndCheck()
{
    m_skipNextTick = true;
    TPlayerBaseClass::EndCheck();
}

void TFMODClass::EnableEndTimer()
{
    if (m_initialised)
        TPlayerBaseClass::EnableEndTimer();
}

void TFMODClass::Resume()
{
    if (!m_initialised || m_stream == 0 || !m_engine->isPlaying(m_channel))
        return;
    if (!m_engine->paused(m_channel) || Unpause()) {
        m_state = psPlaying;
        m_paused = false;
        StartPositionTimer();
    }
}

void TFMODClass::PauseToggle()
{
    if (!m_initialised || m_stream == 0 || (m_state != psPlaying && m_state != psPaused))
        return;
    // A channel that has gone was heard to its end, its end on its way to the module: the track
    // pauses there all the same, as asked, and the resume goes on to what follows.
    const bool ended = !m_engine->isPlaying(m_channel);
    const bool pause = ended ? m_state != psPaused : !m_engine->paused(m_channel);
    if (!ended && !(pause ? m_engine->setPaused(m_channel, true) : Unpause()) &&
        m_engine->isPlaying(m_channel))
        return;
    if (ended)
        m_fadeFrom = 255;
    m_state = pause ? psPaused : psPlaying;
    m_paused = pause;
    if (pause)
        TickOnceMore();
    else
        StartPositionTimer();
}

void TFMODClass::Stop()
{
    StopPositionTimer();
    StopEndTimer();
    m_endHeld = false;
    m_fadeFrom = 255;
    m_adopted.clear();
    if (m_initialised) {
        // Of what is heard on the channel, and all that was queued after it.
        if (m_channel >= 0 && m_engine->isPlaying(m_channel))
            m_engine->stopChannel(m_channel);
        else if (m_stream != 0)
            m_engine->stopStream(m_stream);
        m_queue.clear();
        m_channel = -1;
        m_started = false;
        m_state = psStopped;
        m_paused = false;
    }
    m_stopped = true;
}

void TFMODClass::StopAndClose()
{
    Stop();
    if (m_initialised && m_stream != 0) {
        m_engine->setEndCallback(m_stream, nullptr, nullptr);
        m_engine->closeStream(m_stream);
        m_stream = 0;
        ClearPosition();
    }
}

void TFMODClass::SetVolume(quint8 volume)
{
    if (!m_initialised)
        return;
    m_volume = volume;
    if (m_stream != 0)
        m_engine->setVolume(m_channel, volume);
}

void TFMODClass::SetPosition(qint64 position, bool notify)
{
    if (!m_initialised || m_stream == 0)
        return;
    m_engine->setPosition(m_stream, position);
    if (notify)
        PositionTick();
    else if (m_state == psPaused)
        TickOnceMore();
}

void TFMODClass::UpdatePosition()
{
    if (!m_initialised || m_stream == 0)
        return;
    m_streamPosition = m_engine->position(m_stream);
    m_positionSeconds = m_engine->timeMs(m_stream) / 1000;
}

void TFMODClass::UpdateLength()
{
    if (!m_initialised || m_stream == 0)
        return;
    m_streamLength = m_engine->length(m_stream);
}

quint32 TFMODClass::StreamSeconds() const
{
    if (!m_initialised || m_stream == 0)
        return 0;
    return quint32(std::max<int64_t>(0, m_engine->lengthMs(m_stream)) / 1000);
}
