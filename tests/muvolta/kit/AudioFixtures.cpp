/*
 * Makes test audio in memory, measures it and turns it into files. The generators fill a Pcm with
 * interleaved 16-bit samples, and the measuring functions look at its first channel only. A Pcm
 * becomes a WAV through pcmBytes, fmtBody and RiffBuilder, which can also put together unusual
 * files chunk by chunk, or a compressed file through encodeFile and the FFmpeg libraries. Nothing
 * here depends on the clock or on unseeded random numbers, so equal arguments give equal samples.
 */
#include "AudioFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace mvtest {

namespace {

// Low byte first, as RIFF wants it on any machine: 0x1234 becomes 34 12. Bits above the lowest 16
// are dropped.
void put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

// Both ends are clamped to the signal, so a request past the end gives a shorter or an empty
// piece: 20 frames from frame 90 of 100 give 10.
Pcm slice(const Pcm &pcm, size_t fromFrame, size_t frames)
{
    Pcm piece;
    piece.rate = pcm.rate;
    piece.channels = pcm.channels;
    const auto channels = static_cast<size_t>(pcm.channels);
    const size_t from = std::min(fromFrame, pcm.frames());
    const size_t to = std::min(from + frames, pcm.frames());
    piece.samples.assign(pcm.samples.begin() + static_cast<std::ptrdiff_t>(from * channels),
                         pcm.samples.begin() + static_cast<std::ptrdiff_t>(to * channels));
    return piece;
}

// Starts at phase zero with the same value on each channel. The amplitude is the crest, and the
// cast cuts toward zero.
Pcm tone(double hz, double seconds, int16_t amplitude, int rate, int channels)
{
    Pcm pcm = silence(seconds, rate, channels);
    for (size_t i = 0; i < pcm.frames(); ++i) {
        const auto v = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * hz * double(i) / rate));
        for (int c = 0; c < channels; ++c)
            pcm.samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
    }
    return pcm;
}

// Times the upward zero crossings of the first channel: n crossings enclose n - 1 whole periods.
// At 44100 Hz, 10 crossings over 900 frames give 9 * 44100 / 900 = 441 Hz. Noise around zero would
// add crossings, so this suits clean tones.
double measuredFrequency(const Pcm &pcm, size_t fromFrame, size_t frames)
{
    const auto at = [&](size_t frame) { return pcm.samples[frame * static_cast<size_t>(pcm.channels)]; };
    const size_t end = std::min(fromFrame + frames, pcm.frames());
    size_t first = 0;
    size_t last = 0;
    size_t crossings = 0;
    for (size_t i = fromFrame + 1; i < end; ++i) {
        // The step must come from below zero, so leading silence and a tone's own start at 0 do
        // not count.
        if (at(i - 1) < 0 && at(i) >= 0) {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    // A single crossing spans no period, and the division below would be by zero.
    if (crossings < 2)
        return 0.0;
    return double(crossings - 1) * pcm.rate / double(last - first);
}

// Takes the median over pieces of 100 ms, so that a few pieces disturbed by a splice do not shift
// the result. Pieces with a quiet part are left out, and 0 means that none was loud throughout.
double toneFrequency(const Pcm &pcm, size_t fromFrame, size_t frames, double rmsThreshold)
{
    const size_t window = static_cast<size_t>(std::max(1, pcm.rate / 10));
    const size_t end = std::min(fromFrame + frames, pcm.frames());
    std::vector<double> found;
    for (size_t start = fromFrame; start + window <= end; start += window) {
        const Pcm piece = slice(pcm, start, window);
        // Loud all through (the window holds whole 10 ms windows): no gap in it.
        if (loudSpan(piece, rmsThreshold).loudFrames == window)
            found.push_back(measuredFrequency(piece, 0, window));
    }
    if (found.empty())
        return 0.0;
    // The median needs only its own place sorted. With an even count it is the upper of the middle
    // two: the third smallest of four.
    std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(found.size() / 2), found.end());
    return found[found.size() / 2];
}

// Measures the RMS in windows of 10 ms, 441 frames at 44100 Hz. firstFrame and endFrame enclose
// gaps between loud parts, while loudFrames counts the loud windows alone, so a difference between
// the two reveals a gap. A last incomplete window is ignored.
LoudSpan loudSpan(const Pcm &pcm, double rmsThreshold)
{
    LoudSpan span;
    const size_t window = static_cast<size_t>(std::max(1, pcm.rate / 100));
    bool any = false;
    for (size_t start = 0; start + window <= pcm.frames(); start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) {
            const double v = pcm.samples[i * static_cast<size_t>(pcm.channels)];
            sum += v * v;
        }
        const double rms = std::sqrt(sum / double(window));
        // Taken before the threshold is applied, so the loudest level is known even when no window
        // counts as loud.
        span.loudestRms = std::max(span.loudestRms, rms);
        if (rms <= rmsThreshold)
            continue;
        // A flag is needed because 0 is a valid first frame and cannot stand for "not found yet".
        if (!any)
            span.firstFrame = start;
        any = true;
        span.endFrame = start + window;
        span.loudFrames += window;
    }
    return span;
}

