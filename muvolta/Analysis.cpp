/*
 * Estimates the tempo and the loudness of an audio file. runAnalysisPass clears the shared results
 * and lets an AnalysisPass read the file block by block: each block is mixed to mono, averaged
 * down to a low rate, turned into an onset envelope and added to an autocorrelation curve whose
 * peaks give the tempo. getBpm and getNormaliseValues then only read what the pass left behind, so
 * a pass has to come first. There is one set of results for the whole process, and a new pass
 * overwrites the previous one.
 */
#include "Analysis.h"

#include "ErrorList.h"
#include "Peak.h"
#include "SampleQueue.h"
#include "Signature.h"
#include "WavParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace muvolta {

namespace {

// Divides the sample rate to get the group size: 44100 / 550 is 80 in whole numbers, which leaves
// 551.25 averaged samples per second.
constexpr int kDecimationDivisor = 550;
constexpr int kReadBlockBytes = 4096;
// Upper bound checked for each block, not an array size. At 44100 Hz a full mono block of 2048
// frames yields at most 26 values, far below it.
constexpr int kDecimatedBlockSamples = 1024;

// Reading, decimation, envelope and autocorrelation of one pass.
class AnalysisPass {
public:
    explicit AnalysisPass(AnalysisResults &results) : m_results(results) {}

    float run(const std::string &fileName, int start, int end);

private:
    int readAndDecimate();
    void correlate();
    void writeTexts(float bpm1, float bpm2, const CurvePeaks &peaks);

