#include "FMODClass.h"
#include "OrsenVerbLines.h"

#include "foundation/core/MessageService.h"
#include "platform/audio/AudioEngine.h"
#include "tagmodel/RegularFile.h"

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {
const QString kOrsenCaption = QStringLiteral("Orsen");

// The data module's link for the end-of-stream callback, and the object on the GUI thread
// that the callback posts to. Held while a callback posts, so clearing it waits for one.
struct EndLink {
    std::mutex mutex;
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

TFMODClass::TFMODClass(QObject *dataModule, IOrsenPlayerImpl *ownerLink, quintptr windowHandle, TAudioEngine *engine)
    : TPlayerBaseClass(dataModule, ownerLink),
      m_engine(engine ? engine : &TAudioEngine::instance()),
      m_dataModule(dataModule),
      m_windowHandle(windowHandle)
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
    // The loss of the sound server is told on the mixing thread; the user hears of it here.
    TAudioEngine::setOutputStatusHandler([](bool available, const QString &reason) {
        std::lock_guard lock(endLink().mutex);
        if (!available && endLink().receiver)
            QMetaObject::invokeMethod(
                endLink().receiver, [reason] { OutputLost(reason); }, Qt::QueuedConnection);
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
    m_initialised = false;
    m_outputType = outputType;
    m_driverIndex = driverIndex;
    m_mixer = mixer;
    m_outputRate = outputRate;
    m_bufferSize = bufferSize;

    if (!m_engine->setOutput(outputType))
        MessageService::Show(TMessageKind::Information,
                             QStringLiteral("Could not find a proper output device.\r"
                                            "The application may start correctly anyway, but\r"
                                            "not work correctly when files are beeing played.\r"
                                            "\r"
                                            "It is recommended that you check that your\r"
                                            "soundcard is properly installed and working"),
                             kOrsenCaption);
    m_engine->setDriver(driverIndex);
    m_engine->setBufferSize(bufferSize);
    const QString error = m_engine->init(outputRate);
    if (!error.isEmpty()) {
        MessageService::Show(TMessageKind::Error, error, kOrsenCaption);
        return;
    }
    m_initialised = true;
}

bool TFMODClass::IsPlaying() const
{
    return m_engine->isPlaying(m_channel);
}

void TFMODClass::CloseStream()
{
    StopPositionTimer();
    if (m_stream != 0) {
        m_engine->stopStream(m_stream);
        m_engine->closeStream(m_stream);
    }
    m_stream = 0;
    m_channel = -1;
    m_started = false;
    m_paused = false;
    ClearPosition();
}

bool TFMODClass::Play(const QString &fileName, bool detachOldStream)
{
    m_playFailed = false;
    if (!m_initialised || !QFileInfo::exists(fileName)) {
        m_state = psStopped;
        return false;
    }
    StopPositionTimer();
    StopEndTimer();
    if (detachOldStream && m_stream != 0)
        m_engine->setEndCallback(m_stream, nullptr, nullptr);

    m_fileName = fileName;
    CloseStream();
    // Nothing to hear means no end will ever come: stopped, so continuous play does not wait.
    const auto fail = [&](TMessageKind kind, const QString &text) {
        m_state = psStopped;
        m_stopped = true;
        m_playFailed = true;
        MessageService::Show(kind, text, kOrsenCaption);
        return false;
    };
    // A FIFO or a device would block the decoder's open, and with it this thread, for good.
    // The decoder opens the very file that was checked, through its descriptor.
    QString why;
    const int fd = RegularFile::Open(fileName, O_RDONLY, &why);
    if (fd < 0)
        return fail(TMessageKind::Error,
                    OrsenVerbs::CannotPlayText(fileName, why == RegularFile::NotRegularText(fileName)
                                                             ? OrsenVerbs::NotRegularReason()
                                                             : why));
    QString error;
    m_stream = m_engine->openStream(QStringLiteral("/proc/self/fd/%1").arg(fd), &error);
    ::close(fd);
    if (m_stream == 0)
        return fail(TMessageKind::Error, OrsenVerbs::CannotPlayText(fileName, error));
    // The end callback is there before the first frame is mixed, so a short file cannot end
    // unseen; the channel is set up before it is heard.
    const bool attached = m_engine->setEndCallback(m_stream, &TFMODClass::StreamEndCallback, nullptr);
    m_channel = attached ? m_engine->play(m_stream, TAudioEngine::kFree, true) : -1;
    const bool started = m_channel >= 0 && m_engine->setPan(m_channel, TAudioEngine::kStereoPan) &&
                         m_engine->setVolume(m_channel, m_volume) && m_engine->setPaused(m_channel, false);
    if (!started) {
        m_engine->stopStream(m_stream);
        m_channel = -1;
        return fail(TMessageKind::Warning, QStringLiteral("No free sound channel to play \"%1\".").arg(fileName));
    }
    m_started = true;
    StartPositionTimer();

    m_fileName = fileName;
    m_state = psPlaying;
    m_stopped = false;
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
    if (Play(fileName, true))
        SetPosition(position, true);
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
    if (!m_initialised || m_stream == 0)
        return;
    if (m_engine->setPaused(m_channel, false)) {
        m_state = psPlaying;
        m_paused = false;
    }
}

void TFMODClass::PauseToggle()
{
    if (!m_initialised || m_stream == 0)
        return;
    const bool pause = !m_engine->paused(m_channel);
    // A channel that has gone (its stream ended) has nothing to pause.
    if (!m_engine->setPaused(m_channel, pause))
        return;
    m_state = pause ? psPaused : psPlaying;
    m_paused = pause;
}

void TFMODClass::Stop()
{
    StopPositionTimer();
    StopEndTimer();
    if (m_initialised) {
        if (m_stream != 0)
            m_engine->stopStream(m_stream);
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
