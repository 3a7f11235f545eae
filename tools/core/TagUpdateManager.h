#pragma once

// The batch tag update: one value of one field kind written into the tags of
// many files. Each file's tags are loaded into one tag object per batch, the one
// field changed in memory, and the tags committed through fresh side files
// (Ogg Vorbis files through their comments). Every other field, and the audio,
// stay as they were. The program installs one program-lifetime instance as the
// library's ITagUpdateManager.

#include "database/core/ITagUpdateManager.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TMP3Object;

class TTagUpdateManager : public ITagUpdateManager {
public:
    // Nothing happens for an empty list. Files that do not exist, or whose type
    // does not take the kind, are passed over. Event FilesReread (13) follows a
    // run. False when a file did not take the tags (all of them are named in one
    // message) or Abort in the free-space box ended the batch.
    bool UpdateFiles(const QStringList &files, const QVariant &value, const QString &extraText, int kind,
                     bool refreshRows) override;
    // As UpdateFiles, without the message: the caller names the files itself.
    bool UpdateFilesListingFailures(const QStringList &files, const QVariant &value, const QString &extraText,
                                    int kind, bool refreshRows, QStringList &notWritten) override;
    // Refresh on; ClearedValue of the kind.
    bool ClearField(const QStringList &files, int kind) override;
    // The file names as one text, one a line.
    bool UpdateFilesFromText(const QString &fileNames, const QVariant &value, const QString &extraText, int kind,
                             bool refreshRows);
    // The quality of file i is values[i]; every file is tried and its record read
    // again; no event follows. A file without a value is left alone and reported.
    bool UpdateQualityPreferences(const QStringList &files, const QList<int> &values);

    // Sets the field of that kind in a loaded tag object (nothing is written).
    // autoSortOrder: artist and album set their sort orders too. False when the
    // value could not be taken (a picture file that does not load).
    static bool ApplyValue(TMP3Object &tag, int kind, const QVariant &value, const QString &extraText,
                           bool autoSortOrder);
    // Whether a file of that name takes the kind: MPEG files every kind up to 15,
    // Ogg Vorbis files all but the album id and the picture.
    static bool TakesKind(const QString &fileName, int kind);
    // Whether the value of that kind puts something into an ID3v1 block: a text,
    // year or genre of the kinds that have an ID3v1 field (clearing puts nothing).
    static bool PutsID31Value(int kind, const QVariant &value);
    // Whether the ID3v1 block goes with the ID3v2 tag. A file that has one keeps
    // it up to date; a file without gets one only when saveID31 (the "Save ID3v1"
    // setting) asks for it and the change puts a value into it, and the new block
    // then takes every field of the tag.
    static bool WritesID31(TMP3Object &tag, bool fileHasID31, bool saveID31, bool changePutsValue);
    // The "Save ID3v1" setting of the tag editors (Wizards\Dynamic), which the
    // batch tools follow.
    static bool SaveID31Setting();
};
