/*
 * Muvolta, the audio-analysis library: beats per minute, song signatures and level values,
 * a gain and a time-stretch unit for a sound engine's streams, and the attributes of WMA files.
 *
 * Plain C interface of libmuvolta.so. Results of an analysis stay in the library between
 * calls: run DoAnalyses or DoSubtrackAnalyses first, then ask for GetBpm, GetSongSignature
 * or GetNormaliseValues. All state is shared by the whole process and unguarded: call the
 * library from one thread at a time. Only the DSP units' callbacks run on the engine's mixing
 * thread beside it; they never wait for the caller.
 *
 * Failures never escape as exceptions. Each one leaves a record on the error list
 * (GetError, newest first) and the function returns its failure value.
 *
 * File names are passed as bytes for open(2), in practice UTF-8.
 */
#ifndef MUVOLTA_H
#define MUVOLTA_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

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

/* A stream of the caller's sound engine, as the DSP units need it: the library links no engine.
 * The callback works in place on interleaved signed 16-bit frames (work), on the engine's
 * mixing thread, and returns the buffer holding the result. */
typedef void *(*MuvoltaDspCallback)(void *original, void *work, int32_t frames, void *userData);

typedef struct MuvoltaDspStream {
    void *owner;      /* the engine's own data, for the functions below */
    int32_t stream;   /* the stream's handle in that engine */
    int32_t channels; /* 1 or 2 */
    /* Hangs callback onto the stream at priority (lower runs first); the unit, 0 on failure. */
    int32_t (*attachDsp)(const struct MuvoltaDspStream *stream, MuvoltaDspCallback callback,
                         int32_t priority, void *userData);
    /* Takes the unit off; returns after a running call of it has finished. 1, or 0 if unknown. */
    int32_t (*detachDsp)(const struct MuvoltaDspStream *stream, int32_t unit);
    /* Plays the engine's channel 0 at hz. 1, or 0 on failure. */
    int32_t (*setFrequency)(const struct MuvoltaDspStream *stream, int32_t hz);
} MuvoltaDspStream;

/* One WMA attribute in a list. The library allocates nodes and their buffers; free a list
 * with FreeAllWmaTagStructs. */
typedef struct WmaTag {
    char16_t name[100];   /* NUL-terminated; an ID3 frame name when read with translation */
    void *value;          /* the current value, valueSize bytes */
    int32_t count;        /* characters with the NUL for text, bytes for binary, 1 for numbers and
                             flags; 0 deletes the attribute on storing; -1 for a new node */
    int32_t type;         /* 1 text (UTF-16, NUL-terminated), 2 number (8 bytes, little-endian),
                             3 flag (1 byte), 4 binary */
    int32_t languageIndex;
    int32_t streamNumber; /* 0: the file */
    void *valueAsRead;    /* the value as read, valueAsReadSize bytes */
    uint16_t index;       /* position in the file's attribute list; 0xFFFF not in the file yet */
    char fileName[4096];  /* the file read from, NUL-terminated */
    int32_t valueSize;    /* bytes allocated for value */
    int32_t valueAsReadSize;
    struct WmaTag *next;
} WmaTag;

#define MUVOLTA_WMA_NOT_IN_FILE 0xFFFF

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

/* The gain unit: every sample of the stream times the gain (1.0 at creation), clipped to 16 bits.
 * Returns the unit, 0 on failure. The gain is shared by all gain units. */
MUVOLTA_API int32_t CreateNormaliserDsp(const MuvoltaDspStream *stream);
MUVOLTA_API int32_t SetNormaliserDspValues(float gain);

/* The time-stretch unit: the stream passes through one stretch engine shared by the library,
 * delayed by 8192 frames of silence. Returns the unit, 0 on failure. */
MUVOLTA_API int32_t CreateStretcherDsp(const MuvoltaDspStream *stream);
/* Plays channel 0 at (b + c - 1) x 44100 Hz and sets the pitch to a / b. Returns 0; a failure
 * leaves a record. */
MUVOLTA_API int32_t SetStretcherDspValues(float a, float b, float c);

/* All attributes of the file's header (stream 0), in header order; values of the file and
 * stream properties (Duration, FileSize, Bitrate...) come first and are read only. With
 * translate, only attributes with an ID3 frame name are listed, under that name. NULL when there
 * are none or on failure (then with a record). */
MUVOLTA_API WmaTag *GetAllWmaTags(const char *fileName, uint8_t translate);
/* A new text node with an empty value (count -1, index 0xFFFF), linked behind after when
 * after is not NULL. NULL on failure. */
MUVOLTA_API WmaTag *InsertNewWmaAttribute(WmaTag *after, const char16_t *name, int32_t type,
                                          int32_t languageIndex, int32_t streamNumber);
/* Writes every changed node of the list into the first node's file, all or nothing. Returns 1,
 * -1 for a NULL list, 0 on failure (the file untouched). A node that cannot be written (a read
 * only or GUID attribute) leaves a record and the others are written. */
MUVOLTA_API int32_t StoreAllWmaTags(WmaTag *list);
/* Frees every node from list to the end. 1, or -1 for a NULL list. */
MUVOLTA_API int32_t FreeAllWmaTagStructs(WmaTag *list);
/* Resizes node's value buffer, contents kept: size counts characters for a text node, else
 * bytes, and at least 300 bytes are kept. Returns 1, 0 on failure. */
MUVOLTA_API int32_t ReallocWmaData(WmaTag *node, int32_t size);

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
typedef int32_t (*MuvoltaCreateNormaliserDspFn)(const MuvoltaDspStream *);
typedef int32_t (*MuvoltaSetNormaliserDspValuesFn)(float);
typedef int32_t (*MuvoltaCreateStretcherDspFn)(const MuvoltaDspStream *);
typedef int32_t (*MuvoltaSetStretcherDspValuesFn)(float, float, float);
typedef WmaTag *(*MuvoltaGetAllWmaTagsFn)(const char *, uint8_t);
typedef WmaTag *(*MuvoltaInsertNewWmaAttributeFn)(WmaTag *, const char16_t *, int32_t, int32_t, int32_t);
typedef int32_t (*MuvoltaStoreAllWmaTagsFn)(WmaTag *);
typedef int32_t (*MuvoltaFreeAllWmaTagStructsFn)(WmaTag *);
typedef int32_t (*MuvoltaReallocWmaDataFn)(WmaTag *, int32_t);

#ifdef __cplusplus
}
#endif

#endif /* MUVOLTA_H */
