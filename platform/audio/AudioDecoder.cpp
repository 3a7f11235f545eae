#include "AudioDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

namespace {
// A frame of constant-bit-rate MPEG audio is a byte longer when padded (a layer I frame
// four), and the padding keeps the stream on its rate to the byte.
constexpr double kPaddingBytes = 4;

std::string decoderErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
} // namespace

TAudioDecoder::TAudioDecoder(int outputRate, TChannels channels)
    : m_outputRate(outputRate > 0 ? outputRate : 44100), m_channelMode(channels)
{
}

TAudioDecoder::~TAudioDecoder()
{
    release();
}

void TAudioDecoder::releaseDecoding()
{
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

void TAudioDecoder::release()
{
    releaseDecoding();
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
}

std::string TAudioDecoder::open(const std::string &fileName)
{
    release();
    // The file stays open as long as the decoder, so it can be read again from its start (a seek
    // after the end of an Ogg file lands wrong in the demuxer that read to the end). Not blocking
    // on a FIFO that no one writes to: what is not a file fails below.
    m_file = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_file < 0)
        return std::strerror(errno);
    fcntl(m_file, F_SETFL, fcntl(m_file, F_GETFL) & ~O_NONBLOCK);
    return openDecoding();
}

std::string TAudioDecoder::openDecoding()
{
    releaseDecoding();
    m_pending.clear();
    m_pendingStart = 0;
    m_inputDone = false;
    m_endOfStream = false;
    m_nextSample = 0;
    m_syncToFrameTime = false;
    m_discardBefore = 0;
    m_inRate = 0;
    m_inFormat = -1;
    m_inChannels = 0;
    m_firstPacket = {};
    m_frameSamples = 0;
    m_frameBytes = 0;
    m_constantRate = false;
    m_timesFromBytes = false;
    // The name is a local file, never a URL or protocol string, and nothing the file itself
    // refers to may be fetched from elsewhere.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:/proc/self/fd/" + std::to_string(m_file);
    int rc = avformat_open_input(&m_format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return decoderErrorText(rc);
    if ((rc = avformat_find_stream_info(m_format, nullptr)) < 0)
        return decoderErrorText(rc);
    const AVCodec *decoder = nullptr;
    m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (m_streamIndex < 0 || !decoder)
        return decoderErrorText(m_streamIndex < 0 ? m_streamIndex : AVERROR_DECODER_NOT_FOUND);
    m_codec = avcodec_alloc_context3(decoder);
    if (!m_codec)
        return decoderErrorText(AVERROR(ENOMEM));
    const AVStream *stream = m_format->streams[m_streamIndex];
    if ((rc = avcodec_parameters_to_context(m_codec, stream->codecpar)) < 0)
        return decoderErrorText(rc);
    // One core per stream: callers decide about parallel work.
    m_codec->thread_count = 1;
    m_codec->pkt_timebase = stream->time_base;
    if ((rc = avcodec_open2(m_codec, decoder, nullptr)) < 0)
        return decoderErrorText(rc);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame)
        return decoderErrorText(AVERROR(ENOMEM));

    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        m_durationMs = av_rescale(m_format->duration, 1000, AV_TIME_BASE);
    else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        m_durationMs = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});

    m_sourceRate = std::max(0, stream->codecpar->sample_rate);
    const int sourceChannels = stream->codecpar->ch_layout.nb_channels;
    if (sourceChannels > 0)
        m_channels = sourceChannels == 1 && m_channelMode == TChannels::KeepMono ? 1 : 2;

    // A file that yields no audio at all is not one we can read.
    m_noteFirstPacket = true;
    decodeMore();
    m_noteFirstPacket = false;
    if (m_pending.size() <= m_pendingStart)
        return decoderErrorText(AVERROR_INVALIDDATA);
    noteMpegFrames();
    return {};
}

void TAudioDecoder::noteMpegFrames()
{
    // Only the MPEG audio demuxer gives a packet per frame with the frame's own byte offset.
    const AVCodecParameters *params = m_format->streams[m_streamIndex]->codecpar;
    const bool mpegAudio = params->codec_id == AV_CODEC_ID_MP3 || params->codec_id == AV_CODEC_ID_MP2 ||
                           params->codec_id == AV_CODEC_ID_MP1;
    if (!mpegAudio || std::strcmp(m_format->iformat->name, "mp3") != 0 || params->bit_rate <= 0 ||
        params->frame_size <= 0 || params->sample_rate <= 0)
        return;
    m_frameSamples = params->frame_size;
    m_frameBytes = static_cast<double>(params->bit_rate) * m_frameSamples / (8.0 * params->sample_rate);
    // A variable-rate file states its mean rate; its frames do not take that many bytes.
    m_constantRate = m_firstPacket.pos >= 0 && std::abs(m_firstPacket.size - m_frameBytes) <= kPaddingBytes;
}

