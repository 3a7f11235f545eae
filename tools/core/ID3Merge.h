#pragma once

// Copies fields between a file's ID3v1 and ID3v2 tags in one direction and
// commits only the tag that changed, through fresh side files.

#include <QString>
#include <QStringList>

struct TID3MergeOptions {
    enum class TDirection {
        V1IntoV2, // "Merge ID3 v1.x with ID3 v2.x"
        V2IntoV1, // "Merge ID3 v2.x with ID3 v1.x"
    };
    // The check list's items, in its order.
    enum TField { Title, Artist, Album, Year, Genre, Comment, Track, FieldCount };

    TDirection Direction = TDirection::V1IntoV2;
    // "Overwrite existing fields"; otherwise only empty (or absent) fields are filled.
    bool Overwrite = false;
    // "Merge all fields": title, artist, album, year, genre and track.
    bool AllFields = true;
    // The ticked items, with AllFields off.
    bool Fields[FieldCount] = {};

    bool Takes(TField field) const;
};

class TID3Merge {
public:
    enum class TResult {
        Merged,
        NoSource,   // the file has no tag to copy from (or is no ID3 file): passed over
        Unreadable, // the tags could not be read
        NotWritten, // the commit failed; the cache handler said why
        Aborted,    // the user stopped the batch in the free-space box
    };

    static TResult MergeFile(const QString &fileName, const TID3MergeOptions &options);
    // The batch of the dialog's OK: progress window (kind 17), hourglass, files in
    // order; the files left unwritten are named in one message. False when any was.
    static bool MergeFiles(const QStringList &files, const TID3MergeOptions &options);
};