    AnalysisResults &m_results;
    std::unique_ptr<FileParser> m_parser;
    int m_decimateBy = 0;
    // Sum and count of a group still being filled. They outlive a block because its frames need
    // not divide evenly by m_decimateBy.
    int32_t m_decimationSum = 0;
    int m_decimationCount = 0;
    Envelope m_envelope;
    SampleQueue m_queue;
    // Indexed by lag and summed over the whole pass; slots below kWindowStart stay zero.
    float m_curve[kCurveSize] = {};
    int16_t m_pcm[kReadBlockBytes / 2] = {};
    // Sized for the worst case of one sample per output so the count check below cannot be outrun.
    int16_t m_decimated[kReadBlockBytes / 2] = {};
};

float AnalysisPass::run(const std::string &fileName, int start, int end)
{
    m_parser = CreateFileParser(fileName);
    m_parser->open(fileName);
    // Rates below 550 Hz give 0 here and are refused by the next check, which also keeps the later
    // divisions valid.
    m_decimateBy = m_parser->sampleRate() / kDecimationDivisor;
    MV_CHECK(m_decimateBy > 0, "c_decimateBy", "Incorrect sample rate detected by Muvolta.");
    MV_CHECK(kWindowLen > kWindowStart, "c_windowLen > c_windowStart",
             "Incorrect calculation when creating array.");
    resetSignature(m_results.signature);

    // A range counts only if its end is positive and after its start; otherwise the whole file is
    // read. Either way the type becomes positive, which is what the getters test.
    if (end > 0 && end > start) {
        m_parser->skipTo(start);
        m_parser->setEnd(end);
        m_results.typeOfAnalysis = 1;
    } else {
        m_results.typeOfAnalysis = 2;
    }

    while (!m_parser->finished()) {
        const int dsamples = readAndDecimate();
        MV_CHECK(dsamples < kDecimatedBlockSamples, "dsamples < c_decimatedBlockSamples",
                 "Attempted to enter too many samples into an array");
        // The envelope carries state from sample to sample, so each value must pass through it
        // once and in order.
        for (int i = 0; i < dsamples; ++i)
            m_decimated[i] = m_envelope.next(m_decimated[i]);
        m_queue.append(m_decimated, static_cast<size_t>(dsamples));
        correlate();
    }

    const CurvePeaks peaks = findPeaks(m_curve);
    fillSignature(m_results.signature, m_curve);

    const double rate = m_parser->sampleRate();
    // A lag is the number of averaged samples per beat. At 551.25 samples per second, a lag of 276
    // gives 551.25 / 276 * 60, about 119.84 bpm. A lag of 0 means no tempo and avoids the
    // division.
    const auto toBpm = [&](double lag) {
        return lag > 0.0 ? static_cast<float>(rate / m_decimateBy / lag * 60.0) : 0.0f;
    };
    const float bpm1 = toBpm(peaks.firstLag);
    const float bpm2 = toBpm(peaks.secondLag);
    writeTexts(bpm1, bpm2, peaks);
    return bpm1;
}

int AnalysisPass::readAndDecimate()
{
    const int bytes = m_parser->read(m_pcm, kReadBlockBytes);
    const int channels = m_parser->channels();
    MV_CHECK(channels == 1 || channels == 2, "(mode & FSOUND_STEREO) && (mode & FSOUND_MONO)",
             "Error in determining number of channels of sound");
    // Samples are 16 bits wide, so 4096 stereo bytes make 1024 frames and the same bytes in mono
    // make 2048.
    const unsigned frames = static_cast<unsigned>(bytes) / static_cast<unsigned>(channels * 2);

    // Level sums of the mono mix; a one-channel file is its own mix.
    m_results.framesCounted += frames;
    int32_t peak = m_results.peak;
    // One squared sample can reach 2^30, so even a few loud frames would overflow 32 bits.
    int64_t sumAbs = 0;
    int64_t sumSq = 0;
    if (channels == 2) {
        for (unsigned f = 0; f < frames; ++f) {
            const int left = m_pcm[2 * f];
            const int right = m_pcm[2 * f + 1];
            // The peak is taken from the channels before mixing, the sums from the mix. With left
            // 1000 and right -1000 the peak rises to 1000 while the mix adds 0.
            peak = std::max({peak, left, right});
            const int mono = (left + right) / 2;
            // Mixing in place works because slot f is written only after 2f and 2f + 1 have been
            // read, and later frames read further on.
            m_pcm[f] = static_cast<int16_t>(mono);
            sumAbs += std::abs(mono);
            sumSq += static_cast<int64_t>(mono) * mono;
        }
    } else {
        for (unsigned f = 0; f < frames; ++f) {
            const int mono = m_pcm[f];
            peak = std::max(peak, mono);
            sumAbs += std::abs(mono);
            sumSq += static_cast<int64_t>(mono) * mono;
        }
    }
    m_results.peak = peak;
    m_results.sumOfAbsolutes += sumAbs;
    m_results.sumOfSquares += sumSq;

    MV_CHECK(m_decimateBy > 0, "c_decimateBy", "Improper initialization in Muvolta");
    int produced = 0;
    for (unsigned f = 0; f < frames; ++f) {
        m_decimationSum += m_pcm[f];
        if (++m_decimationCount == m_decimateBy) {
            const int32_t value = std::clamp<int32_t>(m_decimationSum / m_decimateBy, -32768, 32767);
            m_decimated[produced++] = static_cast<int16_t>(value);
            m_decimationSum = 0;
            m_decimationCount = 0;
        }
    }
    return produced;
}

void AnalysisPass::correlate()
{
    const size_t count = m_queue.numSamples();
    if (count <= static_cast<size_t>(kWindowLen))
        return;
    // Only samples with a full window after them serve as starting points. With kWindowLen + 12
    // samples queued, 12 are used and dropped, and the last kWindowLen stay for the next block.
    // Each starting point is thus counted once, across block borders too.
    const size_t m = count - kWindowLen;
    addAutocorrelation(m_queue.begin(), m, m_curve);
    m_queue.drop(m);
}

void AnalysisPass::writeTexts(float bpm1, float bpm2, const CurvePeaks &peaks)
{
    std::snprintf(m_results.valuesText, sizeof m_results.valuesText,
                  "$GROUNDLEVELRATIO=%.2f$FIRSTPEAKBPM=%.2f$SECONDPEAKBPM=%.2f$", peaks.groundRatio,
                  static_cast<double>(bpm1), static_cast<double>(bpm2));

    const double groundRatio = peaks.groundRatio;
    const double secondRatio = peaks.secondRatio;
    // A high ground level is enough alone. Close peaks count only if the whole-number tempos
    // differ by more than 1: with a second ratio of 0.98, 120.4 against 122.9 is flagged (120 and
    // 122), 120.4 against 121.5 is not.
    const bool problematic =
        groundRatio > 0.9 || ((secondRatio > 0.97 || secondRatio + groundRatio > 1.7) &&
                              std::abs(static_cast<long long>(bpm1) - static_cast<long long>(bpm2)) > 1);
    m_results.problematic = problematic;

    char *out = m_results.report;
    size_t left = sizeof m_results.report;
    const auto append = [&](int written) {
        if (written < 0)
            return;
        // snprintf returns the length it wanted, not what fitted. With 10 bytes left and 25
        // wanted, 9 are used and 1 remains for the terminator, so later pieces add nothing and
        // never run past the buffer.
        const size_t used = std::min(static_cast<size_t>(written), left > 0 ? left - 1 : 0);
        out += used;
        left -= used;
    };
    append(
        std::snprintf(out, left, "Top peak (most probable beat) at %.2f bpm\n", static_cast<double>(bpm1)));
    append(std::snprintf(out, left, "Second peak at %.2f bpm (%.1f%% of height of top peak)\n",
                         static_cast<double>(bpm2), secondRatio * 100.0));
    append(std::snprintf(out, left, "Ground level at %.1f%% height of top peak\n\n", groundRatio * 100.0));
    append(
        std::snprintf(out, left,
                      "Comments: If the ground level is above 90%% of the top peak, then the song has a very "
                      "weak or irregular beat and the result is uncertain. If the second peak is very close "
                      "in height to the top peak ( >97%% ), there is a great risk of that the application "
                      "has selected the wrong bpm.\n"));
    if (problematic)
        append(std::snprintf(out, left, "PROBLEMATIC. Use result with great care\n"));
    append(std::snprintf(out, left, "Finished calculating Bpm!\n"));
}

void copyText(char *target, int32_t targetLen, const char *source)
{
    if (!target || targetLen < 1)
        return;
    std::strncpy(target, source, static_cast<size_t>(targetLen) - 1);
    // strncpy writes no terminator when it cuts the text, so the last byte is set here. A target
    // of 8 bytes holds at most 7 characters.
    target[targetLen - 1] = '\0';
}

} // namespace

