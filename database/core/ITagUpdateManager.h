#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The batch tag update as the library and the views reach it: one value of one
// field written into the tags of many files. The tag tools supply the real writer
// and install it with SetTagUpdateManager; until then the stand-in writes nothing,
// journals that and answers false, so callers carry on with their database work.
class ITagUpdateManager {
public:
    // The field kinds the callers pass (the numbers are the interface).
    enum TFieldKind : int {
        Genre = 0,
        Artist = 1,  // with the artist sort order when "Auto Set Sort Order" is on
        Album = 2,   // album text ("[Untitled Album]" is written as empty), extraText as album id
        Year = 3,    // recording year, a number; 0 clears it
        AlbumId = 4, // the value as album id ("#Zelvar2 AlbumID") only
        Rating = 5,  // "#Zelvar2 Rating", 0 to 5
        ReleaseType = 6,
        PictureFile = 7, // the picture file as front cover
        Mood = 8,
        Quality = 9, // the "Zazov-OD_Preference" comment, 1 to 5; other values delete it
        Title = 10,
        Comment = 11,       // only an empty value acts
        ReleaseYear = 12,   // cleared to 0
        RecordingYear = 13, // as Year; cleared to 0
        Track = 14,         // only an empty value acts
        PartOfSet = 15,     // only an empty value acts
    };

    virtual ~ITagUpdateManager() = default;

    // Writes value into the field of that kind in the tags of every listed file
    // that exists and is of a supported kind, under the shared progress window;
    // with refreshRows each written file's library row is read again. True when
    // every such file took the tags; otherwise the user was told which did not.
    virtual bool UpdateFiles(const QStringList &files, const QVariant &value, const QString &extraText,
                             int kind, bool refreshRows) = 0;
    // Empties the field in the tags of each file (the years become 0) and reads
    // their rows again. True when every file took the tags.
    virtual bool ClearField(const QStringList &files, int kind) = 0;
    // The one way to learn which files a batch did not write: as UpdateFiles, but
    // the caller names the failures itself, so the writer tells the user nothing.
    // notWritten: the existing listed files (each once, in list order) whose tags
    // were not written; missing files are never written and never listed. A writer
    // that cannot tell them apart leaves this default: all or none.
    virtual bool UpdateFilesListingFailures(const QStringList &files, const QVariant &value,
                                            const QString &extraText, int kind, bool refreshRows,
                                            QStringList &notWritten);

    // The value ClearField writes for a kind: 0 for the years, else an empty text.
    static QVariant ClearedValue(int kind);
    // The existing files of files, each once, in list order.
    static QStringList ExistingFiles(const QStringList &files);
};

// The program's batch tag update: the installed one, else the stand-in.
ITagUpdateManager &TagUpdateManager();
// Installs the writer (not owned); null puts the stand-in back.
void SetTagUpdateManager(ITagUpdateManager *manager);
// Whether a writer is installed (false while the stand-in answers).
bool IsTagUpdateManagerInstalled();
