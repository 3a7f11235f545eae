#pragma once

// Removes whole tag kinds from audio files (ID3v2, ID3v1, Lyrics3, or every
// Vorbis comment of Ogg files), and the attached pictures of one file. The file
// is rewritten keeping the other kinds byte for byte, and its audio.

#include <QString>
#include <QStringList>

// Which kinds go. In Ogg mode only Ogg Vorbis files are touched, and lose their
// comments; the MPEG kinds are then ignored.
struct TTagDeleteKinds {
    bool ID32 = false;
    bool ID31 = false;
    bool Lyrics3 = false;
    bool Ogg = false;
};

class TTagDeleteManager {
public:
    // The batch over files already checked and collected: progress window,
    // each file's record read again, the album details recomputed, then event
    // TagsSynchronised (28) in the database view and TagUpdateFinished (64).
    // False when a file kept its tags: all such files are named in one message,
    // each with its reason. When no file can hold the kinds asked for (no Ogg
    // file in Ogg mode, only Ogg and WMA files otherwise) that is said instead,
    // and nothing is touched. A file that holds none of the kinds asked for is
    // not rewritten; such files are named in a message of their own.
    static bool DeleteTagsOfFiles(const QStringList &files, bool databaseView, const TTagDeleteKinds &kinds);
    // Rewrites the file with only the kept kinds, once it is free ("Misc
    // Strings" 73 when it stays in use). The rewrite's result. With reason, why a
    // file was not rewritten goes there instead of into a box of its own (the
    // tag model's own boxes are its caller's to hold back).
    static bool DeleteTags(const QString &fileName, bool keepID32, bool keepID31, bool keepLyrics3,
                           QString *reason = nullptr);
    // Empties every known Vorbis comment, once the file is free; reason as above.
    static bool DeleteOggTags(const QString &fileName, QString *reason = nullptr);
    // Empties every Vorbis comment of an Ogg file through a fresh work file;
    // false with the tag model's reason in error when it could not.
    static bool ClearOggComments(const QString &fileName, bool overrideReadonly, QString *error);
    // Deletes every attached picture; the other frames, the ID3v1 block and the
    // Lyrics3 tag stay. The side files go into the tag-cache folder under fresh
    // names, never beside the audio file.
    static bool RemovePictures(const QString &fileName);
};