AnalysisResults &analysisResults()
{
    static AnalysisResults results;
    return results;
}

// Adds to the curve instead of replacing it, so successive blocks build one sum. The largest lag
// is kWindowLen - 1, so p must hold at least m + kWindowLen - 1 samples.
void addAutocorrelation(const int16_t *p, size_t m, float *curve)
{
    for (int lag = kWindowStart; lag < kWindowLen; ++lag) {
        // Each product of two 16-bit values needs up to 31 bits, so a 32-bit sum wraps after a few.
        int64_t sum = 0;
        const int16_t *q = p + lag;
        for (size_t i = 0; i < m; ++i)
            sum += static_cast<int32_t>(p[i]) * q[i];
        curve[lag] += static_cast<float>(sum);
    }
}

int16_t Envelope::next(int16_t sample)
{
    const float x = static_cast<float>(std::abs(static_cast<int>(sample)));
    // The decay and the factor below belong together: 1 - 0.99986 is about 0.00014, so their
    // product is a running mean square. A steady level stays under twice its own root mean square
    // and gives 0, while a first sample of 1000 after silence gives about 976 here and 292 as
    // output.
    energy = energy * 0.99986f + x * x;
    const float rms = std::sqrt(energy * 0.00014001131f);
    float d = x - 2.0f * rms;
    // Written as a negation so that a NaN becomes 0 too instead of staying in the onset sum.
    if (!(d > 0.0f))
        d = 0.0f;
    onset = 0.7f * onset + d;
    const float out = 0.3f * onset;
    return static_cast<int16_t>(out >= 32767.0f ? 32767 : static_cast<int>(out));
}