bool TAudioDecoder::setUpResampler(const AVFrame *frame)
{
    const int inChannels = frame->ch_layout.nb_channels;
    if (m_resampler && frame->sample_rate == m_inRate && frame->format == m_inFormat &&
        inChannels == m_inChannels)
        return true;
    swr_free(&m_resampler);
    if (inChannels <= 0 || frame->sample_rate <= 0)
        return false;
    if (m_channels == 0)
        m_channels = inChannels == 1 && m_channelMode == TChannels::KeepMono ? 1 : 2;

    AVChannelLayout inLayout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, inChannels);
    else if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0)
        return false;
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, m_channels);
    const int rc =
        swr_alloc_set_opts2(&m_resampler, &outLayout, AV_SAMPLE_FMT_S16, m_outputRate, &inLayout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || swr_init(m_resampler) < 0) {
        swr_free(&m_resampler);
        return false;
    }
    m_inRate = frame->sample_rate;
    m_inFormat = frame->format;
    m_inChannels = inChannels;
    return true;
}

void TAudioDecoder::appendSamples(const uint8_t *data, int sampleCount)
{
    if (sampleCount <= 0)
        return;
    const size_t frameBytes = static_cast<size_t>(m_channels) * 2;
    int64_t skip = std::clamp<int64_t>(m_discardBefore - m_nextSample, 0, sampleCount);
    m_nextSample += sampleCount;
    if (skip == sampleCount)
        return;
    if (m_pendingStart > 0 && m_pendingStart >= m_pending.size()) {
        m_pending.clear();
        m_pendingStart = 0;
    }
    m_pending.insert(m_pending.end(), data + skip * frameBytes, data + sampleCount * frameBytes);
}

