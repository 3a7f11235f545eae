/*
 * Muvolta, the audio-analysis library: beats per minute, song signatures and level values.
 *
 * Plain C interface of libmuvolta.so. Results of an analysis stay in the library between
 * calls: run DoAnalyses or DoSubtrackAnalyses first, then ask for GetBpm, GetSongSignature
 * or GetNormaliseValues. All state is shared by the whole process and unguarded: call the
 * library from one thread at a time.
 *
 * Failures never escape as exceptions. Each one leaves a record on the error list
 * (GetError, newest first) and the function returns its failure value.
 *
 * File names are passed as bytes for open(2), in practice UTF-8.
 */
#ifndef MUVOLTA_H
#define MUVOLTA_H

#include <stdint.h>

#if defined(MUVOLTA_BUILDING)
#define MUVOLTA_API __attribute__((visibility("default")))
#else
#define MUVOLTA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Size in bytes of one song signature: "AM01", its NUL, three zero bytes, then 538
 * little-endian unsigned 16-bit values. Arrays of signatures are packed blocks. */
#define MUVOLTA_SIGNATURE_SIZE 1084

/* One failure. Owned by the library; valid until ClearError or FreeMuvolta. */
typedef struct ErrorRecord {
    char *message;    /* "Error: Expression: ..., ErrorText: ..." for a failed check, else a short name */
    char *text;       /* the error text */
    int32_t code;     /* always 0 */
    char *expression; /* the checked expression, or "no code" */
    int32_t line;     /* source line of the check or handler */
    char *file;       /* source file of the check or handler */
    char *date;       /* build date, as "Oct 10 2003" */
    char *time;       /* build time, as "08:06:21" */
    struct ErrorRecord *next; /* next older record, NULL for the oldest */
} ErrorRecord;

/* Analyses the whole file. Returns 1 when a BPM above 0 was found, else 0. */
MUVOLTA_API int32_t DoAnalyses(const char *fileName);

/* Analyses [startSeconds, endSeconds) of the file; an end below 1 or not after the start
 * analyses the whole file. Returns as DoAnalyses. */
MUVOLTA_API int32_t DoSubtrackAnalyses(const char *fileName, int32_t startSeconds, int32_t endSeconds);

/* Folds the BPM of the last analysis into [minBpm, 2*minBpm] (minBpm 0: unfolded) and returns
 * it, also through *bpm. When the result is above 0, *problematic receives the uncertainty flag
 * and the key=value text and the readable report are copied into the caller's buffers, at most
 * len-1 characters each, always NUL-terminated. NULL pointers and lengths below 1 are skipped. */
MUVOLTA_API float GetBpm(int32_t minBpm, float *bpm, int32_t *problematic, char *valuesText,
                         int32_t valuesLen, char *reportText, int32_t reportLen);

/* Copies the signature of the last analysis: buffer must hold MUVOLTA_SIGNATURE_SIZE bytes. */
MUVOLTA_API void GetSongSignature(void *buffer);

/* Level values of the last analysis: mean absolute and RMS sample value of the mono mix and the
 * greatest sample value. Returns 1, or 0 (outputs untouched) before any analysis. */
MUVOLTA_API int32_t GetNormaliseValues(float *averageLevel, float *rmsLevel, int32_t *peakLevel);

/* Distance of two signatures, 0.0 to 65535.0; 10000.0 when either header is wrong, -1.0 on failure. */
MUVOLTA_API float CompareSignatures(const void *signatureA, const void *signatureB);

/* The bestCount closest pairs (i < j) among count packed signatures, sorted by rising
 * distance; unused places hold distance 65535.0 and indexes 0. Returns 1, or 0 on failure. */
MUVOLTA_API int32_t CompareCrossSignatures(const void *signatures, int32_t count, float *distances,
                                           int32_t *firstIndexes, int32_t *secondIndexes, int32_t bestCount);

/* The bestCount closest pairs (b, a), b from signaturesB and a from signaturesA, as above. */
MUVOLTA_API int32_t CompareNewSignatures(const void *signaturesA, int32_t countA, const void *signaturesB,
                                         int32_t countB, float *distances, int32_t *indexesB,
                                         int32_t *indexesA, int32_t bestCount);

/* Writes "Build of Muvolta.dll occured at <date> <time>\n" into buffer (at most bufferLen
 * bytes, NUL included) and returns buffer. */
MUVOLTA_API char *GetBuildTime(char *buffer, int32_t bufferLen);

/* Writes the library's licence notice into buffer (at most bufferLen bytes, NUL included)
 * and returns buffer. Like GetBuildTime it takes the caller's buffer and its size. */
MUVOLTA_API char *GetLicense(char *buffer, int32_t bufferLen);

/* Frees the error list. Returns 1. */
MUVOLTA_API int32_t FreeMuvolta(void);

/* The newest error record, NULL when there is none. The record stays on the list. */
MUVOLTA_API ErrorRecord *GetError(void);

/* Frees the error list, as FreeMuvolta. Returns 1. */
MUVOLTA_API int32_t ClearError(void);

/* Pointer types for callers that load the library with dlopen and dlsym. */
typedef int32_t (*MuvoltaDoAnalysesFn)(const char *);
typedef int32_t (*MuvoltaDoSubtrackAnalysesFn)(const char *, int32_t, int32_t);
typedef float (*MuvoltaGetBpmFn)(int32_t, float *, int32_t *, char *, int32_t, char *, int32_t);
typedef void (*MuvoltaGetSongSignatureFn)(void *);
typedef int32_t (*MuvoltaGetNormaliseValuesFn)(float *, float *, int32_t *);
typedef float (*MuvoltaCompareSignaturesFn)(const void *, const void *);
typedef int32_t (*MuvoltaCompareCrossSignaturesFn)(const void *, int32_t, float *, int32_t *, int32_t *,
                                                   int32_t);
typedef int32_t (*MuvoltaCompareNewSignaturesFn)(const void *, int32_t, const void *, int32_t, float *,
                                                 int32_t *, int32_t *, int32_t);
typedef char *(*MuvoltaGetBuildTimeFn)(char *, int32_t);
typedef char *(*MuvoltaGetLicenseFn)(char *, int32_t);
typedef int32_t (*MuvoltaFreeMuvoltaFn)(void);
typedef ErrorRecord *(*MuvoltaGetErrorFn)(void);
typedef int32_t (*MuvoltaClearErrorFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* MUVOLTA_H */