int32_t runAnalysisPass(const char *fileName, int startSeconds, int endSeconds)
{
    AnalysisResults &results = analysisResults();
    results.problematic = false;
    results.valuesText[0] = '\0';
    results.report[0] = '\0';
    results.framesCounted = 0;
    results.peak = 0;
    results.sumOfAbsolutes = 0;
    results.sumOfSquares = 0;

    float bpm = 0.0f;
    try {
        // The sample and curve arrays are members of the pass, so allocating it on the heap keeps
        // them off the caller's stack.
        auto pass = std::make_unique<AnalysisPass>(results);
        bpm = pass->run(fileName ? fileName : "", startSeconds, endSeconds);
    } catch (const CheckFailed &) {
        bpm = 0.0f;
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("Unknown error", "An error occurred in Muvolta");
        bpm = 0.0f;
    }
    // Stored after a failure too, so the tempo of an earlier file does not survive; 0 then also
    // makes the return value 0.
    results.bpm = bpm;
    return bpm > 0.0f ? 1 : 0;
}

// Doubles or halves the tempo towards the range from minBpm to twice that. With a minimum of 80,
// 50 becomes 100 and 200 becomes 100. A minimum of 0 switches folding off.
FoldedBpm foldBpm(float bpm, int minBpm)
{
    float x = bpm;
    if (minBpm == 0)
        return {x, false};
    int steps = 0;
    while (x < minBpm) {
        // The limit ends the loop for a tempo of 0, which doubling never raises.
        if (++steps == 6)
            break;
        x *= 2.0f;
    }
    while (x > 2.0f * minBpm && x > minBpm) {
        if (++steps == 11)
            return {0.0f, true};
        x /= 2.0f;
    }
    // Up to nine halvings are accepted; a tempo needing more counts as failed and is returned as
    // 0.
    if (steps >= 10)
        return {0.0f, true};
    return {x, false};
}

float getBpm(int32_t minBpm, float *bpm, int32_t *problematic, char *valuesText, int32_t valuesLen,
             char *reportText, int32_t reportLen)
{
    AnalysisResults &results = analysisResults();
    try {
        MV_CHECK(results.typeOfAnalysis > 0, "c_typeOfAnalysis>0",
                 "Attempted to extract bpm without analysing the file first");
        const FoldedBpm folded = foldBpm(results.bpm, minBpm);
        if (folded.failed)
            results.problematic = true;
        // The tempo is written even when it is 0, but the flag and both texts are filled only for
        // a positive one. Callers should test the return value before using them.
        if (bpm)
            *bpm = folded.value;
        if (folded.value > 0.0f) {
            if (problematic)
                *problematic = results.problematic ? 1 : 0;
            copyText(valuesText, valuesLen, results.valuesText);
            copyText(reportText, reportLen, results.report);
        }
        return folded.value;
    } catch (const CheckFailed &) {
        return 0.0f;
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("Unknown error", "An error occurred in Muvolta");
        return 0.0f;
    }
}

int32_t getNormaliseValues(float *averageLevel, float *rmsLevel, int32_t *peakLevel)
{
    const AnalysisResults &results = analysisResults();
    try {
        MV_CHECK(results.typeOfAnalysis > 0, "c_typeOfAnalysis>0",
                 "Attempted to extract normalise values without analysing the file first");
        // Both levels are per frame of the mono mix: two frames of 0 and 4 give an average of 2
        // and an rms of about 2.83. Each output pointer may be null.
        const double frames = static_cast<double>(results.framesCounted);
        // A pass that saw no audio reports silence rather than dividing by zero.
        const float average = frames > 0 ? static_cast<float>(results.sumOfAbsolutes / frames) : 0.0f;
        const float rms = frames > 0 ? static_cast<float>(std::sqrt(results.sumOfSquares / frames)) : 0.0f;
        if (averageLevel)
            *averageLevel = average;
        if (peakLevel)
            *peakLevel = results.peak;
        if (rmsLevel)
            *rmsLevel = rms;
        return 1;
    } catch (const CheckFailed &) {
        return 0;
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("Unknown error", "An error occurred in Muvolta");
        return 0;
    }
}

} // namespace muvolta