// Each beat is a 55 Hz thump of 0.12 s that dies away quickly, with pure silence between. The
// samples are set, not added, so above 500 BPM a thump would overwrite the tail of the one before.
Pcm clickTrack(double bpm, double seconds, int rate, int channels)
{
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    const auto frames = static_cast<size_t>(seconds * rate);
    pcm.samples.assign(frames * static_cast<size_t>(channels), 0);
    // In frames and not rounded: 120 BPM at 44100 Hz gives 22050, 130 BPM about 20353.85.
    const double period = 60.0 / bpm * rate;
    const auto thumpLength = static_cast<size_t>(0.12 * rate);
    for (double beat = 0.0; beat < static_cast<double>(frames); beat += period) {
        // Only the position is rounded, never the running sum, so the error stays within half a
        // frame and the tempo does not drift.
        const auto first = static_cast<size_t>(std::llround(beat));
        for (size_t i = 0; i < thumpLength && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double value = 24000.0 * std::exp(-t / 0.03) * std::sin(2.0 * M_PI * 55.0 * t);
            for (int c = 0; c < channels; ++c)
                pcm.samples[(first + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                    static_cast<int16_t>(value);
        }
    }
    return pcm;
}

// Writes one sample per frame for one channel and a left and right pair otherwise, so it is meant
// for mono and stereo. A part of a frame at the end of the duration is dropped.
Pcm constantSignal(int16_t left, int16_t right, double seconds, int rate, int channels)
{
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    const auto frames = static_cast<size_t>(seconds * rate);
    pcm.samples.reserve(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f) {
        pcm.samples.push_back(left);
        if (channels > 1)
            pcm.samples.push_back(right);
    }
    return pcm;
}

Pcm silence(double seconds, int rate, int channels)
{
    return constantSignal(0, 0, seconds, rate, channels);
}

namespace {

// The same numbers from the same seed with every standard library.
class SeededNoise {
public:
    // The standard fixes the output of mt19937 but not that of its distributions, so the scaling
    // to a range is done by hand here.
    explicit SeededNoise(uint32_t seed) : m_engine(seed) {}
    // Dividing by 2^32 gives values from 0 up to but not including 1.
    double uniform() { return static_cast<double>(m_engine()) / 4294967296.0; }
    double between(double low, double high) { return low + (high - low) * uniform(); }

private:
    std::mt19937 m_engine;
};

using Mix = std::vector<double>;

// The add functions add to what the mix already holds and stop at its end, so notes may overlap
// and the last may be cut off.
void addKick(Mix &mix, double start, int rate, double gain)
{
    // Jitter can put the first beat slightly before 0, and a negative value must not be cast to
    // size_t.
    const auto first = static_cast<size_t>(std::max(0.0, start));
    const auto length = static_cast<size_t>(0.25 * rate);
    // Summed sample by sample because the pitch changes; a sine of frequency times time would bend
    // the sweep wrongly.
    double phase = 0.0;
    for (size_t i = 0; i < length && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch drops from about 120 Hz to 50 Hz in the first few tens of milliseconds.
        phase += 2.0 * M_PI * (50.0 + 70.0 * std::exp(-t / 0.04)) / rate;
        mix[first + i] += gain * std::exp(-t / 0.12) * std::sin(phase);
    }
}

// Uses up one noise value per sample written, so the length of a snare decides which values the
// later notes get.
void addSnare(Mix &mix, double start, int rate, double gain, SeededNoise &noise)
{
    const auto first = static_cast<size_t>(std::max(0.0, start));
    const auto length = static_cast<size_t>(0.18 * rate);
    for (size_t i = 0; i < length && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double rattle = noise.between(-1.0, 1.0) * std::exp(-t / 0.05);
        const double body = std::sin(2.0 * M_PI * 185.0 * t) * std::exp(-t / 0.08);
        mix[first + i] += gain * (0.7 * rattle + 0.5 * body);
    }
}

void addHat(Mix &mix, double start, int rate, double gain, SeededNoise &noise)
{
    const auto first = static_cast<size_t>(std::max(0.0, start));
    const auto length = static_cast<size_t>(0.05 * rate);
    double previous = 0.0;
    for (size_t i = 0; i < length && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The difference of successive noise values keeps only the hiss.
        const double n = noise.between(-1.0, 1.0);
        // Two values in [-1, 1] differ by at most 2; the 0.5 brings that back to the range of the
        // gain.
        mix[first + i] += gain * 0.5 * (n - previous) * std::exp(-t / 0.012);
        previous = n;
    }
}

void addBass(Mix &mix, double start, double seconds, double frequency, int rate, double gain)
{
    const auto first = static_cast<size_t>(std::max(0.0, start));
    const auto length = static_cast<size_t>(seconds * rate);
    // Fade of 5 ms, about 220 frames at 44100 Hz.
    const double edge = 0.005 * rate;
    for (size_t i = 0; i < length && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Rises from 0, stays at 1 and falls again toward the end. Without it the note would break
        // off in mid-swing and click, which could pass for a beat.
        const double ramp = std::min({1.0, static_cast<double>(i) / edge, static_cast<double>(length - i) / edge});
        mix[first + i] += gain * ramp * std::exp(-t / 0.3) * std::sin(2.0 * M_PI * frequency * t);
    }
}

} // namespace

// Mixes a four-beat bar of drums and bass in doubles, then scales, adds noise and converts to 16
// bits. The seed fixes the result only as long as the random values are drawn in the same order,
// so adding or moving a draw changes the pattern from there on.
Pcm drumPattern(const DrumPattern &p)
{
    SeededNoise random(p.seed);
    Mix mix(static_cast<size_t>(p.seconds * p.rate), 0.0);
    const double beat = 60.0 / p.bpm * p.rate;
    const double eighth = beat / 2.0;
    // At most 1.5 ms either way, about 66 frames at 44100 Hz.
    const double jitter = 0.0015 * p.rate;
    // E, E, A, G: one root per bar.
    const double roots[] = {41.2, 41.2, 55.0, 49.0};
    // The position is b times the beat and not a running sum, so neither jitter nor rounding
    // carries over to later beats.
    for (int b = 0; b * beat < static_cast<double>(mix.size()); ++b) {
        const double onBeat = b * beat + random.between(-jitter, jitter);
        // Swing delays the off-beat: at 120 BPM and 44100 Hz an eighth is 11025 frames, and a
        // swing of 0.2 moves it to 13230.
        const double offBeat = b * beat + eighth * (1.0 + p.swing) + random.between(-jitter, jitter);
        if (b % 4 == 0 || b % 4 == 2)
            addKick(mix, onBeat, p.rate, random.between(0.9, 1.0));
        else
            addSnare(mix, onBeat, p.rate, random.between(0.55, 0.65), random);
        addHat(mix, onBeat, p.rate, random.between(0.25, 0.35), random);
        addHat(mix, offBeat, p.rate, random.between(0.15, 0.25), random);
        // One root for four beats, starting over after sixteen: beat 9 is in bar 2 and gets 55.0.
        const double root = roots[(b / 4) % 4];
        // Each note fills 90 percent of the way to the next. With the swing of 0.2 above, that is
        // 0.27 s on the beat and 0.18 s off it.
        addBass(mix, onBeat, 0.9 * eighth * (1.0 + p.swing) / p.rate, root, p.rate, 0.45);
        addBass(mix, offBeat, 0.9 * eighth * (1.0 - p.swing) / p.rate, root, p.rate, 0.4);
    }

    double peak = 0.0;
    double energy = 0.0;
    for (const double v : mix) {
        peak = std::max(peak, std::abs(v));
        energy += v * v;
    }
    // Headroom for the noise.
    const double scale = peak > 0.0 ? 0.7 * 32767.0 / peak : 0.0;
    // noiseDb is relative to the RMS of the music: -20 makes the noise a tenth of it, and 0 or
    // more adds none. The level is worked out at output scale and divided by the scale again,
    // because the noise goes into the mix before the scaling.
    if (p.noiseDb < 0.0 && !mix.empty()) {
        const double rms = std::sqrt(energy / static_cast<double>(mix.size())) * scale;
        // Uniform noise in [-a, a] has an RMS level of a / sqrt(3).
        const double amplitude = rms * std::pow(10.0, p.noiseDb / 20.0) * std::sqrt(3.0) / scale;
        for (double &v : mix)
            v += random.between(-amplitude, amplitude);
    }

    Pcm pcm;
    pcm.rate = p.rate;
    pcm.channels = p.channels;
    pcm.samples.reserve(mix.size() * static_cast<size_t>(p.channels));
    for (const double v : mix) {
        // The music alone peaks at 70 percent of full scale, but strong noise can go beyond the
        // 16-bit range, where a bare cast would wrap around.
        const auto sample = static_cast<int16_t>(std::clamp(std::lround(v * scale), -32768L, 32767L));
        for (int c = 0; c < p.channels; ++c)
            pcm.samples.push_back(sample);
    }
    return pcm;
}

// The size field counts the body without the pad byte: 5 bytes give a size of 5 but take up 6.
// Turning pad off leaves an odd chunk unpadded.
RiffBuilder &RiffBuilder::chunk(const std::string &id, const std::vector<uint8_t> &body, bool pad)
{
    std::string fourcc = id;
    // Fills a short id with spaces and cuts a long one, so the header keeps its 8 bytes.
    fourcc.resize(4, ' ');
    m_body.insert(m_body.end(), fourcc.begin(), fourcc.end());
    put32(m_body, static_cast<uint32_t>(body.size()));
    m_body.insert(m_body.end(), body.begin(), body.end());
    if (pad && (body.size() & 1))
        m_body.push_back(0);
    return *this;
}

// Adds bytes with no header, size or padding, for content that chunk cannot make.
RiffBuilder &RiffBuilder::raw(const std::vector<uint8_t> &bytes)
{
    m_body.insert(m_body.end(), bytes.begin(), bytes.end());
    return *this;
}

// The size covers the form type and the chunks, hence the 4, but not the first 8 bytes. form must
// have at least four characters. The builder itself stays unchanged.
std::vector<uint8_t> RiffBuilder::build(const char *form) const
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    put32(out, static_cast<uint32_t>(m_body.size() + 4));
    out.insert(out.end(), form, form + 4);
    out.insert(out.end(), m_body.begin(), m_body.end());
    return out;
}

// Gives the 16 fixed bytes and then extra as it stands, so the caller has to supply any extension
// size field. Stereo at 44100 Hz and 16 bits has 4 bytes per frame and 176400 per second.
std::vector<uint8_t> fmtBody(int channels, int rate, int bitsPerSample, int formatTag,
                             const std::vector<uint8_t> &extra)
{
    std::vector<uint8_t> body;
    const int blockAlign = channels * bitsPerSample / 8;
    put16(body, static_cast<uint32_t>(formatTag));
    put16(body, static_cast<uint32_t>(channels));
    put32(body, static_cast<uint32_t>(rate));
    put32(body, static_cast<uint32_t>(rate * blockAlign));
    put16(body, static_cast<uint32_t>(blockAlign));
    put16(body, static_cast<uint32_t>(bitsPerSample));
    body.insert(body.end(), extra.begin(), extra.end());
    return body;
}

std::vector<uint8_t> pcmBytes(const Pcm &pcm)
{
    std::vector<uint8_t> out;
    out.reserve(pcm.samples.size() * 2);
    // Going through uint16_t keeps the bit pattern of negative samples: -2 is written as FE FF.
    for (int16_t s : pcm.samples)
        put16(out, static_cast<uint16_t>(s));
    return out;
}

std::vector<uint8_t> wavBytes(const Pcm &pcm)
{
    return RiffBuilder()
        .chunk("fmt ", fmtBody(pcm.channels, pcm.rate, 16))
        .chunk("data", pcmBytes(pcm))
        .build();
}

bool writeBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its own result
    // counts as well, since buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

bool encoderAvailable(const char *encoderName)
{
    return avcodec_find_encoder_by_name(encoderName) != nullptr;
}

namespace {

// Owns the FFmpeg objects of one encodeFile call, so that each early return there frees what
// exists so far. The stream belongs to the format context and is not freed by itself.
struct Encoder {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwrContext *resampler = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    AVStream *stream = nullptr;
    bool fileOpen = false;

    ~Encoder()
    {
        // Has to come before the format context is freed, which does not close the file and would
        // lose the pointer to it.
        if (fileOpen)
            avio_closep(&format->pb);
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_free_context(format);
    }

    // Hands one frame to the encoder and writes each packet that is ready, which may be none or
    // several. A null input tells the encoder to give up what it still holds; after that it takes
    // no more frames.
    bool drain(const AVFrame *input)
    {
        if (avcodec_send_frame(codec, input) < 0)
            return false;
        for (;;) {
            const int rc = avcodec_receive_packet(codec, packet);
            // EAGAIN means that the encoder wants more input, EOF that the flush is complete; both
            // end a successful call.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return false;
            // The encoder counts in samples, but the container may have picked another unit: at
            // 44100 Hz, time 44100 becomes 1000 in a container that counts milliseconds.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

} // namespace

// Returns an empty string on success, otherwise a short reason. After a failure a partly written
// file may remain at the path.
std::string encodeFile(const Pcm &pcm, const std::string &path, const char *encoderName, int64_t bitRate)
{
    Encoder e;
    const AVCodec *codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec)
        return std::string("no encoder ") + encoderName;
    // With no format given, the container follows from the file name's extension.
    if (avformat_alloc_output_context2(&e.format, nullptr, nullptr, path.c_str()) < 0 || !e.format)
        return "no container for " + path;
    e.codec = avcodec_alloc_context3(codec);
    e.codec->sample_rate = pcm.rate;
    av_channel_layout_default(&e.codec->ch_layout, pcm.channels);
    // Takes the first format the encoder lists; the resampler below converts to it.
    e.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    e.codec->bit_rate = bitRate;
    e.codec->time_base = AVRational{1, pcm.rate};
    // Such containers keep the codec's setup data in their header, and the encoder must know this
    // before it is opened.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, codec, nullptr) < 0)
        return "cannot open encoder";
    e.stream = avformat_new_stream(e.format, nullptr);
    // Copied after opening, because opening fills in values such as the setup data.
    avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    e.stream->time_base = e.codec->time_base;

    // Rate and layout are the same on both sides, so only the sample format changes and each call
    // returns as many frames as it gets.
    if (swr_alloc_set_opts2(&e.resampler, &e.codec->ch_layout, e.codec->sample_fmt, pcm.rate,
                            &e.codec->ch_layout, AV_SAMPLE_FMT_S16, pcm.rate, 0, nullptr) < 0 ||
        swr_init(e.resampler) < 0)
        return "cannot convert samples";
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return "cannot write " + path;
    e.fileOpen = true;
    if (avformat_write_header(e.format, nullptr) < 0)
        return "cannot write header";

    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    // A frame size of 0 means that the encoder takes any length.
    const int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    const size_t total = pcm.frames();
    int64_t pts = 0;
    // Encoders without a short last frame get the tail padded with silence.
    const bool shortLastFrame =
        codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    std::vector<int16_t> tail;
    for (size_t done = 0; done < total;) {
        // For 2500 frames in steps of 1024 the last step is 452, or a full 1024 whose tail is
        // silence.
        const int n = shortLastFrame
                          ? static_cast<int>(std::min<size_t>(static_cast<size_t>(frameSize), total - done))
                          : frameSize;
        // Lets go of the last buffer, which the encoder may still be using, and resets the fields,
        // so they are all set again for each frame.
        av_frame_unref(e.frame);
        e.frame->nb_samples = n;
        e.frame->format = e.codec->sample_fmt;
        e.frame->sample_rate = pcm.rate;
        av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
        if (av_frame_get_buffer(e.frame, 0) < 0)
            return "no memory";
        const int16_t *source = pcm.samples.data() + done * static_cast<size_t>(pcm.channels);
        // Reading a full frame here would run past the end of the samples, so the rest is copied
        // into a zeroed buffer first.
        if (done + static_cast<size_t>(n) > total) {
            tail.assign(static_cast<size_t>(n) * static_cast<size_t>(pcm.channels), 0);
            std::copy(source, pcm.samples.data() + pcm.samples.size(), tail.begin());
            source = tail.data();
        }
        const uint8_t *in = reinterpret_cast<const uint8_t *>(source);
        if (swr_convert(e.resampler, e.frame->data, n, &in, n) != n)
            return "conversion failed";
        // The time base is one sample, so the running count of frames is the timestamp.
        e.frame->pts = pts;
        pts += n;
        done += static_cast<size_t>(n);
        if (!e.drain(e.frame))
            return "encoding failed";
    }
    // Has to happen before the trailer, or the last packets would be missing from the file.
    if (!e.drain(nullptr))
        return "flush failed";
    if (av_write_trailer(e.format) < 0)
        return "cannot write trailer";
    return {};
}

} // namespace mvtest
