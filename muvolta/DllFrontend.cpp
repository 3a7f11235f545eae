// The exported C functions: every one except GetBuildTime and GetLicense turns anything that
// escapes its work into a record and its failure value, so no exception crosses into the caller.
#include "muvolta.h"

#include "Analysis.h"
#include "ErrorList.h"
#include "NormalisationDSP.h"
#include "Signature.h"
#include "StretcherDSP.h"
#include "WMAHeaderToolkit.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// This runs inside the catch block of guarded, which is noexcept. Pushing a record allocates
// memory and can throw again, so a second exception has to be swallowed here or it would end the
// process.
void recordFrontendError(int line)
{
    try {
        muvolta::pushHandlerError("DllFrontend error", "An error occured in Muvolta", __FILE__, line);
    } catch (...) {
        // Out of memory while recording: nothing more can be done.
    }
}

// Callers name Result explicitly, so the lambda's value and the failure value convert to the same
// type. __LINE__ is expanded at each call, so the record points at the export that failed and not
// at this template. A CheckFailed that arrives here has already recorded itself, so two records
// result: the general one from here is newest and the detailed one is next in the list.
template <typename Result, typename Work> Result guarded(Result failure, int line, Work &&work) noexcept
{
    try {
        return work();
    } catch (...) {
        recordFrontendError(line);
        return failure;
    }
}


} // namespace