bool TAudioDecoder::convertFrame(const AVFrame *frame)
{
    if (m_syncToFrameTime) {
        m_syncToFrameTime = false;
        m_timesFromBytes = false;
        const AVStream *stream = m_format->streams[m_streamIndex];
        int64_t ts = frame->best_effort_timestamp;
        if (ts != AV_NOPTS_VALUE) {
            if (stream->start_time != AV_NOPTS_VALUE)
                ts -= stream->start_time;
            m_nextSample = av_rescale_q(ts, stream->time_base, AVRational{1, m_outputRate});
        } else {
            m_nextSample = m_discardBefore;
        }
    }
    if (!setUpResampler(frame))
        return false;
    const int capacity = swr_get_out_samples(m_resampler, frame->nb_samples);
    if (capacity <= 0)
        return false;
    m_convertBuffer.resize(static_cast<size_t>(capacity) * m_channels * 2);
    uint8_t *outData = m_convertBuffer.data();
    const int converted = swr_convert(m_resampler, &outData, capacity,
                                      const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    const size_t before = m_pending.size() - m_pendingStart;
    appendSamples(m_convertBuffer.data(), converted);
    return m_pending.size() - m_pendingStart > before;
}

bool TAudioDecoder::decodeMore()
{
    while (!m_endOfStream) {
        int rc = avcodec_receive_frame(m_codec, m_frame);
        if (rc == 0) {
            const bool got = convertFrame(m_frame);
            av_frame_unref(m_frame);
            if (got)
                return true;
            continue;
        }
        if (rc == AVERROR_EOF) {
            m_endOfStream = true;
            if (m_resampler) {
                const int capacity = swr_get_out_samples(m_resampler, 0);
                if (capacity > 0) {
                    m_convertBuffer.resize(static_cast<size_t>(capacity) * m_channels * 2);
                    uint8_t *outData = m_convertBuffer.data();
                    appendSamples(m_convertBuffer.data(),
                                  swr_convert(m_resampler, &outData, capacity, nullptr, 0));
                }
            }
            return m_pending.size() > m_pendingStart;
        }
        if (rc == AVERROR_INVALIDDATA)
            continue; // a damaged frame: carry on with the next one
        if (rc != AVERROR(EAGAIN) || m_inputDone) {
            m_endOfStream = true;
            return false;
        }
        rc = av_read_frame(m_format, m_packet);
        if (rc < 0) {
            avcodec_send_packet(m_codec, nullptr);
            m_inputDone = true;
            continue;
        }
        if (m_packet->stream_index == m_streamIndex) {
            if (m_noteFirstPacket) {
                m_noteFirstPacket = false;
                m_firstPacket = {m_packet->pos, m_packet->pts, m_packet->size};
                if (m_packet->pts == AV_NOPTS_VALUE)
                    m_firstPacket.pos = -1;
            }
            if (m_timesFromBytes)
                stampFromBytes(m_packet);
            avcodec_send_packet(m_codec, m_packet); // damaged packets are dropped by the decoder
        }
        av_packet_unref(m_packet);
    }
    return false;
}

int TAudioDecoder::read(void *buffer, int byteCount)
{
    if (!m_codec)
        return 0;
    auto *target = static_cast<uint8_t *>(buffer);
    int copied = 0;
    while (copied < byteCount) {
        if (m_pendingStart >= m_pending.size()) {
            m_pending.clear();
            m_pendingStart = 0;
            if (!decodeMore() && m_pending.empty())
                break;
        }
        const size_t take =
            std::min(static_cast<size_t>(byteCount - copied), m_pending.size() - m_pendingStart);
        std::memcpy(target + copied, m_pending.data() + m_pendingStart, take);
        m_pendingStart += take;
        copied += static_cast<int>(take);
    }
    return copied;
}

int64_t TAudioDecoder::nextFrame() const
{
    if (m_channels <= 0)
        return 0;
    const auto buffered = static_cast<int64_t>((m_pending.size() - m_pendingStart) / (m_channels * 2u));
    return std::max<int64_t>(m_nextSample - buffered, m_discardBefore);
}

void TAudioDecoder::seekToFrame(int64_t frame)
{
    if (!m_codec)
        return;
    frame = std::max<int64_t>(frame, 0);
    // Read to its end, the container is opened again: its demuxer (Ogg's) times what follows a
    // seek from there wrongly.
    if (m_inputDone && !openDecoding().empty())
        return;
    m_discardBefore = frame;
    m_timesFromBytes = false;
    // MPEG audio starts a little early: a layer III frame may draw on up to 511 bytes
    // before it, and a cold decoder needs a frame to settle. What comes before `frame` is
    // decoded and dropped, so the first samples are the ones a play from the start gives.
    int64_t from = frame;
    if (m_frameSamples > 0) {
        const int64_t leadFrames = 2 + static_cast<int64_t>(std::ceil(512 / m_frameBytes));
        const int sourceRate = m_format->streams[m_streamIndex]->codecpar->sample_rate;
        from =
            std::max<int64_t>(frame - av_rescale(leadFrames * m_frameSamples, m_outputRate, sourceRate), 0);
    }
    if (jumpTo(from) || seekContainer(from, false))
        return;
    // Not seekable: decode on and drop what lies before the start, including what is buffered.
    const size_t frameBytes = static_cast<size_t>(m_channels) * 2;
    const int64_t bufferedFrames = static_cast<int64_t>((m_pending.size() - m_pendingStart) / frameBytes);
    const int64_t firstBuffered = m_nextSample - bufferedFrames;
    const int64_t drop = std::clamp<int64_t>(frame - firstBuffered, 0, bufferedFrames);
    m_pendingStart += static_cast<size_t>(drop) * frameBytes;
}

bool TAudioDecoder::seekContainer(int64_t frame, bool byByteEstimate)
{
    int64_t target = av_rescale(frame, AV_TIME_BASE, m_outputRate);
    if (m_format->start_time != AV_NOPTS_VALUE)
        target += m_format->start_time;
    // Without the estimate the MPEG audio demuxer reads every packet up to the target.
    if (byByteEstimate)
        m_format->flags |= AVFMT_FLAG_FAST_SEEK;
    const int rc = avformat_seek_file(m_format, -1, INT64_MIN, target, target, 0);
    m_format->flags &= ~AVFMT_FLAG_FAST_SEEK;
    if (rc < 0)
        return false;
    avcodec_flush_buffers(m_codec);
    swr_free(&m_resampler);
    m_pending.clear();
    m_pendingStart = 0;
    m_inputDone = false;
    m_endOfStream = false;
    m_syncToFrameTime = true;
    m_nextSample = frame;
    return true;
}

bool TAudioDecoder::stampFromBytes(AVPacket *packet) const
{
    const int64_t offset = packet->pos - m_firstPacket.pos;
    if (packet->pos < 0 || offset < 0 || std::abs(packet->size - m_frameBytes) > kPaddingBytes)
        return false;
    const int64_t index = std::llround(static_cast<double>(offset) / m_frameBytes);
    if (std::abs(static_cast<double>(offset) - static_cast<double>(index) * m_frameBytes) > kPaddingBytes)
        return false;
    const AVStream *stream = m_format->streams[m_streamIndex];
    packet->pts =
        m_firstPacket.pts +
        av_rescale_q(index * m_frameSamples, AVRational{1, stream->codecpar->sample_rate}, stream->time_base);
    packet->dts = packet->pts;
    return true;
}

bool TAudioDecoder::jumpTo(int64_t frame)
{
    if (!m_constantRate)
        return false;
    // The demuxer lands on a frame near the byte the time lies at in a constant-rate stream
    // and takes that frame to be at the time asked for; its true time follows from its byte
    // offset.
    if (!seekContainer(frame, true))
        return false;
    for (;;) {
        if (av_read_frame(m_format, m_packet) < 0)
            return false;
        if (m_packet->stream_index == m_streamIndex)
            break;
        av_packet_unref(m_packet);
    }
    bool landed = stampFromBytes(m_packet);
    if (landed) {
        const AVStream *stream = m_format->streams[m_streamIndex];
        int64_t ts = m_packet->pts;
        if (stream->start_time != AV_NOPTS_VALUE)
            ts -= stream->start_time;
        // Later than a frame past the place (frames of another rate, or an estimate off its
        // mark): the container reads up to it instead.
        const int64_t oneFrame = av_rescale(m_frameSamples, m_outputRate, stream->codecpar->sample_rate);
        landed = av_rescale_q(ts, stream->time_base, AVRational{1, m_outputRate}) <= frame + oneFrame;
    }
    if (landed) {
        avcodec_send_packet(m_codec, m_packet);
        m_timesFromBytes = true;
    }
    av_packet_unref(m_packet);
    return landed;
}
