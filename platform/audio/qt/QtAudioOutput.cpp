/*
 * Plays the engine's 16-bit samples through Qt Multimedia. The output object lists the devices and
 * builds a sink for one of them; starting the sink makes a bounded byte queue and a QAudioSink
 * that pulls from it on a separate thread. Samples go from write into the queue, where a full
 * queue holds the writer back, and readData hands them to the device. The queue's mutex guards the
 * bytes both sides touch. Stopping shuts the queue, then deletes the QAudioSink on its thread,
 * then ends that thread.
 */
#include "QtAudioOutput.h"

#include "platform/audio/AudioEngine.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// What the mixer wrote and the device has not yet taken. The device pulls on its own thread;
// when nothing is there it gets silence, so a pause or a late block never stops the output.
class PcmQueue : public QIODevice {
public:
    explicit PcmQueue(qint64 limitBytes) : m_limit(limitBytes) { open(QIODevice::ReadOnly); }

    void push(const char *data, qint64 size)
    {
        std::unique_lock lock(m_mutex);
        // The limit is tested before the append, so a block may overshoot it: with a limit of 9600
        // and 9596 bytes held, the whole block still goes in. A block larger than the limit
        // therefore cannot wait for ever.
        m_room.wait(lock, [&] { return m_closed || m_bytes.size() - m_start < m_limit; });
        if (m_closed)
            return;
        // Bytes already read are cut off once they fill half of the array, so not every push moves
        // the rest: with 8000 bytes held and 4000 read, the last 4000 move to the front.
        if (m_start > 0 && m_start >= m_bytes.size() / 2) {
            m_bytes.remove(0, m_start);
            m_start = 0;
        }
        m_bytes.append(data, size);
    }
    void shut()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
            m_bytes.clear();
            m_start = 0;
        }
        m_room.notify_all();
    }
    bool isSequential() const override { return true; }
    // The extra 4096 keep the count above zero while the queue is empty, so the device goes on
    // reading and gets its silence.
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        std::lock_guard lock(m_mutex);
        const qint64 available = m_bytes.size() - m_start;
        // Rounds down to whole frames of four bytes (two 16-bit samples), so the channels cannot
        // swap: a request for 4099 bytes takes at most 4096.
        const qint64 take = std::min(available, maxSize) & ~qint64(3);
        if (take > 0) {
            std::memcpy(data, m_bytes.constData() + m_start, static_cast<size_t>(take));
            m_start += take;
            m_room.notify_all();
            return take;
        }
        const qint64 silence = std::min<qint64>(maxSize, 4096) & ~qint64(3);
        std::memset(data, 0, static_cast<size_t>(silence));
        return silence;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::mutex m_mutex;
    std::condition_variable m_room;
    QByteArray m_bytes;
    qint64 m_start = 0;
    const qint64 m_limit;
    bool m_closed = false;
};

class QtAudioSink : public IAudioSink {
public:
    explicit QtAudioSink(const QAudioDevice &device) : m_device(device) {}
    ~QtAudioSink() override { stop(); }

    QString start(int rate, int channels, int bufferMs) override
    {
        QAudioFormat format;
        format.setSampleRate(rate);
        format.setChannelCount(channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!m_device.isFormatSupported(format))
            return QStringLiteral(
                       "The audio device \"%1\" does not take 16-bit audio with %2 channels at %3 Hz.")
                .arg(m_device.description(), QString::number(channels), QString::number(rate));
        // Whole bytes per millisecond: 48000 Hz with 2 channels gives 192, so 50 ms make 9600
        // bytes, for the queue and again for the device's buffer.
        const qint64 bytesPerMs = static_cast<qint64>(rate) * channels * 2 / 1000;
        m_queue = std::make_unique<PcmQueue>(std::max<qint64>(bytesPerMs * bufferMs, 4096));
        m_context = std::make_unique<QObject>();
        // The call below runs on the thread its context object belongs to, so the move has to come
        // first. The call blocks, which keeps the locals it captures by reference alive.
        m_context->moveToThread(&m_thread);
        m_thread.start();
        QString error;
        // The sink lives on its own thread with an event loop, as Qt Multimedia needs one.
        QMetaObject::invokeMethod(
            m_context.get(),
            [&] {
                m_sink = new QAudioSink(m_device, format);
                m_sink->setBufferSize(static_cast<qsizetype>(bytesPerMs * bufferMs));
                m_sink->start(m_queue.get());
                if (m_sink->error() != QAudio::NoError)
                    error = QStringLiteral("The audio device \"%1\" did not start.").arg(m_device.description());
            },
            Qt::BlockingQueuedConnection);
        if (!m_sink)
            error = QStringLiteral("The audio device \"%1\" did not start.").arg(m_device.description());
        if (!error.isEmpty())
            stop();
        return error;
    }
    void write(const int16_t *samples, int frames) override
    {
        if (m_queue)
            m_queue->push(reinterpret_cast<const char *>(samples), static_cast<qint64>(frames) * 4);
    }
    void stop() override
    {
        // Comes first, as a writer waiting in push for room would otherwise stay there once the
        // device stops reading. Later writes return at once and their samples are dropped.
        if (m_queue)
            m_queue->shut();
        if (m_sink) {
            QMetaObject::invokeMethod(
                m_sink,
                [this] {
                    m_sink->stop();
                    delete m_sink;
                },
                Qt::BlockingQueuedConnection);
            m_sink = nullptr;
        }
        m_thread.quit();
        m_thread.wait();
    }

private:
    QAudioDevice m_device;
    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives on m_thread
    QAudioSink *m_sink = nullptr;
    std::unique_ptr<PcmQueue> m_queue;
};

} // namespace

// A name's place in this list is the index createSink takes, since both read audioOutputs().
QStringList TQtAudioDeviceOutput::deviceNames() const
{
    QStringList names;
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        names << device.description();
    return names;
}

std::unique_ptr<IAudioSink> TQtAudioDeviceOutput::createSink(int deviceIndex) const
{
    const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    if (devices.isEmpty())
        return nullptr;
    // An index the settings kept from another machine plays on the default device.
    const QAudioDevice device =
        deviceIndex >= 0 && deviceIndex < devices.size() ? devices[deviceIndex] : QMediaDevices::defaultAudioOutput();
    return std::make_unique<QtAudioSink>(device);
}

void TQtAudioDeviceOutput::install()
{
    TAudioEngine::setDeviceOutput(std::make_shared<TQtAudioDeviceOutput>());
}