extern "C" {

// Zero for both bounds selects the whole file, because a range needs an end above 0 and above its
// start.
MUVOLTA_API int32_t DoAnalyses(const char *fileName)
{
    return guarded<int32_t>(0, __LINE__, [&] { return muvolta::runAnalysisPass(fileName, 0, 0); });
}

MUVOLTA_API int32_t DoSubtrackAnalyses(const char *fileName, int32_t startSeconds, int32_t endSeconds)
{
    return guarded<int32_t>(0, __LINE__,
                            [&] { return muvolta::runAnalysisPass(fileName, startSeconds, endSeconds); });
}

MUVOLTA_API float GetBpm(int32_t minBpm, float *bpm, int32_t *problematic, char *valuesText,
                         int32_t valuesLen, char *reportText, int32_t reportLen)
{
    return guarded<float>(0.0f, __LINE__, [&] {
        return muvolta::getBpm(minBpm, bpm, problematic, valuesText, valuesLen, reportText, reportLen);
    });
}

MUVOLTA_API void GetSongSignature(void *buffer)
{
    // The export returns nothing, but guarded needs a result type, so a dummy int is produced and
    // dropped.
    guarded<int>(0, __LINE__, [&] {
        // A null buffer is ignored without a record. Any other buffer must have room for
        // MUVOLTA_SIGNATURE_SIZE bytes, since no length is passed in.
        if (buffer)
            std::memcpy(buffer, muvolta::analysisResults().signature, MUVOLTA_SIGNATURE_SIZE);
        return 0;
    });
}

MUVOLTA_API int32_t GetNormaliseValues(float *averageLevel, float *rmsLevel, int32_t *peakLevel)
{
    return guarded<int32_t>(0, __LINE__,
                            [&] { return muvolta::getNormaliseValues(averageLevel, rmsLevel, peakLevel); });
}

MUVOLTA_API float CompareSignatures(const void *signatureA, const void *signatureB)
{
    // A distance is a mean of absolute differences and so never negative, which keeps -1 distinct
    // from every real result.
    return guarded<float>(-1.0f, __LINE__,
                          [&] { return muvolta::compareSignatures(signatureA, signatureB); });
}

MUVOLTA_API int32_t CompareCrossSignatures(const void *signatures, int32_t count, float *distances,
                                           int32_t *firstIndexes, int32_t *secondIndexes, int32_t bestCount)
{
    return guarded<int32_t>(0, __LINE__, [&] {
        return muvolta::compareCrossSignatures(signatures, count, distances, firstIndexes, secondIndexes,
                                               bestCount);
    });
}

// Mind the order: the inputs come as A then B, but the index arrays come as B then A.
MUVOLTA_API int32_t CompareNewSignatures(const void *signaturesA, int32_t countA, const void *signaturesB,
                                         int32_t countB, float *distances, int32_t *indexesB,
                                         int32_t *indexesA, int32_t bestCount)
{
    return guarded<int32_t>(0, __LINE__, [&] {
        return muvolta::compareNewSignatures(signaturesA, countA, signaturesB, countB, distances, indexesB,
                                             indexesA, bestCount);
    });
}

MUVOLTA_API int32_t CreateNormaliserDsp(const MuvoltaDspStream *stream)
{
    return guarded<int32_t>(0, __LINE__, [&] { return muvolta::createNormaliserDsp(stream); });
}

// Success and failure both give 0, so only a new entry in the error list tells them apart.
MUVOLTA_API int32_t SetNormaliserDspValues(float gain)
{
    return guarded<int32_t>(0, __LINE__, [&] {
        muvolta::setNormaliserGain(gain);
        return 0;
    });
}

MUVOLTA_API int32_t CreateStretcherDsp(const MuvoltaDspStream *stream)
{
    return guarded<int32_t>(0, __LINE__, [&] { return muvolta::createStretcherDsp(stream); });
}

MUVOLTA_API int32_t SetStretcherDspValues(float a, float b, float c)
{
    return guarded<int32_t>(0, __LINE__, [&] {
        muvolta::setStretcherDspValues(a, b, c);
        return 0;
    });
}

// Any non-zero byte in translate counts as true.
MUVOLTA_API WmaTag *GetAllWmaTags(const char *fileName, uint8_t translate)
{
    return guarded<WmaTag *>(nullptr, __LINE__, [&] { return muvolta::getAllWmaTags(fileName, translate != 0); });
}

MUVOLTA_API WmaTag *InsertNewWmaAttribute(WmaTag *after, const char16_t *name, int32_t type,
                                          int32_t languageIndex, int32_t streamNumber)
{
    return guarded<WmaTag *>(nullptr, __LINE__, [&] {
        return muvolta::insertNewWmaAttribute(after, name, type, languageIndex, streamNumber);
    });
}

MUVOLTA_API int32_t StoreAllWmaTags(WmaTag *list)
{
    return guarded<int32_t>(0, __LINE__, [&] { return muvolta::storeAllWmaTags(list); });
}

MUVOLTA_API int32_t FreeAllWmaTagStructs(WmaTag *list)
{
    return guarded<int32_t>(0, __LINE__, [&] { return muvolta::freeAllWmaTagStructs(list); });
}

MUVOLTA_API int32_t ReallocWmaData(WmaTag *node, int32_t size)
{
    return guarded<int32_t>(0, __LINE__, [&] { return muvolta::reallocWmaData(node, size); });
}

MUVOLTA_API char *GetBuildTime(char *buffer, int32_t bufferLen)
{
    // snprintf cuts the text to bufferLen - 1 characters and always ends it with a NUL. With a
    // null buffer or a length below 1 nothing is written, and the pointer comes back as it was
    // given.
    if (buffer && bufferLen > 0)
        std::snprintf(buffer, static_cast<size_t>(bufferLen), "Build of Muvolta.dll occured at %s %s\n",
                      __DATE__, __TIME__);
    return buffer;
}

MUVOLTA_API char *GetLicense(char *buffer, int32_t bufferLen)
{
    if (buffer && bufferLen > 0)
        // FFmpeg's terms depend on how it was configured; the linked build says which apply.
        std::snprintf(buffer, static_cast<size_t>(bufferLen),
                      "Muvolta audio analysis library. Decoding by FFmpeg (libavformat, libavcodec, "
                      "libswresample), used under the licence its build states: %s.\n",
                      avcodec_license());
    return buffer;
}

// Does the same work as ClearError. On an empty list it changes nothing and still gives 1.
MUVOLTA_API int32_t FreeMuvolta(void)
{
    return guarded<int32_t>(0, __LINE__, [] {
        muvolta::freeErrorList();
        return 1;
    });
}

// Hands out the list's own newest record, not a copy, or null when the list is empty. The caller
// can follow next to older records but must not free them, and must not use the pointer after
// ClearError or FreeMuvolta.
MUVOLTA_API ErrorRecord *GetError(void)
{
    return guarded<ErrorRecord *>(nullptr, __LINE__, [] { return muvolta::newestError(); });
}

MUVOLTA_API int32_t ClearError(void)
{
    return guarded<int32_t>(0, __LINE__, [] {
        muvolta::freeErrorList();
        return 1;
    });
}

} // extern "C"
