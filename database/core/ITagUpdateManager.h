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
    // The field kinds the callers pass.
    enum TFieldKind : int {
        Genre = 0,
        Artist = 1,
        Album = 2,   // album text ("[Untitled Album]" is written as empty), extraText as album id
        AlbumId = 4, // the value as album id ("#Zelvar2 AlbumID") only
        PictureFile = 7,
        Title = 10,
        Comment = 11,
        ReleaseYear = 12,   // cleared to 0
        RecordingYear = 13, // cleared to 0
        Track = 14,
        PartOfSet = 15,
    };

    virtual ~ITagUpdateManager() = default;

    // Writes value into the field of that kind in the tags of every listed file
    // that exists and is of a supported kind, under the shared progress window;
    // with refreshRows each written file's library row is read again. True when
    // the tags were written.
    virtual bool UpdateFiles(const QStringList &files, const QVariant &value, const QString &extraText,
                             int kind, bool refreshRows) = 0;
    // Empties the field in the tags of each file (the years become 0) and reads
    // their rows again. True when the tags were written.
    virtual bool ClearField(const QStringList &files, int kind) = 0;
    // As UpdateFiles, with notWritten set to the listed files whose tags were not
    // written. A writer that cannot tell them apart leaves this default: all or none.
    virtual bool UpdateFilesListingFailures(const QStringList &files, const QVariant &value,
                                            const QString &extraText, int kind, bool refreshRows,
                                            QStringList &notWritten)
    {
        const bool written = UpdateFiles(files, value, extraText, kind, refreshRows);
        notWritten = written ? QStringList() : files;
        return written;
    }
};

// The program's batch tag update: the installed one, else the stand-in.
ITagUpdateManager &TagUpdateManager();
// Installs the writer (not owned); null puts the stand-in back.
void SetTagUpdateManager(ITagUpdateManager *manager);
// Whether a writer is installed (false while the stand-in answers).
bool IsTagUpdateManagerInstalled();
