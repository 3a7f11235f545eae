#pragma once

#include "AudioDecoder.h"
#include "PriorityMutex.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Drops the entries of a record kept in order of output frame (`at` of each) that lie before
// output frame `output`, but the one it stands on; only once there are many, so the mixing rarely
// moves them.
template <typename Entry, typename At>
void forgetRecordBefore(std::vector<Entry> &record, int64_t output, At at)
{
    if (record.size() < 512)
        return;
    const auto stands =
        std::upper_bound(record.begin(), record.end(), output,
                         [&](int64_t frame, const Entry &entry) { return frame < at(entry); });
    if (stands - record.begin() > 1)
        record.erase(record.begin(), stands - 1);
}

// One open file of the engine: its decoded frames ahead of the mixing, the frames mixed a moment
// ago (so the mixing can step back over what the output has not played yet without decoding
// again), and where its frames went in the output. Stereo 16-bit frames at the output rate.
// Everything but the decoder is under the engine's mutex.
struct TAudioStream {
    using EndCallback = void (*)(int stream, void *userData);

    int id = 0;
    int64_t sizeBytes = 0;
    int64_t durationMs = 0;
    int sourceRate = 44100; // the file's own rate: a channel frequency is relative to it
    // The name it was opened by; a queued stream is opened by the engine from it.
    QString fileName;
    // Opened by the engine for a queue: it closes it once nobody can hear it any more, unless the
    // caller adopted it.
    bool engineOwned = false;
    enum class TOpen { Open, Pending, Failed };
    TOpen open = TOpen::Open;

    // The decoder; taken before the engine's mutex. The mixing takes it too when the stream runs
    // short, and then lends its priority to the decoding thread that holds it.
    TPriorityMutex decodeMutex;
    std::unique_ptr<TAudioDecoder> decoder;

    // --- decoded frames ------------------------------------------------------------------
    // Stream frame of the next frame to mix.
    int64_t next() const { return m_next; }
    // Decoded frames from next() on.
    int64_t ahead() const { return static_cast<int64_t>((m_samples.size() - m_read) / 2); }
    const int16_t *data() const { return m_samples.data() + m_read; }
    bool decodeEnded = false;
    // Mixed to its last frame: nothing more will come.
    bool finished() const { return decodeEnded && ahead() == 0; }
    void append(const int16_t *samples, int frames);
    // The frames were mixed: they are kept a while, should the output take them back.
    void consume(int64_t frames);
    // Goes back to stream frame `frame` among the frames mixed a moment ago; false when they
    // are not kept any more.
    bool stepBack(int64_t frame);
    // Nothing decoded; the next frame to mix is `frame` (after a seek).
    void restart(int64_t frame);

    // --- the output ------------------------------------------------------------------------
    int follower = 0;  // the stream that takes over its channel after its last frame
    int successor = 0; // the follower that did, in the mixing (heard once endAt is)
    // (output frame, its own frame) at the edges of what each mixed block took, oldest first; the
    // oldest go now and then, in a block, so the mixing allocates nothing while a stream plays.
    std::vector<std::pair<int64_t, int64_t>> anchors;
    // The output frame after its last, once it was mixed to its end; -1 before.
    int64_t endAt = -1;
    bool heardToEnd = false; // its end was heard and told, and nothing played it since
    EndCallback endCallback = nullptr;
    void *endUserData = nullptr;

    // Notes that output frames [outputFrom, outputTo) took its frames [frameFrom, frameTo).
    void noteOutput(int64_t outputFrom, int64_t frameFrom, int64_t outputTo, int64_t frameTo);
    // Its frame heard at output frame `output`: where it stands for the listener then.
    int64_t frameAt(int64_t output) const;
    // Forgets what it gave the output from output frame `output` on.
    void forgetOutputFrom(int64_t output);
    // Forgets the records older than output frame `output` (but the one it stands on), once
    // there are many.
    void forgetOutputBefore(int64_t output);
    // It gave the output frames at or after `output`.
    bool outputAfter(int64_t output) const { return !anchors.empty() && anchors.back().first > output; }

private:
    std::vector<int16_t> m_samples;
    size_t m_read = 0; // in values: where next() is
    int64_t m_next = 0;
};
